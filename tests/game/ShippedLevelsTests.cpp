/*
 * Loads the shipped items, levels and game settings and holds them to the content rules: the
 * general level check, tighter shape limits per stage, the levels where features first appear, and
 * the palette. The tests on good content share one parsed copy through Content(), so whichever
 * runs first pays for the load and none may change the result. Each of them asserts the loaded
 * flag before it indexes into the data. The last test stays off that copy: it fills its own params
 * from a missing asset root, then feeds single broken files to the page reader.
 */
#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Level Assets/LevelContent.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"

namespace {

struct Shipped {
    ItemParams items;
    LevelParams levels;
    GameParams game;
    bool loaded = false;
};

// The static initialiser runs once per process, so a failed load is remembered and not retried.
// The object is never deleted, which keeps the reference valid until exit.
const Shipped& Content() {
    static Shipped* shipped = [] {
        auto* s = new Shipped;
        s->loaded = LoadShippedContent(s->items, s->levels, s->game);
        return s;
    }();
    return *shipped;
}

// Counts distinct colours by the last entry of each box's Colors, which must therefore not be
// empty. Boxes ending in 1, 2 and 1 give 2; bucket colours play no part.
int BoxColorCount(const LevelData::StageData& stage) {
    std::set<int> colors;
    for (const auto& line : stage.boxLines)
        for (const auto& box : line.Datas)
            colors.insert(box.Colors.back());
    return static_cast<int>(colors.size());
}

} // namespace

TEST(ShippedLevels, LoadThroughTheSheetParserAndPassTheLevelCheck) {
    // Capturing starts before Content(), so if the load happens here its errors appear in the
    // failure message below.
    engine::CaptureLog log;
    const Shipped& c = Content();
    ASSERT_TRUE(c.loaded) << ::testing::PrintToString(log.Lines(engine::LogLevel::Error));
    EXPECT_GE(c.levels.levels.size(), 40u);
    LevelLimits limits;
    limits.paletteSize = static_cast<int>(c.items.colorData.size());
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // reported problems.
    EXPECT_EQ(ValidateLevels(c.levels.levels, limits), std::vector<std::string>{});
    EXPECT_GE(c.game.LoopLevel, 2);
    EXPECT_TRUE(ValidateLoopLevel(c.game.LoopLevel, c.levels.levels.size()).empty());
}

TEST(ShippedLevels, KeepTheStricterContentRules) {
    const Shipped& c = Content();
    ASSERT_TRUE(c.loaded);
    for (std::size_t l = 0; l < c.levels.levels.size(); l++)
        for (std::size_t s = 0; s < c.levels.levels[l].stages.size(); s++) {
            SCOPED_TRACE("level " + std::to_string(l + 1) + " stage " + std::to_string(s + 1));
            const auto& stage = c.levels.levels[l].stages[s];
            EXPECT_GE(stage.bottleLines.size(), 2u);
            EXPECT_LE(stage.bottleLines.size(), 4u);
            EXPECT_LE(stage.boxLines.size(), 5u);
            for (const auto& line : stage.bottleLines) {
                // Guards the Datas[0] below. Being fatal, it ends the whole test at the first
                // empty line, so later stages go unchecked in that run.
                ASSERT_FALSE(line.Datas.empty());
                EXPECT_FALSE(line.Datas[0].isSecret) << "a secret bucket in front";
            }
            for (const auto& line : stage.boxLines) {
                ASSERT_FALSE(line.Datas.empty());
                EXPECT_FALSE(line.Datas[0].isSecret) << "a secret box in front";
            }
        }
}

