/*
 * Fetches one spreadsheet page over the web as a routine, fills a Page from the answer and keeps
 * the parsed root for later cell reads. A fetch builds its settings in layers, checks them while
 * forming the request address, yields until the transfer ends, then lets ReadAnswer fill the page,
 * store the root in the manager and, if the manager wants it, pass on the columns. GetCell works
 * from its own root in the per-runtime state, taken from the manager at first need, so the manager
 * must hold data before a cell can be read. However a fetch ends, its notice runs, by call or by
 * the notice's destructor.
 */
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnect.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Culture.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/json/Json.h"
#include "engine/web/Web.h"

namespace {

// The static fields of the connector, kept per runtime.
struct ConnectState {
    // Replaced at the start of each fetch that has a page; null after a load that failed.
    std::shared_ptr<SheetConnectorData> sheetConnectorData;
    // The root GetCell reads. Only GetCell fills it, and once it exists the manager is not asked
    // again.
    engine::JsonNode data;
};

ConnectState& State() {
    return engine::RuntimeState<ConnectState>();
}

// Beyond the request's own time-outs: a client that never ends a request still lets the fetch end.
constexpr std::chrono::milliseconds kFetchGrace{1000};

// getenv gives null for an unset variable, which a std::string must not be built from. Unset and
// empty therefore look the same to the callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string UserConfigPath() {
    return engine::UserConfigPath(SheetConnect::kUserConfigFile);
}

// An absent setting leaves the value from the earlier layer. "2500" gives 2500 ms, while "0", "-5"
// or a word is warned about and also leaves the earlier value, so a bad entry cannot turn the wait
// into zero.
void ReadTimeout(const engine::JsonNode& node, std::chrono::milliseconds& into) {
    if (!node.Exists()) return;
    const auto ms = engine::Culture::ParseInt(node.TextOr());
    if (ms && *ms > 0)
        into = std::chrono::milliseconds(*ms);
    else
        engine::Log::Warning(
            "KELO: Sheet Load : A time-out setting is not a positive whole number; it is ignored");
}

// Settings every source may give: the service's address and the time-outs.
void ReadCommon(const engine::JsonNode& root, SheetConnectorData& settings) {
    if (root["serviceAddress"].IsString()) settings.serviceAddress = root["serviceAddress"].TextOr();
    ReadTimeout(root["connectTimeoutMs"], settings.connectTimeout);
    ReadTimeout(root["requestTimeoutMs"], settings.requestTimeout);
}

// Overwrites only what the user file gives as a string. An empty string there does replace the
// earlier value, unlike an empty environment variable.
void ApplyUserConfig(SheetConnectorData& settings) {
    const std::string path = UserConfigPath();
    if (path.empty()) return;
    const engine::FileRead file = engine::ReadWholeFile(path);
    if (!file) {
        // No user file is the usual case; one that is there but cannot be read is worth a word.
        if (!file.missing)
            engine::Log::Warning("KELO: Sheet Load : The user sheet config " + path + " cannot be read (" +
                                 file.why + "); it is ignored");
        return;
    }
    const engine::JsonNode root = engine::JsonNode::Parse(*file.text);
    if (!root.IsObject()) {
        engine::Log::Warning("KELO: Sheet Load : The user sheet config " + path +
                             " is not a JSON object; it is ignored");
        return;
    }
    if (root["sheetId"].IsString()) settings.link = root["sheetId"].TextOr();
    if (root["apiKey"].IsString()) settings.apiKey = root["apiKey"].TextOr();
    ReadCommon(root, settings);
}

void ApplyEnvironment(SheetConnectorData& settings) {
    // An empty variable counts as unset, so it cannot blank out an id, key or address from the
    // user file.
    if (std::string v = Env("KELO_SHEET_ID"); !v.empty()) settings.link = std::move(v);
    if (std::string v = Env("KELO_SHEET_API_KEY"); !v.empty()) settings.apiKey = std::move(v);
    if (std::string v = Env("KELO_SHEET_SERVICE"); !v.empty()) settings.serviceAddress = std::move(v);
}

