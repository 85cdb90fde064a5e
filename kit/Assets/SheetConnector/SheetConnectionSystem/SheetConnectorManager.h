#pragma once
// Runs a load of all the spreadsheet's pages: either into a small dictionary of named value
// lists (the constants) or, with useConstant off, handed to the loader for the level rebuild.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Scripts/General/MonoSingleton.h"
#include "engine/json/Json.h"
#include "engine/tasks/Task.h"

class SheetLoader;

class SheetConnectorManager : public MonoSingleton<SheetConnectorManager> {
    KELO_TYPE(SheetConnectorManager)

public:
    // Its pageNames decide which pages are fetched.
    std::shared_ptr<SheetConnectorData> settingsData;
    // On: build the dictionary and keep the pages in `pages`; off: hand the pages to `loader`.
    bool useConstant = true;
    // The dictionary; emptied at the start of every load.
    std::vector<Data> sheetDataList;
    // The pages of the last load made with useConstant on, in pageNames order.
    std::vector<std::shared_ptr<Page>> pages;
    engine::Ref<SheetLoader> loader;
    // The parsed root of the page that finished last.
    engine::JsonNode data;

    // Fetches every page named in settingsData at once; completes when all have ended (failed
    // ones included). A load asked for while one runs is refused and completes at once.
    engine::Task<> LoadAllDatas();
    // Starts the fetch of one page into `page`; onLoad runs once when it has ended.
    void LoadData(const std::string& pageName, std::shared_ptr<Page> page, std::function<void()> onLoad);
    // With useConstant on: replaces the values of the entry with that key, or appends one.
    void BuildDictionary(const std::string& key, std::vector<std::string> values);
    // A copy of the values under that header; nothing (with an error line) when there is none.
    std::optional<std::vector<std::string>> GetListOnTheData(std::string_view CollumName) const;
    std::optional<std::string> GetCellOnTheData(int v, int h) const;

    bool IsLoading() const { return loading_; }
    // How often a load looks whether every fetch has ended, in milliseconds of game time.
    static constexpr int kPollMilliseconds = 100;

private:
    bool loading_ = false;
};