TEST(ShippedLevels, RampUpFromTheTutorial) {
    const Shipped& c = Content();
    ASSERT_TRUE(c.loaded);
    const auto& levels = c.levels.levels;

    // The tutorial: one stage, two colours, at least one bucket line and two box lines, and no
    // more boxes than the four usable connector slots, so no order of taps can lose it.
    ASSERT_EQ(levels[0].stages.size(), 1u);
    const auto& tutorial = levels[0].stages[0];
    EXPECT_EQ(BoxColorCount(tutorial), 2);
    EXPECT_GE(tutorial.bottleLines.size(), 1u);
    EXPECT_GE(tutorial.boxLines.size(), 2u);
    // Summed over all lines: two lines of two boxes reach the limit of 4, and a fifth box anywhere
    // fails.
    std::size_t boxes = 0;
    for (const auto& line : tutorial.boxLines) {
        boxes += line.Datas.size();
        for (const auto& box : line.Datas)
            EXPECT_FALSE(box.isSecret || box.isCouple);
    }
    EXPECT_LE(boxes, 4u);

    // Where each feature first appears (1-based level numbers).
    auto first = [&](auto has) {
        for (std::size_t l = 0; l < levels.size(); l++)
            for (const auto& stage : levels[l].stages)
                if (has(stage)) return static_cast<int>(l + 1);
        // Level numbers start at 1, so 0 means no level has the feature, and it fails the lower
        // bounds below.
        return 0;
    };
    const int secret = first([](const auto& s) {
        for (const auto& line : s.boxLines)
            for (const auto& b : line.Datas)
                if (b.isSecret) return true;
        for (const auto& line : s.bottleLines)
            for (const auto& b : line.Datas)
                if (b.isSecret) return true;
        return false;
    });
    const int couple = first([](const auto& s) {
        for (const auto& line : s.boxLines)
            for (const auto& b : line.Datas)
                if (b.isCouple) return true;
        return false;
    });
    // Each keeps the first level with exactly that many stages. Stage counts 1, 1, 2, 3, 2 would
    // give 3 and 4.
    int twoStages = 0, threeStages = 0;
    for (std::size_t l = 0; l < levels.size(); l++) {
        if (!twoStages && levels[l].stages.size() == 2) twoStages = static_cast<int>(l + 1);
        if (!threeStages && levels[l].stages.size() == 3) threeStages = static_cast<int>(l + 1);
    }
    EXPECT_GE(secret, 4);
    EXPECT_LE(secret, 7);
    EXPECT_GE(couple, 7);
    EXPECT_LE(couple, 10);
    EXPECT_GE(twoStages, 9);
    EXPECT_LE(twoStages, 12);
    EXPECT_GE(threeStages, 10);
    EXPECT_LE(threeStages, 15);

    // More colours later on.
    EXPECT_GT(BoxColorCount(levels.back().stages.back()), BoxColorCount(tutorial) + 2);
}

TEST(ShippedLevels, PaletteHasEightDistinctColours) {
    const Shipped& c = Content();
    ASSERT_TRUE(c.loaded);
    const auto& palette = c.items.colorData;
    ASSERT_EQ(palette.size(), 8u);
    // Equal leaf colours collapse into one entry, so a single duplicate leaves 7. Alpha is not
    // compared.
    std::set<std::tuple<float, float, float>> leaves;
    for (std::size_t i = 0; i < palette.size(); i++) {
        // Ids must run 1 to 8 in palette order, so the entry at index 0 has id 1.
        EXPECT_EQ(palette[i].id, static_cast<int>(i + 1));
        EXPECT_FALSE(palette[i].particle.empty());
        leaves.insert({palette[i].leaf.r, palette[i].leaf.g, palette[i].leaf.b});
        EXPECT_NE(palette[i].leaf, palette[i].pot);
    }
    EXPECT_EQ(leaves.size(), 8u);
    EXPECT_FALSE(c.items.bucketObjectTemplate.empty());
    EXPECT_FALSE(c.items.containerObjectTemplate.empty());
    EXPECT_FALSE(c.items.leafObjectTemplate.empty());
}

TEST(ShippedLevels, MissingOrBrokenFilesAreLoggedNotFatal) {
    // The root is process-wide, so it is put back after the block. The checks in between are
    // non-fatal; an ASSERT there could return early and leave later tests on the missing folder.
    const std::string root = engine::AssetRoot();
    engine::SetAssetRoot("/nonexistent-kelo-assets");
    {
        engine::CaptureLog log;
        ItemParams items;
        LevelParams levels;
        GameParams game;
        EXPECT_FALSE(LoadShippedContent(items, levels, game));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot read /nonexistent-kelo-assets/items.json"));
        EXPECT_TRUE(levels.levels.empty());
    }
    engine::SetAssetRoot(root);

    engine::CaptureLog log;
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/not-a-page.json";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Valid JSON without the expected key, so it is the missing array that gets reported, not
        // the syntax.
        std::fputs("{\"range\": \"A1:B2\"}", f);
        std::fclose(f);
    }
    EXPECT_FALSE(ReadPageFile(path, "LevelUp").has_value());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no \"values\" array"));
    {
        FILE* f = std::fopen(path.c_str(), "w");
        // Opening with "w" empties the file first. The array is closed but the object's final
        // brace is missing.
        std::fputs("{\"values\": [[\"Level-1-1\", \"\", \"2x1\"], [\"1\"], [], \"odd\"]", f);
        std::fclose(f);
    }
    EXPECT_FALSE(ReadPageFile(path, "LevelUp").has_value()); // cut short: not JSON
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is not JSON"));
    // What is no regular file is refused at once (a FIFO used to block the read).
    const std::string fifo = dir + "/fifo-page.json";
    // A pipe left by an interrupted run would make mkfifo fail, as it does not replace an existing
    // path.
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test here.
    EXPECT_FALSE(ReadPageFile(fifo, "LevelUp").has_value());
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Content: cannot read " + fifo + ": it is not a regular file"));
    std::remove(fifo.c_str());
}