// The ranges are spelled out instead of using isalnum, so the locale has no say and a negative
// char is no problem.
bool IsSheetId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// The address without trailing '/', or nothing when a key could leave this machine unencrypted
// or the address carries a query or fragment.
std::optional<std::string> CheckedServiceAddress(std::string address) {
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    // The request path is appended to this address later; after a '?' or '#' it would land in the
    // query or fragment instead of the path.
    if (address.find_first_of("?#") != std::string::npos) return std::nullopt;
    constexpr std::string_view https = "https://", http = "http://";
    if (address.rfind(https, 0) == 0)
        return address.size() > https.size() ? std::optional(address) : std::nullopt;
    if (address.rfind(http, 0) != 0) return std::nullopt;
    const std::string_view rest = std::string_view(address).substr(http.size());
    const std::string_view authority = rest.substr(0, rest.find('/'));
    std::string_view host = authority;
    // An IPv6 literal has colons of its own, so it is cut after its bracket and not at the first
    // colon: "[::1]:8080" gives "[::1]". Without a closing bracket npos + 1 wraps to 0, and the
    // empty host matches none of the names below.
    if (!host.empty() && host[0] == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") return address;
    return std::nullopt;
}

// Stops a transfer whose fetch routine is dropped before the answer came.
struct CancelOnDrop {
    engine::WebRequestPtr request;
    // The routine's locals live in its frame, so destroying a half-run routine comes through here.
    // It also runs at the normal end, when the request is already finished or cancelled.
    ~CancelOnDrop() {
        if (request) request->Cancel();
    }
};

} // namespace

// ---- SheetFetchDone

SheetFetchDone& SheetFetchDone::operator=(SheetFetchDone&& other) noexcept {
    // The notice already held is run before it is overwritten, or its fetch would never be
    // reported as ended. Without the self check, assigning an object to itself would fire its own
    // notice early.
    if (this != &other) {
        Run();
        onDone_ = std::exchange(other.onDone_, nullptr);
    }
    return *this;
}

SheetFetchDone::~SheetFetchDone() {
    // Empty after a call, after a move or when no callback was given; only a notice that is still
    // waiting gets the warning and the late run.
    if (!onDone_) return;
    engine::Log::Warning("KELO: Sheet Load : A page fetch was stopped before it ended");
    Run();
}

void SheetFetchDone::operator()() {
    Run();
}

