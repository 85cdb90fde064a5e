#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"

#include <utility>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnect.h"
#include "Assets/SheetConnector/SheetLoader.h"
#include "engine/core/Log.h"

namespace {

// Shared by a load and its fetches' end notices, which may run after the manager is gone.
struct LoadRun {
    int pending = 0;
    bool ended = false;
};

} // namespace

engine::Task<> SheetConnectorManager::LoadAllDatas() {
    // Two loads at once would share the dictionary and the pages.
    if (loading_) {
        engine::Log::Warning("KELO: Sheet Load : A load is already running; this one is refused");
        co_return;
    }
    if (!settingsData) {
        engine::Log::Error("KELO: Sheet Load : SheetConnectorManager has no settings; nothing is loaded");
        co_return;
    }

    // The load can outlive the manager: after a wait it is reached only through this handle.
    const engine::Ref<SheetConnectorManager> self(this);
    loading_ = true;
    struct LoadingFlag {
        engine::Ref<SheetConnectorManager> manager;
        ~LoadingFlag() {
            if (SheetConnectorManager* m = manager.Get()) m->loading_ = false;
        }
    } loadingFlag{self};

    sheetDataList.clear();
    const std::vector<std::string> names = settingsData->pageNames;
    const bool constant = useConstant;
    if (constant) pages.assign(names.size(), nullptr);
    std::vector<std::shared_ptr<Page>> pageList;

    if (names.empty()) {
        engine::Log::Warning("KELO: Sheet Load : There are no pages to load");
        co_return;
    }

    // Counted in full before any fetch starts: a fetch that fails at once ends inside LoadData.
    auto run = std::make_shared<LoadRun>();
    run->pending = static_cast<int>(names.size());
    for (std::size_t i = 0; i < names.size(); i++) {
        auto page = std::make_shared<Page>();
        page->pageName = names[i];
        if (constant)
            pages[i] = page;
        else
            pageList.push_back(page);
        LoadData(names[i], page, [run] {
            if (--run->pending == 0) run->ended = true;
        });
    }

    while (!run->ended) {
        co_await engine::Tasks::Delay(kPollMilliseconds);
        // Destroyed meanwhile: its fetches were stopped with it and nothing is left to hand over.
        if (!self) co_return;
    }

    if (!constant) {
        std::vector<Page> list;
        list.reserve(pageList.size());
        for (auto& page : pageList)
            list.push_back(std::move(*page));
        if (SheetLoader* target = loader.Get())
            target->DataLoaded(list);
        else
            engine::Log::Error(
                "KELO: Sheet Load : SheetConnectorManager has no loader; the pages are dropped");
        co_await engine::Tasks::NextFrame();
    }
}

void SheetConnectorManager::LoadData(const std::string& pageName, std::shared_ptr<Page> page,
                                     std::function<void()> onLoad) {
    // A routine that cannot start (inactive object) is dropped at once, which ends the fetch.
    StartCoroutine(
        SheetConnect::GetDataOnThePage(pageName, std::move(page), SheetFetchDone(std::move(onLoad))));
}

void SheetConnectorManager::BuildDictionary(const std::string& key, std::vector<std::string> values) {
    if (!useConstant) return;
    for (Data& entry : sheetDataList)
        if (entry.key == key) {
            entry.values = std::move(values);
            return;
        }
    sheetDataList.push_back({key, std::move(values)});
}

std::optional<std::vector<std::string>>
SheetConnectorManager::GetListOnTheData(std::string_view CollumName) const {
    for (const Data& entry : sheetDataList)
        if (entry.key == CollumName) return entry.values;
    engine::Log::Error("!!There is no collum with this name");
    return std::nullopt;
}

std::optional<std::string> SheetConnectorManager::GetCellOnTheData(int v, int h) const {
    return SheetConnect::GetCell(v, h);
}
