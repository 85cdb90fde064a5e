/*
 * Runs a sheet connector against a loopback HTTP server and checks what it fetches, refuses, logs
 * and stores. A typical test queues a canned answer under a page name, starts a page fetch or a
 * load of the whole page list, and steps the runtime until a callback or task reports the end.
 * Results are then read from the page records, the dictionary, the raw JSON root and the cell
 * lookup. Settings reach the connector through an asset, a user config file and environment
 * variables, so tests that change those put them back or keep them in a scope. The captured log
 * serves as a result too, and is cleared wherever an older line could satisfy a later check.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnect.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "Assets/SheetConnector/SheetLoader.h"
#include "engine/core/AssetPath.h"
#include "engine/web/Web.h"
#include "support/RuntimeFixture.h"
#include "support/SheetServiceFixture.h"

using namespace std::chrono_literals;
using engine::LogLevel;
using testing_support::SheetService;
using testsupport::LoopbackHttpServer;

namespace {

// Stands in for the level asset: records the pages it is handed.
class RecordingAsset : public SheetPagesAsset {
public:
    // Copies the pages, so what was handed over can still be examined whatever the caller later
    // does with its own list. A further call replaces the record, and the counter is what reveals
    // it.
    bool Load(std::vector<Page>& pages) override {
        calls++;
        received = pages;
        return true;
    }
    int calls = 0;
    std::vector<Page> received;
};

// A null pointer becomes nullopt, meaning the row has no such cell, while "" stays a present but
// empty string. Cells({"b", nullptr}) gives two entries: "b" and nullopt.
std::vector<std::optional<std::string>> Cells(std::initializer_list<const char*> cells) {
    std::vector<std::optional<std::string>> out;
    for (const char* c : cells)
        out.push_back(c ? std::optional<std::string>(c) : std::nullopt);
    return out;
}

class SheetConnectorTest : public testing_support::RuntimeTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test goes on with a null
    // manager or a server that is not listening.
    void SetUp() override {
        ASSERT_TRUE(sheet.server.Listening());
        manager = Make("Sheets")->AddComponent<SheetConnectorManager>();
        // Fresh settings per test: the page list holds nothing until PageNames fills it.
        manager->settingsData = std::make_shared<SheetConnectorData>();
    }
    // Runs after the body even when an ASSERT cut it short, so the error paths are searched for
    // secrets too.
    void TearDown() override {
        EXPECT_FALSE(SheetService::SecretsLogged(log)) << "the sheet id or key reached the log";
    }

    void PageNames(std::vector<std::string> names) { manager->settingsData->pageNames = std::move(names); }
    // Steps frames until the task completes and returns false if the limit passes first. A
    // cancelled task counts as completed, so a caller that cares about the difference must also
    // ask IsCanceled.
    bool Finish(const engine::Task<>& task, std::chrono::milliseconds limit = 10s) {
        return testing_support::StepUntil(
            *rt, [&] { return task.IsCompleted(); }, limit);
    }

    SheetService sheet;
    // Plain pointer to a component that belongs to its scene object; it must not be used once that
    // object has been destroyed.
    SheetConnectorManager* manager = nullptr;
};

// ---- one page fetch: each kind of answer, and that it ends exactly once

// 30 KB describing a page of 6,001 rows by 6,001 columns.
static std::string HugeGridAnswer() {
    // The first row carries the numbers 0 to 6,000, which makes it 6,001 cells wide.
    std::string text = R"({"values":[[0)";
    for (int i = 1; i <= 6'000; i++)
        text += "," + std::to_string(i);
    text += "]";
    // 6,000 empty rows bring the total to 6,001. They cost three characters each here, but padding
    // them to the width of the first row would take 6,001 x 6,001 = 36,012,001 cells, so the bound
    // has to look at the grid and not just at the length of the text.
    for (int i = 0; i < 6'000; i++)
        text += ",[]";
    return text + "]}";
}

// All cases share one manager and one server, so each pass sets up its own answer, config and log,
// and puts the service address back at its end.
TEST_F(SheetConnectorTest, EveryKindOfAnswerEndsTheFetchExactlyOnce) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Response response;
        const char* logged; // the error line, or nullptr for success
        // True points the connector at a closed port, so the response of that case is never
        // served.
        bool refused = false;
        // Written as the user config for this case; a non-null value also switches on the
        // elapsed-time check.
        const char* userConfig = nullptr;
    };
    // The HTTP 500 case carries a well-formed body on purpose: the page must stay empty because of
    // the status alone. The last case delays its answer by 5 s against a limit of 300 ms.
    const std::vector<Case> cases = {
        {"success", LoopbackHttpServer::Ok(R"({"values": [["a", "b"], ["c"]]})"), nullptr},
        {"HTTP 500", LoopbackHttpServer::Status(500, R"({"values": [["x"]]})"),
         "KELO: Sheet Load : Protocol Error"},
        {"refused connection", {}, "KELO: Sheet Load : Connection Error", true},
        {"not JSON", LoopbackHttpServer::Ok("<html>sorry</html>"),
         "KELO: Sheet Load : The answer is not JSON"},
        {"no values", LoopbackHttpServer::Ok(R"({"range": "P!A1:Z1000"})"),
         "KELO: Sheet Load : The answer has no \"values\""},
        {"values not an array", LoopbackHttpServer::Ok(R"({"values": "a"})"),
         "KELO: Sheet Load : The answer has no \"values\""},
        {"a page past the bounds", LoopbackHttpServer::Ok(HugeGridAnswer()),
         "KELO: Sheet Load : The answer is too large"},
        {"time-out", LoopbackHttpServer::Delayed(5s, R"({"values": [["late"]]})"),
         "KELO: Sheet Load : Connection Error", false, R"({"requestTimeoutMs": 300})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused connection and the time-out expect the same error text, so a line left over
        // from one would let the other pass.
        log.Clear();
        sheet.Page("P", c.response);
        if (c.refused)
            sheet.env.Set("KELO_SHEET_SERVICE",
                          "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()));
        // Written in every pass, with "{}" as the neutral content, so no case runs with the config
        // of an earlier one.
        sheet.UserConfig(c.userConfig ? c.userConfig : "{}");

        auto page = std::make_shared<Page>();
        page->pageName = "P";
        int ended = 0;
        const auto start = std::chrono::steady_clock::now();
        // The callback captures the local counter by reference, so the fetch has to end before
        // this pass does.
        manager->LoadData("P", page, [&] { ended++; });
        EXPECT_EQ(ended, 0) << "a fetch never ends inside the call that starts it";
        ASSERT_TRUE(testing_support::StepUntil(*rt, [&] { return ended > 0; }));
        if (c.userConfig) {
            // 3 s lies between the 300 ms limit and the 5 s answer, so ending below it shows that
            // the limit stopped the fetch and not the late answer.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the short time-out was used";
        }
        // Extra frames give a wrongly repeated callback the chance to show up before the count is
        // checked.
        Frames(10);
        EXPECT_EQ(ended, 1);

        if (c.logged) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
            EXPECT_TRUE(page->columns.empty());
            EXPECT_TRUE(page->rows.empty());
        } else {
            EXPECT_TRUE(log.Contains(LogLevel::Info, "KELO: Sheet Load : Connection Success"));
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
            // The two tables are named the other way round from what one might expect: columns has
            // one entry per inner array of the JSON, rows has one per position across those
            // arrays. For [["a","b"],["c"]] both have two entries.
            ASSERT_EQ(page->columns.size(), 2u);
            // The second inner array as it came, without padding.
            EXPECT_EQ(page->columns[1].value, Cells({"c"}));
            ASSERT_EQ(page->rows.size(), 2u);
            // Position 1 of both arrays: "b" from the first, and nullopt because the second has
            // one cell. Entries of rows are filled up this way, so an index means the same array
            // throughout.
            EXPECT_EQ(page->rows[1].value, Cells({"b", nullptr}));
        }
        // Undoes the closed port of the refused case; without it the cases that follow would not
        // reach the server.
        sheet.env.Set("KELO_SHEET_SERVICE", sheet.server.Url(""));
    }
}

// The counter runs on through all three parts, so the expected values 1, 2 and 3 also show that no
// earlier fetch reports its end a second time.
TEST_F(SheetConnectorTest, FetchesThatCannotRunStillEnd) {
    // No page record: an info line, and the fetch still ends.
    int ended = 0;
    // Here the callback runs inside the call itself, before any frame is stepped.
    manager->LoadData("P", nullptr, [&] { ended++; });
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "KELO: Sheet Load : Page is null"));

    // The manager's object is switched off: the routine cannot start.
    manager->gameObject().SetActive(false);
    // The callback must still come although no routine runs; otherwise a caller counting ended
    // pages would wait for ever.
    manager->LoadData("P", std::make_shared<Page>(), [&] { ended++; });
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "KELO: Sheet Load : A page fetch was stopped before it ended"));
    // Needed for the next part, which has to start a routine before it can be stopped.
    manager->gameObject().SetActive(true);

    // Switched off while the request is out: the fetch is stopped, ends once and the transfer is dropped.
    sheet.Page("Slow", LoopbackHttpServer::Delayed(5s, R"({"values": [["a"]]})"));
    manager->LoadData("Slow", std::make_shared<Page>(), [&] { ended++; });
    // A few frames let the routine start and send its request; the 5 s delay keeps the answer from
    // arriving meanwhile.
    Frames(3);
    EXPECT_EQ(ended, 2);
    manager->gameObject().SetActive(false);
    // The end is reported within SetActive itself, with no frame in between.
    EXPECT_EQ(ended, 3);
    Frames(5);
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(engine::Web::Active().PendingCount(), 0);
}

// The fake client never completes a request and applies no time limit of its own accord here, so
// the end has to come from the fetch's own limits, set to 100 ms each.
TEST_F(SheetConnectorTest, AClientThatNeverAnswersIsCutOffByTheFetch) {
    auto fake = std::make_shared<engine::FakeWebClient>();
    fake->Script("/values/", engine::FakeWebClient::NeverAnswers());
    auto previous = engine::Web::SetClient(fake);
    sheet.UserConfig(R"({"connectTimeoutMs": 100, "requestTimeoutMs": 100})");

    PageNames({"P"});
    auto task = manager->LoadAllDatas();
    // The result is kept and not asserted yet: a failed ASSERT leaves the function at once, and
    // the fake client would stay installed for later tests.
    const bool finished = Finish(task, 5s);
    engine::Web::SetClient(previous);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "KELO: Sheet Load : Connection Error"));
    // The fetch must also drop the request it gave up on, not merely stop waiting for it.
    EXPECT_EQ(fake->PendingCount(), 0);
}

// ---- the request: where it goes, what is escaped, what is refused

TEST_F(SheetConnectorTest, RequestPathEscapesThePageNameAndTheKey) {
    sheet.Page("Level Up/2", LoopbackHttpServer::Ok(R"({"values": [["a"]]})"));
    PageNames({"Level Up/2"});
    auto task = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(task));
    const auto requests = sheet.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A bare slash in the page name would begin a new path segment, and a bare plus in the query
    // can be read as a space. Hence the space becomes %20, the slash %2F and the plus sign in the
    // key %2B.
    EXPECT_EQ(requests[0], "/v4/spreadsheets/Test_Sheet-ID42/values/Level%20Up%2F2?key=k3y%2BSecret%2FValue");
    ASSERT_EQ(manager->pages.size(), 1u);
    EXPECT_EQ(manager->pages[0]->columns.size(), 1u);
}

TEST_F(SheetConnectorTest, UnsafeSettingsAreRefusedWithoutARequest) {
    struct Case {
        const char* name;
        const char* variable;
        // nullopt removes the variable, which is how the missing id and the missing key are
        // produced.
        std::optional<std::string> value;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"id with a slash", "KELO_SHEET_ID", "abc/../other", "KELO: Sheet Load : The sheet id may hold only"},
        {"id with a query", "KELO_SHEET_ID", "abc?x=1", "KELO: Sheet Load : The sheet id may hold only"},
        {"id with a space", "KELO_SHEET_ID", "abc def", "KELO: Sheet Load : The sheet id may hold only"},
        {"no id", "KELO_SHEET_ID", std::nullopt, "KELO: Sheet Load : No sheet id or API key"},
        {"no key", "KELO_SHEET_API_KEY", std::nullopt, "KELO: Sheet Load : No sheet id or API key"},
        {"plain http to another host", "KELO_SHEET_SERVICE", "http://sheets.example.org",
         "KELO: Sheet Load : The service address must be https"},
        {"address with a query", "KELO_SHEET_SERVICE", "https://sheets.example.org/?x=1",
         "KELO: Sheet Load : The service address must be https"},
        {"no scheme", "KELO_SHEET_SERVICE", "sheets.example.org",
         "KELO: Sheet Load : The service address must be https"},
    };
    // A good answer is waiting, so an empty page can only come from the refusal.
    sheet.Page("P", LoopbackHttpServer::Ok(R"({"values": [["a"]]})"));
    PageNames({"P"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Lives for one pass, so just one setting is bad at a time and the logged reason belongs
        // to it.
        testing_support::ScopedEnv env;
        env.Set(c.variable, c.value);
        auto task = manager->LoadAllDatas();
        // No frame has been stepped since the load began.
        EXPECT_TRUE(task.IsCompleted()) << "a refused fetch ends at once";
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        // The page record exists even for a refused fetch; only its contents are missing.
        EXPECT_TRUE(manager->pages[0]->columns.empty());
    }
    EXPECT_TRUE(sheet.server.Requests().empty());
}

TEST_F(SheetConnectorTest, SettingsComeFromTheUserConfigAndTheEnvironment) {
    testing_support::TempDir assets;
    const std::string oldRoot = engine::AssetRoot();
    engine::SetAssetRoot(assets.path().string());
    // The destructor puts the root back on every way out, including a failed ASSERT. It is
    // declared after the temporary directory and so is destroyed first, which means the root never
    // points at a removed directory.
    struct RestoreRoot {
        std::string root;
        ~RestoreRoot() { engine::SetAssetRoot(root); }
    } restore{oldRoot};

    // Missing asset: nothing, with an error line.
    EXPECT_EQ(SheetConnect::LoadSettingsAsset(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"GoogleSheetConnectorSettings\" is missing or broken"));

    // Shipped secrets are ignored; the user config gives them, the environment wins over it.
    assets.Write("GoogleSheetConnectorSettings.json",
                 R"({"pageNames": ["LevelUp", "LevelDown"], "apiKey": "shippedkey", "link": "shippedid",
                     "requestTimeoutMs": 2500})");
    sheet.UserConfig(R"({"sheetId": "configId", "apiKey": "configKey", "connectTimeoutMs": 700,
                         "serviceAddress": "https://config.example.org"})");
    // The id and address are unset so that the config values show through, while the key is set in
    // both places to show which one wins.
    sheet.env.Set("KELO_SHEET_ID", std::nullopt);
    sheet.env.Set("KELO_SHEET_API_KEY", "envKey");
    sheet.env.Set("KELO_SHEET_SERVICE", std::nullopt);
    log.Clear();
    auto settings = SheetConnect::LoadSettingsAsset();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->pageNames, (std::vector<std::string>{"LevelUp", "LevelDown"}));
    EXPECT_EQ(settings->link, "configId");
    EXPECT_EQ(settings->apiKey, "envKey");
    EXPECT_EQ(settings->serviceAddress, "https://config.example.org");
    // The two time-outs come from different sources, 700 ms from the user config and 2,500 ms from
    // the asset, so the sources are merged field by field and not taken whole.
    EXPECT_EQ(settings->connectTimeout, 700ms);
    EXPECT_EQ(settings->requestTimeout, 2500ms);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "holds a sheet id or API key; they are ignored"));
    // Both secrets in the asset begin with "shipped", so this one search finds either of them in
    // any log line.
    for (const auto& e : log.entries)
        EXPECT_EQ(e.text.find("shipped"), std::string::npos) << e.text;

    // Without any source the public service is the default.
    sheet.UserConfig("not json");
    // The id variable is still unset, so with the config unreadable nothing supplies an id and the
    // link stays empty.
    auto plain = SheetConnect::LoadSettingsAsset();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->serviceAddress, std::string(SheetConnectorData::kDefaultScheme) +
                                         std::string(SheetConnectorData::kDefaultHost));
    EXPECT_EQ(plain->serviceAddress.rfind("https://", 0), 0u);
    EXPECT_TRUE(plain->link.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is not a JSON object; it is ignored"));

    // A FIFO in the user config's place used to block the load for ever: it is passed over.
    const auto userFile = sheet.config.path() / "kelo" / "sheets.json";
    // mkfifo fails if the path already exists, so the regular file has to go first.
    std::filesystem::remove(userFile);
    ASSERT_EQ(::mkfifo(userFile.c_str(), 0600), 0);
    // The previous load also logged a warning ending in "it is ignored"; clearing keeps the two
    // apart.
    log.Clear();
    auto fifo = SheetConnect::LoadSettingsAsset();
    ASSERT_NE(fifo, nullptr);
    EXPECT_TRUE(fifo->link.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot be read (it is not a regular file); it is ignored"));
}

TEST(SheetSettingsShipped, TheShippedAssetHoldsNoSecret) {
    engine::CaptureLog log;
    testing_support::ScopedEnv env;
    testing_support::TempDir config;
    // Points the config lookup at an empty directory, so the sheet settings of whoever runs the
    // test cannot leak into the result.
    env.Set("XDG_CONFIG_HOME", config.path().string());
    for (const char* v : {"KELO_SHEET_ID", "KELO_SHEET_API_KEY", "KELO_SHEET_SERVICE"})
        env.Set(v, std::nullopt);
    auto settings = SheetConnect::LoadSettingsAsset();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->pageNames, (std::vector<std::string>{"LevelUp", "LevelDown", "Game"}));
    EXPECT_TRUE(settings->link.empty());
    EXPECT_TRUE(settings->apiKey.empty());
    // An id or key in the asset would be ignored and leave the fields empty all the same; the
    // warning it causes is what gives it away.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// ---- a load of all pages

TEST_F(SheetConnectorTest, PagesAreFetchedSideBySideAndHandedOverInOrderOnceAllEnded) {
    auto* loader = Make("Loader")->AddComponent<SheetLoader>();
    RecordingAsset levels;
    loader->sheetConnectorManager = manager;
    loader->LevelParams = &levels;
    manager->loader = loader;
    // With the switch off, pages go to the loader's asset and the dictionary is not built.
    manager->useConstant = false;

    sheet.Page("A", LoopbackHttpServer::Ok(R"({"values": [["a1"]]})"));
    sheet.Page("B", LoopbackHttpServer::Status(500));
    // The delay makes C the last to finish, which the check on the JSON root below relies on.
    sheet.Page("C", LoopbackHttpServer::Delayed(300ms, R"({"values": [["c1", "c2"]]})"));
    PageNames({"A", "B", "C"});

    auto task = loader->Load();
    // All three requests are out before any has ended.
    ASSERT_TRUE(testing_support::StepUntil(*rt, [&] { return sheet.server.Requests().size() == 3; }));
    // C is still being held back by the server, so nothing may have been handed over yet.
    EXPECT_EQ(levels.calls, 0);
    ASSERT_TRUE(Finish(task));

    ASSERT_EQ(levels.calls, 1);
    ASSERT_EQ(levels.received.size(), 3u);
    // The order follows the page list, not the order in which the answers came in.
    EXPECT_EQ(levels.received[0].pageName, "A");
    EXPECT_EQ(levels.received[1].pageName, "B");
    EXPECT_EQ(levels.received[2].pageName, "C");
    EXPECT_EQ(levels.received[0].columns.size(), 1u);
    EXPECT_TRUE(levels.received[1].columns.empty()) << "the failed page stays empty";
    EXPECT_EQ(levels.received[2].columns[0].value, Cells({"c1", "c2"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "KELO: Sheet Load : Protocol Error"));
    // No dictionary with the switch off; the root is that of the page that finished last.
    EXPECT_TRUE(manager->sheetDataList.empty());
    EXPECT_EQ(manager->data["values"][0][1], "c2");
    EXPECT_FALSE(manager->IsLoading());
}

TEST_F(SheetConnectorTest, TheLoadWaitsInStepsOfAHundredMillisecondsOfGameTime) {
    sheet.Page("P", LoopbackHttpServer::Ok(R"({"values": [["a"]]})"));
    PageNames({"P"});
    // A tenth of a second is six frames at 60 per second: the load ends at a multiple of six.
    const int start = engine::Time::frameCount();
    auto task = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(task));
    // The number of waits depends on how fast the server answers, so the test accepts 6, 12, 18
    // and so on instead of one fixed count.
    EXPECT_EQ((engine::Time::frameCount() - start) % 6, 0);
}

TEST_F(SheetConnectorTest, EmptyPageListCompletesAtOnce) {
    auto* loader = Make("Loader")->AddComponent<SheetLoader>();
    RecordingAsset levels;
    loader->LevelParams = &levels;
    manager->loader = loader;
    // The page list was never filled. Both modes must take the early way out, without a frame and
    // without leaving the manager marked as loading.
    for (bool constant : {true, false}) {
        manager->useConstant = constant;
        auto task = manager->LoadAllDatas();
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_FALSE(manager->IsLoading());
    }
    EXPECT_EQ(levels.calls, 0) << "nothing fetched, nothing rebuilt";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "KELO: Sheet Load : There are no pages to load"));
    EXPECT_TRUE(sheet.server.Requests().empty());
}

TEST_F(SheetConnectorTest, ASecondLoadWhileOneRunsIsRefused) {
    // The delay keeps the first load running while the second is attempted.
    sheet.Page("P", LoopbackHttpServer::Delayed(200ms, R"({"values": [["Name"], ["a"]]})"));
    PageNames({"P"});
    auto first = manager->LoadAllDatas();
    ASSERT_FALSE(first.IsCompleted());
    auto second = manager->LoadAllDatas();
    // Refusal shows as a task that is already complete, so completion alone does not tell a caller
    // that data was loaded.
    EXPECT_TRUE(second.IsCompleted());
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "KELO: Sheet Load : A load is already running; this one is refused"));
    ASSERT_TRUE(Finish(first));
    // One request in total: the refused load sent none and did not disturb the first.
    EXPECT_EQ(sheet.server.RequestCount(SheetService::PagePath("P")), 1);
    EXPECT_EQ(manager->GetListOnTheData("Name"), (std::vector<std::string>{"a"}));

    // Once it has ended another load runs.
    auto third = manager->LoadAllDatas();
    // Still pending right after the call means it was accepted, since a refused load would be
    // complete by now.
    EXPECT_FALSE(third.IsCompleted());
    ASSERT_TRUE(Finish(third));
    // The server's count covers the whole test: one request from the first load and one from the
    // third.
    EXPECT_EQ(sheet.server.RequestCount(SheetService::PagePath("P")), 2);
}

TEST_F(SheetConnectorTest, DestroyingTheManagerEndsItsLoad) {
    sheet.Page("P", LoopbackHttpServer::Delayed(5s, R"({"values": [["a"]]})"));
    PageNames({"P"});
    auto task = manager->LoadAllDatas();
    Frames(2);
    engine::Destroy(&manager->gameObject());
    // The limit of 2 s is shorter than the 5 s answer, so the task can only end in time through
    // the destruction.
    ASSERT_TRUE(Finish(task, 2s));
    // A member task ends as cancelled with its owner, silently.
    EXPECT_TRUE(task.IsCanceled());
}

// ---- the constants: dictionary and cells

TEST_F(SheetConnectorTest, FirstRowsBecomeTheDictionary) {
    sheet.Page("One", LoopbackHttpServer::Ok(R"({"values": [["Name", "Count"], ["a", 1], ["b"]]})"));
    // The delay makes this page finish second; which page's "Name" survives depends on that.
    sheet.Page("Two", LoopbackHttpServer::Delayed(
                          150ms, R"({"values": [["Name", "Other", "Other"], ["z", "o", "p"]]})"));
    PageNames({"One", "Two"});
    auto task = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(task));

    // Three distinct keys over both pages: Name, Count and Other.
    ASSERT_EQ(manager->sheetDataList.size(), 3u);
    // "Two" finished later and repeats "Name": its values replace the first page's; its later
    // "Other" column replaces its earlier one.
    EXPECT_EQ(manager->GetListOnTheData("Name"), (std::vector<std::string>{"z"}));
    // The number 1 is stored as text, and the row ["b"] has no second cell, so the list ends after
    // one value.
    EXPECT_EQ(manager->GetListOnTheData("Count"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(manager->GetListOnTheData("Other"), (std::vector<std::string>{"p"}));
    ASSERT_EQ(manager->pages.size(), 2u);
    EXPECT_EQ(manager->pages[0]->pageName, "One");
    // One entry per inner array, the heading row included.
    EXPECT_EQ(manager->pages[0]->columns.size(), 3u);

    // A copy: changing it leaves the dictionary alone.
    auto list = manager->GetListOnTheData("Count");
    list->push_back("changed");
    EXPECT_EQ(manager->GetListOnTheData("Count")->size(), 1u);

    // The next check compares the whole list of error lines, so earlier ones have to go.
    log.Clear();
    EXPECT_EQ(manager->GetListOnTheData("Missing"), std::nullopt);
    EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{"!!There is no collum with this name"}));

    // A new load empties the dictionary first.
    sheet.Page("One", LoopbackHttpServer::Ok(R"({"values": [["Fresh"], ["f"]]})"));
    PageNames({"One"});
    auto again = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(again));
    // Only "Fresh" is left; Name, Count and Other from the earlier load are gone.
    ASSERT_EQ(manager->sheetDataList.size(), 1u);
    EXPECT_EQ(manager->sheetDataList[0].key, "Fresh");
}

TEST_F(SheetConnectorTest, DictionaryColumnsStopAtTheFirstEmptyCell) {
    sheet.Page("P", LoopbackHttpServer::Ok(
                        R"({"values": [["Name", "", "Count"], ["a", "x", "1"], ["b", "y", ""], ["c"]]})"));
    PageNames({"P"});
    auto task = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(task));
    // The middle column has an empty heading and gets no entry, so its "x" and "y" are not
    // collected. Count still follows, so an empty heading does not end the scan.
    ASSERT_EQ(manager->sheetDataList.size(), 2u);
    EXPECT_EQ(manager->sheetDataList[0].key, "Name");
    EXPECT_EQ(manager->sheetDataList[0].values, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(manager->sheetDataList[1].key, "Count");
    // Reading down Count gives "1" and then an empty cell, where collecting stops. The last row
    // has no cell there at all.
    EXPECT_EQ(manager->sheetDataList[1].values, (std::vector<std::string>{"1"}));
    // Each collected cell is logged in its JSON form.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "\"b\""));
}

TEST_F(SheetConnectorTest, CellsComeFromThePageCachedFirst) {
    log.Clear();
    // With nothing loaded the result is an empty string plus an error line, unlike the nullopt
    // that a position outside a loaded page gives.
    EXPECT_EQ(manager->GetCellOnTheData(0, 0), std::string());
    EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{"!!There is no data"}));

    sheet.Page("First", LoopbackHttpServer::Ok(R"({"values": [["h0", "h1"], ["r0", "r1", "r2", 42]]})"));
    sheet.Page("Second", LoopbackHttpServer::Ok(R"({"values": [["s0"], ["t0", "t1", "t2", "t3"]]})"));
    PageNames({"First"});
    auto first = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(first));
    // The row comes first and counts from 0 with the heading row included: row 1, column 3 is the
    // number 42, returned as text.
    EXPECT_EQ(manager->GetCellOnTheData(1, 3), "42");
    EXPECT_EQ(manager->GetCellOnTheData(0, 1), "h1");
    // Row 0 has two cells, so column 2 lies past its end even though row 1 reaches further.
    EXPECT_EQ(manager->GetCellOnTheData(0, 2), std::nullopt);
    EXPECT_EQ(manager->GetCellOnTheData(5, 0), std::nullopt);
    // A negative index has to be turned down before it is used as a position.
    EXPECT_EQ(manager->GetCellOnTheData(-1, 0), std::nullopt);

    PageNames({"Second"});
    auto second = manager->LoadAllDatas();
    ASSERT_TRUE(Finish(second));
    // The raw root follows the newest load, while the cell lookup below does not, so the two can
    // describe different pages.
    EXPECT_EQ(manager->data["values"][1][3], "t3");
    EXPECT_EQ(manager->GetCellOnTheData(1, 3), "42") << "the first cached page is kept";
}

} // namespace
