#pragma once
// Fetches and reads one spreadsheet page, and reads single cells of the page cached first.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "engine/tasks/Routine.h"

namespace engine {
class WebRequest;
}
class SheetConnectorManager;

// A page fetch's end notice, run exactly once: when called, or else when it is dropped, so a
// fetch whose routine was stopped (or never started) still ends.
class SheetFetchDone {
public:
    SheetFetchDone() = default;
    SheetFetchDone(std::function<void()> onDone) : onDone_(std::move(onDone)) {}
    SheetFetchDone(SheetFetchDone&& other) noexcept : onDone_(std::exchange(other.onDone_, nullptr)) {}
    SheetFetchDone& operator=(SheetFetchDone&& other) noexcept;
    SheetFetchDone(const SheetFetchDone&) = delete;
    SheetFetchDone& operator=(const SheetFetchDone&) = delete;
    ~SheetFetchDone();

    void operator()();

private:
    void Run();
    std::function<void()> onDone_;
};

class SheetConnect {
public:
    static constexpr std::string_view settingsAssetPath = "GoogleSheetConnectorSettings";
    // Where the sheet id and key can be kept outside the tree, below the user's config folder.
    static constexpr std::string_view kUserConfigFile = "kelo/sheets.json";

    // The shipped settings ("GoogleSheetConnectorSettings.json" under the asset root) with the
    // user's secrets and overrides applied: first the user config file
    // ($XDG_CONFIG_HOME/kelo/sheets.json, else ~/.config/kelo/sheets.json: "sheetId", "apiKey",
    // "serviceAddress", "connectTimeoutMs", "requestTimeoutMs"), then the environment
    // (KELO_SHEET_ID, KELO_SHEET_API_KEY, KELO_SHEET_SERVICE). An id or key in the shipped asset is
    // ignored. Nothing (logged) when the asset is missing or broken.
    static std::shared_ptr<SheetConnectorData> LoadSettingsAsset();

    // The request for one page, or nothing (logged, without the secrets) when the settings cannot
    // make a safe one: no id or key, an id that is not [A-Za-z0-9_-]+, or a service address that
    // is not https (plain http only to this machine).
    static std::optional<std::string> PageRequestUrl(const SheetConnectorData& settings,
                                                     std::string_view pageName);

    // Fetches one page into `page` and calls onLoad when it has ended, whatever happened.
    static engine::Routine GetDataOnThePage(std::string pageName, std::shared_ptr<Page> page,
                                            SheetFetchDone onLoad = {});

    // The cell text at row v, cell h (both from 0) of the root cached at the first call that found
    // one; "" with an error line while there is none, nothing outside the page.
    static std::optional<std::string> GetCell(int v, int h);
    // Stores the root as the manager's data.
    static void SetData(const engine::JsonNode& iData);
    // Fetching outside play: nothing here has an editor, so it does nothing.
    static void GetDataEditorMod(std::string_view pageName, const std::shared_ptr<Page>& page,
                                 const std::function<void()>& onLoad);

private:
    static void ReadAnswer(const engine::WebRequest& request, Page& page);
    static void BuildDictionary(SheetConnectorManager& manager, const engine::JsonNode& values);
};
