/*
 * Runs the sheet loader against a local HTTP server that serves the shipped page files, and checks
 * when a load may replace the level list. Each test starts from one small old level, starts a load
 * and steps the runtime until it ends. It then compares the levels, flattened to text by Describe,
 * with the shipped or the old ones. A failed load shows in the error log, not as a faulted task.
 * The served pages and the service address are shared by the cases of a test, so each case must
 * put them back.
 */
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "Assets/SheetConnector/SheetLoader.h"
#include "Scripts/Level Assets/LevelContent.h"
#include "engine/core/AssetPath.h"
#include "support/RuntimeFixture.h"
#include "support/SheetServiceFixture.h"

using namespace std::chrono_literals;
using engine::LogLevel;
using testing_support::SheetService;
using testsupport::LoopbackHttpServer;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text instead of an error.
std::string ShippedPage(const std::string& name) {
    std::ifstream in(engine::AssetPath("levels/" + name + ".json"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything a level list holds, as one text to compare.
std::string Describe(const std::vector<LevelData>& levels) {
    // The separators keep neighbouring lists apart, so colours 1,1 never read like 11. The stage
    // from OldLevels contains "b:1,1,1,1,1,1,;x:1,;|0,": a bucket, a box, then the level colours.
    // A new level field has to be written here too, or the comparisons will not notice it.
    std::ostringstream out;
    auto colors = [&](const std::vector<int>& c) {
        for (int v : c)
            out << v << ',';
    };
    for (const auto& level : levels) {
        out << "L[";
        for (const auto& stage : level.stages) {
            out << "S" << stage.stageIndex << "(";
            for (const auto& line : stage.bottleLines) {
                out << "b:";
                for (const auto& p : line.Datas) {
                    colors(p.Colors);
                    out << (p.isSecret ? "s" : "") << (p.isCouple ? "c" : "") << ';';
                }
            }
            for (const auto& line : stage.boxLines) {
                out << "x:";
                for (const auto& p : line.Datas) {
                    colors(p.Colors);
                    out << (p.isSecret ? "s" : "") << (p.isCouple ? "c" : "") << ';';
                }
            }
            out << "|";
            colors(stage.levelColors);
            out << ")";
        }
        out << "]";
    }
    return out.str();
}

// The levels before a load: one small level the sheet pages do not hold.
std::vector<LevelData> OldLevels() {
    LevelData level;
    level.stages.emplace_back();
    level.stages[0].bottleLines.resize(1);
    level.stages[0].bottleLines[0].Datas.push_back({{1, 1, 1, 1, 1, 1}, false, false});
    level.stages[0].boxLines.resize(1);
    level.stages[0].boxLines[0].Datas.push_back({{1}, false, false});
    level.stages[0].levelColors = {0};
    return {level};
}

class SheetLoadTest : public testing_support::RuntimeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(sheet.server.Listening());
        manager = Make("Sheets")->AddComponent<SheetConnectorManager>();
        manager->settingsData = std::make_shared<SheetConnectorData>();
        // The order counts: the bucket page comes first, and one test reads it as
        // manager->pages[0].
        manager->settingsData->pageNames = {"LevelUp", "LevelDown", "Game"};
        manager->useConstant = false;
        loader = Make("Loader")->AddComponent<SheetLoader>();
        loader->sheetConnectorManager = manager;
        loader->LevelParams = &levels;
        manager->loader = loader;
        levels.levels = OldLevels();
        // Taken before any load, as the text that a refused load must still produce.
        old = Describe(levels.levels);
        for (const char* page : {"LevelUp", "LevelDown", "Game"})
            sheet.Page(page, LoopbackHttpServer::Ok(ShippedPage(page)));
    }
    void TearDown() override { EXPECT_FALSE(SheetService::SecretsLogged(log)); }

    // The load moves on only as the runtime is stepped, so waiting without stepping would not end.
    // Callers assert on the result before they look at the task.
    bool Finish(const engine::Task<>& task) {
        return testing_support::StepUntil(*rt, [&] { return task.IsCompleted(); });
    }
    bool HasError(const std::string& part) const { return log.Contains(LogLevel::Error, part); }

    SheetService sheet;
    LevelParams levels;
    std::string old;
    SheetConnectorManager* manager = nullptr;
    SheetLoader* loader = nullptr;
};

TEST_F(SheetLoadTest, AGoodLoadReplacesTheLevels) {
    ItemParams items;
    LevelParams shipped;
    GameParams game;
    // The same files read straight from disk give the expected result, so the test needs no level
    // data of its own and follows changes to the content.
    ASSERT_TRUE(LoadShippedContent(items, shipped, game));

    auto task = loader->Load();
    ASSERT_TRUE(Finish(task));
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(levels.levels.size(), shipped.levels.size());
    EXPECT_EQ(Describe(levels.levels), Describe(shipped.levels));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SheetLoadTest, AFailedOrBrokenLoadKeepsTheLevels) {
    std::string badColour = ShippedPage("LevelUp");
    const auto at = badColour.find("\"1-1-1-2-2-2\"");
    ASSERT_NE(at, std::string::npos);
    badColour.replace(at, 13, "\"1-one-1-2-2\"");
    // Parses cleanly, but level 1's buckets no longer hold what its boxes need.
    std::string unbalanced = ShippedPage("LevelUp");
    // The last leaf turns from colour 2 to 1, so this bucket holds four 1s and two 2s instead of
    // three of each. The search needs no second check, as the same text was found in the same page
    // above.
    unbalanced.replace(unbalanced.find("\"1-1-1-2-2-2\""), 13, "\"1-1-1-2-2-1\"");

    struct Case {
        const char* name;
        const char* page;
        LoopbackHttpServer::Response response;
        const char* logged;
        // When set, the service address points to a closed port, so the case's page and response
        // are never asked for.
        bool refused = false;
    };
    const std::vector<Case> cases = {
        {"HTTP 500 for the bucket page", "LevelUp", LoopbackHttpServer::Status(500),
         "KELO: Sheet Load : Protocol Error"},
        {"box page not JSON", "LevelDown", LoopbackHttpServer::Ok("{\"values\": [[\"Level-1-1\""),
         "KELO: Sheet Load : The answer is not JSON"},
        {"bucket page without values", "LevelUp", LoopbackHttpServer::Ok(R"({"range": "LevelUp!A1:Z999"})"),
         "KELO: Sheet Load : The answer has no \"values\""},
        {"every page refused", "LevelUp", {}, "KELO: Sheet Load : Connection Error", true},
        {"bad colour", "LevelUp", LoopbackHttpServer::Ok(badColour),
         "Error at Up Bottle Color ---> Col: 2 Row: 1"},
        {"leaves do not add up", "LevelUp", LoopbackHttpServer::Ok(unbalanced),
         "Level check: Level 1 stage 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by an earlier case could satisfy HasError, above all the
        // closing line that all the cases share.
        log.Clear();
        sheet.Page(c.page, c.response);
        if (c.refused)
            sheet.env.Set("KELO_SHEET_SERVICE",
                          "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()));

        auto task = loader->Load();
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.IsFaulted());
        EXPECT_TRUE(HasError(c.logged));
        EXPECT_TRUE(HasError("the levels stay as they were"));
        EXPECT_EQ(Describe(levels.levels), old);

        // Puts back the good page and the server's address, so that the next case fails through
        // its own fault alone.
        sheet.Page(c.page, LoopbackHttpServer::Ok(ShippedPage(c.page)));
        sheet.env.Set("KELO_SHEET_SERVICE", sheet.server.Url(""));
    }
}

TEST_F(SheetLoadTest, WithTheSwitchOnTheLevelsAreLeftAlone) {
    // The switch stops only the writing of levels. The pages are still fetched and parsed into the
    // manager, as the checks below show.
    manager->useConstant = true;
    auto task = loader->Load();
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(Describe(levels.levels), old);
    ASSERT_EQ(manager->pages.size(), 3u);
    EXPECT_FALSE(manager->pages[0]->columns.empty());
    // The bucket page's first row is a header row: "Level-1-1" heads a dictionary entry.
    EXPECT_TRUE(manager->GetListOnTheData("Level-1-1").has_value());
}

TEST_F(SheetLoadTest, FastLoadStartsTheScenesLoader) {
    levels.FastLoad();
    // FastLoad hands back no task, so the test watches the manager's flag. It must be up before
    // the first step, or the wait below would end at once with nothing loaded.
    EXPECT_TRUE(manager->IsLoading());
    ASSERT_TRUE(testing_support::StepUntil(*rt, [&] { return !manager->IsLoading(); }));
    EXPECT_NE(Describe(levels.levels), old);
    EXPECT_GE(levels.levels.size(), 40u);

    // Without an active loader it only says so.
    loader->gameObject().SetActive(false);
    log.Clear();
    levels.FastLoad();
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_TRUE(HasError("There is no active SheetLoader in the scene"));
}

} // namespace
