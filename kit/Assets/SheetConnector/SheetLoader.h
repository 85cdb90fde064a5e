#pragma once
// Starts a spreadsheet load and hands the fetched pages to the level asset.
#include <vector>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"

class SheetLoader : public engine::Component {
    KELO_TYPE(SheetLoader)

public:
    engine::Ref<SheetConnectorManager> sheetConnectorManager;
    // Kept for the scene's wiring; not read.
    engine::Ref<engine::Object> itemParams;
    // The level asset, rebuilt from the pages.
    engine::Ref<SheetPagesAsset> LevelParams;
    // Kept for the scene's wiring; not read.
    engine::Ref<engine::Object> gameParams;

    // The manager's load of all pages; an error raised inside it reaches whoever awaits this.
    engine::Task<> Load();
    // Hands the pages to the level asset (which keeps its levels unless they parse and check
    // cleanly), then empties the list.
    void DataLoaded(std::vector<Page>& pages);
};
