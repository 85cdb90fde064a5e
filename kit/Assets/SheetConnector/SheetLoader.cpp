/*
 * Passes a load request to the manager and fetched pages to the level asset, logging an error when
 * either reference is unset.
 */
#include "Assets/SheetConnector/SheetLoader.h"

#include "engine/core/Log.h"

engine::Task<> SheetLoader::Load() {
    SheetConnectorManager* manager = sheetConnectorManager.Get();
    if (!manager) {
        engine::Log::Error("KELO: Sheet Load : SheetLoader has no SheetConnectorManager");
        return {};
    }
    return manager->LoadAllDatas();
}

void SheetLoader::DataLoaded(std::vector<Page>& pages) {
    if (SheetPagesAsset* levels = LevelParams.Get())
        levels->Load(pages);
    else
        engine::Log::Error("KELO: Sheet Load : SheetLoader has no level asset; nothing was rebuilt");
    // The caller's list is emptied even when no asset took the pages.
    pages.clear();
}