void SheetFetchDone::Run() {
    // Emptied before the call, so a callback that throws or comes back to this object cannot make
    // it run twice.
    auto onDone = std::exchange(onDone_, nullptr);
    if (!onDone) return;
    // Run is reached from the destructor and from a noexcept assignment, where an escaping
    // exception would end the program; it is logged here instead.
    try {
        onDone();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("KELO: Sheet Load : A page's end notice failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("KELO: Sheet Load : A page's end notice failed");
    }
}

// ---- SheetConnect

std::shared_ptr<SheetConnectorData> SheetConnect::LoadSettingsAsset() {
    const std::string path = engine::AssetPath(std::string(settingsAssetPath) + ".json");
    const engine::FileRead file = engine::ReadWholeFile(path);
    // An unreadable file becomes an empty node, so it takes the same not-an-object branch as
    // malformed text.
    const engine::JsonNode root = file ? engine::JsonNode::Parse(*file.text) : engine::JsonNode();
    if (!root.IsObject()) {
        engine::Log::Error("KELO: Sheet Load : The settings asset \"" + std::string(settingsAssetPath) +
                           "\" is missing or broken" + (file ? std::string() : " (" + file.why + ")"));
        return nullptr;
    }
    auto settings = std::make_shared<SheetConnectorData>();
    // Entries that are not strings are skipped without leaving a gap: "A", 5, "B" gives two names,
    // with "B" at index 1.
    const engine::JsonNode names = root["pageNames"];
    for (int i = 0; i < names.Count(); i++)
        if (names[i].IsString()) settings->pageNames.push_back(names[i].TextOr());
    ReadCommon(root, *settings);
    // Shipped data is public: a key or id found there is not used.
    if (!root["apiKey"].TextOr().empty() || !root["link"].TextOr().empty())
        engine::Log::Warning(
            "KELO: Sheet Load : The settings asset holds a sheet id or API key; they are ignored "
            "(set KELO_SHEET_ID and KELO_SHEET_API_KEY or the user sheets.json)");
    // Later layers write over earlier ones, so this order is the precedence. With requestTimeoutMs
    // 5000 in the asset and 8000 in the user file, 8000 stays; the environment sets no time-outs.
    ApplyUserConfig(*settings);
    ApplyEnvironment(*settings);
    return settings;
}

std::optional<std::string> SheetConnect::PageRequestUrl(const SheetConnectorData& settings,
                                                        std::string_view pageName) {
    if (settings.link.empty() || settings.apiKey.empty()) {
        engine::Log::Error(
            "KELO: Sheet Load : No sheet id or API key (set KELO_SHEET_ID and KELO_SHEET_API_KEY "
            "or the user sheets.json)");
        return std::nullopt;
    }
    if (!IsSheetId(settings.link)) {
        engine::Log::Error("KELO: Sheet Load : The sheet id may hold only letters, digits, '_' and '-'; "
                           "nothing is fetched");
        return std::nullopt;
    }
    const auto base = CheckedServiceAddress(settings.serviceAddress);
    if (!base) {
        engine::Log::Error("KELO: Sheet Load : The service address must be https (plain http only to this "
                           "machine) without a query; nothing is fetched");
        return std::nullopt;
    }
    // The result carries the API key, so callers must keep it out of the log. The page name is
    // free text and needs the escaping: a '/' or '?' in it would otherwise change which path is
    // asked for.
    return *base + "/v4/spreadsheets/" + engine::Web::EscapePathSegment(settings.link) + "/values/" +
           engine::Web::EscapePathSegment(pageName) +
           "?key=" + engine::Web::EscapePathSegment(settings.apiKey);
}

// The name and the page are taken by value because the routine's frame outlives the call that made
// it; references could dangle after the first yield.
engine::Routine SheetConnect::GetDataOnThePage(std::string pageName, std::shared_ptr<Page> page,
                                               SheetFetchDone onLoad) {
    if (!page) {
        engine::Log::Info("KELO: Sheet Load : Page is null");
        onLoad();
        co_return;
    }

    // Read afresh for each fetch, so a changed config file counts from the next fetch on.
    State().sheetConnectorData = LoadSettingsAsset();
    // An own reference: another fetch may replace the shared one while this routine is suspended.
    const std::shared_ptr<SheetConnectorData> settings = State().sheetConnectorData;
    std::optional<std::string> url = settings ? PageRequestUrl(*settings, pageName) : std::nullopt;
    if (!url) {
        onLoad();
        co_return;
    }

    engine::WebOptions options;
    options.connectTimeout = settings->connectTimeout;
    options.totalTimeout = settings->requestTimeout;
    // The label names the page and not the address, which holds the key.
    options.label = "sheet page " + pageName;
    CancelOnDrop transfer{engine::Web::Get(std::move(*url), std::move(options))};
    // A moved-from optional still counts as set; this ends its string before the wait begins,
    // since it held the key.
    url.reset();

    // With time-outs of 5 s and 10 s the limit is 16 s. The steady clock keeps it unaffected by
    // changes to the system time.
    const auto deadline =
        std::chrono::steady_clock::now() + settings->connectTimeout + settings->requestTimeout + kFetchGrace;
    while (transfer.request->IsPending()) {
        // Looked at only when the routine is resumed, so the limit can be overrun by the time
        // between two steps.
        if (std::chrono::steady_clock::now() > deadline) {
            transfer.request->Cancel();
            break;
        }
        co_yield nullptr;
    }

    // The page is filled before the notice runs, so the callback can read it straight away.
    ReadAnswer(*transfer.request, *page);
    onLoad();
}

// Every failure returns before SetData, so the manager keeps the root of the last good answer.
void SheetConnect::ReadAnswer(const engine::WebRequest& request, Page& page) {
    if (request.result() == engine::WebResult::ConnectionError) {
        engine::Log::Error("KELO: Sheet Load : Connection Error");
        return;
    }
    if (request.result() == engine::WebResult::ProtocolError) {
        engine::Log::Error("KELO: Sheet Load : Protocol Error");
        return;
    }
    engine::Log::Info("KELO: Sheet Load : Connection Success");

    // The page first, within its bounds: an answer past them changes nothing.
    std::string why;
    switch (FillPageFromText(page, request.body(), &why)) {
    case PageFault::None:
        break;
    case PageFault::NotJson:
        engine::Log::Error("KELO: Sheet Load : The answer is not JSON; the page stays empty");
        return;
    case PageFault::NoValues:
        engine::Log::Error("KELO: Sheet Load : The answer has no \"values\"; the page stays empty");
        return;
    case PageFault::TooLarge:
        engine::Log::Error("KELO: Sheet Load : The answer is too large (" + why + "); the page stays empty");
        return;
    }
    const engine::JsonNode root = engine::JsonNode::Parse(request.body());
    // The whole root is stored, not just its rows, because GetCell looks up "values" itself.
    SetData(root);

    SheetConnectorManager* manager = SheetConnectorManager::Instance();
    if (manager && manager->useConstant) BuildDictionary(*manager, root["values"]);
}

// The data comes by rows but is collected by columns, with row 0 as headers. Rows (id, hp), (a,
// 5), (b, blank), (c, 7) give id the list a, b, c and hp only 5.
void SheetConnect::BuildDictionary(SheetConnectorManager& manager, const engine::JsonNode& values) {
    const engine::JsonNode headers = values[0];
    const int rowCount = values.Count();
    for (int a = 0; a < headers.Count(); a++) {
        const auto header = headers[a].Text();
        // A column without a header is skipped, but the columns to its right are still read.
        if (!header || header->empty()) continue;
        std::vector<std::string> collected;
        for (int r = 1; r < rowCount; r++) {
            const engine::JsonNode cell = values[r][a];
            const auto text = cell.Text();
            // The first blank cell ends its column, so values below a gap are not collected.
            if (!text || text->empty()) break;
            engine::Log::Info(cell.Dump());
            collected.push_back(*text);
        }
        // A header with no cells under it is still passed on, with an empty list.
        manager.BuildDictionary(*header, std::move(collected));
    }
}

std::optional<std::string> SheetConnect::GetCell(int v, int h) {
    ConnectState& state = State();
    if (!state.data.Exists()) {
        // Tried again on each call until a root is found, so a call made too early does not spoil
        // later ones.
        if (SheetConnectorManager* manager = SheetConnectorManager::Instance()) state.data = manager->data;
        if (!state.data.Exists()) {
            engine::Log::Error("!!There is no data");
            // An empty string, not nullopt, so a caller testing only for a value takes this as an
            // empty cell.
            return std::string();
        }
    }
    // Row 0 is the header row, so GetCell(1, 0) is the first data cell of the first column.
    return state.data["values"][v][h].Text();
}

void SheetConnect::SetData(const engine::JsonNode& iData) {
    // Without a manager the root is dropped silently; the fetched page is filled all the same.
    if (SheetConnectorManager* manager = SheetConnectorManager::Instance()) manager->data = iData;
}

void SheetConnect::GetDataEditorMod(std::string_view, const std::shared_ptr<Page>&,
                                    const std::function<void()>&) {}
