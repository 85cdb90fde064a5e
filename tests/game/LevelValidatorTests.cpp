/*
 * Checks the level rules by taking one stage that passes, breaking it in one way per case and
 * looking for the expected text among the problems returned. ValidateLevels gets both the levels
 * and a set of limits, so a case may alter either. The helpers build the stage and wrap it as
 * level 1, and a separate test covers the bounds of the loop level.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Level Assets/LevelValidator.h"

namespace {

BucketObjectData Bucket(std::vector<int> colors) {
    return {std::move(colors), false, false};
}
// Filled by position: the couple mark comes second, right after the colours.
ContainerObjectData Box(std::vector<int> colors, bool couple = false) {
    return {std::move(colors), couple, false};
}

// Two colours over two bucket lines and three box lines; a couple stands in front of lines 1 and 2.
// Colour 1: boxes need 4 + 3 + 3, buckets hold 3 + 3 + 2 + 2; colour 2: 3 + 4 against 3 + 4.
LevelData::StageData GoodStage() {
    // A full box has six leaves, so one starting with {1, 1} needs 4 more.
    LevelData::StageData s;
    s.bottleLines = {{{Bucket({1, 1, 1, 2, 2, 2}), Bucket({1, 1, 1})}},
                     {{Bucket({2, 2, 2, 2, 1, 1}), Bucket({1, 1})}}};
    s.boxLines = {{{Box({1, 1}, true), Box({2, 2, 2})}}, {{Box({2, 2}), Box({1, 1, 1})}}, {{Box({1, 1, 1})}}};
    s.levelColors = {0, 1};
    return s;
}

std::vector<LevelData> OneLevel(LevelData::StageData stage) {
    LevelData level;
    level.stages.push_back(std::move(stage));
    return {level};
}

bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const auto& p : problems)
        if (p.find(part) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(LevelValidator, BrokenFixtures) {
    const LevelData::StageData base = GoodStage();
    // The untouched stage must pass, or a case could find its text for a reason other than its own
    // change.
    ASSERT_EQ(ValidateLevels(OneLevel(base)), std::vector<std::string>{});

    struct Case {
        const char* name;
        std::function<void(std::vector<LevelData>&, LevelLimits&)> breakIt;
        const char* problem;
    };
    // The explicit return type gives a reference; without it the lambda would return a copy and
    // the changes would be lost. The cases capture this lambda by reference, so it must outlive
    // them.
    auto stage = [](std::vector<LevelData>& l) -> LevelData::StageData& { return l[0].stages[0]; };
    const std::vector<Case> cases = {
        {"no levels", [](auto& l, auto&) { l.clear(); }, "there are no levels"},
        {"a level without stages", [](auto& l, auto&) { l.emplace_back(); }, "Level 2: no stages"},
        {"more stages than tables", [](auto& l, auto&) { l[0].stages.assign(4, l[0].stages[0]); },
         "Level 1: 4 stages, the scene has 3 tables"},
        {"more bucket lines than the table", [](auto&, auto& lim) { lim.maxBucketLines = 1; },
         "2 bucket lines, the table has 1"},
        {"more box lines than the table", [](auto&, auto& lim) { lim.maxBoxLines = 2; },
         "3 box lines, the table has 2"},
        {"no boxes",
         [&](auto& l, auto&) {
             // Buckets and colours go as well, so no bucket colour is left without a box.
             stage(l).boxLines.clear();
             stage(l).bottleLines.clear();
             stage(l).levelColors.clear();
         },
         "Level 1 stage 1: no boxes"},
        {"a bucket without leaves",
         [&](auto& l, auto&) { stage(l).bottleLines[1].Datas.push_back(Bucket({})); },
         "bucket line 2 bucket 3: no leaves"},
        {"a bucket of seven leaves",
         [&](auto& l, auto&) {
             // One leaf of colour 1 moves from bucket 2 to bucket 1, so the total stays 10 and
             // only the bucket's size breaks.
             auto& b = stage(l).bottleLines[0].Datas[0].Colors;
             b.push_back(1);
             stage(l).bottleLines[0].Datas[1].Colors.pop_back();
         },
         "bucket line 1 bucket 1: 7 leaves, at most 6"},
        {"a bucket colour no box has",
         [&](auto& l, auto&) { stage(l).bottleLines[0].Datas[0].Colors[0] = 3; },
         "colour 3 is not a box colour"},
        {"a box without colours", [&](auto& l, auto&) { stage(l).boxLines[2].Datas.push_back(Box({})); },
         "box line 3 box 2: 0 leaves, 1 to 5 allowed"},
        {"a box that starts full",
         [&](auto& l, auto&) {
             stage(l).boxLines[2].Datas.push_back(Box({1, 1, 1, 1, 1, 1}));
         },
         "box line 3 box 2: 6 leaves, 1 to 5 allowed"},
        {"a gap in the box colours",
         [&](auto& l, auto&) {
             // Colour 2 becomes 3 in boxes, buckets and levelColors alike, so the leaves still add
             // up and the gap at 2 is the break.
             for (auto& line : stage(l).boxLines)
                 for (auto& box : line.Datas)
                     for (int& c : box.Colors)
                         if (c == 2) c = 3;
             for (auto& line : stage(l).bottleLines)
                 for (auto& b : line.Datas)
                     for (int& c : b.Colors)
                         if (c == 2) c = 3;
             stage(l).levelColors = {0, 2};
         },
         "box colours 1-3 are not 1 to 2 without a gap"},
        {"more colours than the palette", [](auto&, auto& lim) { lim.paletteSize = 1; },
         "2 colours, the palette has 1"},
        {"nine colours",
         [&](auto& l, auto&) {
             auto& s = stage(l);
             // Colours 3 to 9 join 1 and 2. Each new box starts with 5 leaves and needs 1, which
             // its bucket brings.
             for (int c = 3; c <= 9; c++) {
                 s.boxLines[2].Datas.push_back(Box({c, c, c, c, c}));
                 s.bottleLines[0].Datas.push_back(Bucket({c}));
                 s.levelColors.push_back(c - 1);
             }
         },
         "9 colours, at most 8"},
        {"levelColors missing a colour", [&](auto& l, auto&) { stage(l).levelColors = {0}; },
         "levelColors [0]"},
        {"levelColors twice",
         [&](auto& l, auto&) {
             stage(l).levelColors = {0, 1, 1};
         },
         "levelColors [0, 1, 1]"},
        {"leaves that do not add up",
         [&](auto& l, auto&) { stage(l).bottleLines[0].Datas[0].Colors.pop_back(); },
         "colour 2: the buckets hold"},
        {"a couple in the last line", [&](auto& l, auto&) { stage(l).boxLines[2].Datas[0].isCouple = true; },
         "box line 3 box 1: a couple in the last box line has no partner line"},
        {"a couple without its partner",
         [&](auto& l, auto&) { stage(l).boxLines[1].Datas[1].isCouple = true; },
         "box line 2 box 2: the couple has no partner in box line 3"},
        {"a partner marked as a couple",
         [&](auto& l, auto&) { stage(l).boxLines[1].Datas[0].isCouple = true; },
         "box line 1 box 1: the couple's partner (box line 2 box 1) is marked as a couple too"},
        {"a couple behind the first five",
         [&](auto& l, auto&) {
             auto& s = stage(l);
             s.boxLines[0].Datas[0].isCouple = false;
             // The ten new boxes need 1 leaf each, and five buckets of 2 bring them. Both lines
             // then have 7 boxes, so the couple at index 5, box 6, does have a partner and fails
             // by its position alone.
             for (int i = 0; i < 5; i++) {
                 s.boxLines[0].Datas.push_back(Box({1, 1, 1, 1, 1}));
                 s.boxLines[1].Datas.push_back(Box({1, 1, 1, 1, 1}));
                 s.bottleLines[0].Datas.push_back(Bucket({1, 1}));
             }
             s.boxLines[0].Datas[5].isCouple = true;
         },
         "box line 1 box 6: a couple must stand within the first 5 boxes of its line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Levels and limits are made anew for each case, so no change reaches the next.
        auto levels = OneLevel(base);
        LevelLimits limits;
        c.breakIt(levels, limits);
        const auto problems = ValidateLevels(levels, limits);
        EXPECT_TRUE(Mentions(problems, c.problem)) << ::testing::PrintToString(problems);
    }
}

TEST(LevelValidator, LoopLevelMustNameALevel) {
    // The arguments are the loop level and the number of levels: 1 up to that number passes, so 40
    // of 40 is accepted and 41 is not. With no levels, even 1 is refused.
    EXPECT_TRUE(ValidateLoopLevel(1, 1).empty());
    EXPECT_TRUE(ValidateLoopLevel(40, 40).empty());
    EXPECT_FALSE(ValidateLoopLevel(0, 40).empty());
    EXPECT_FALSE(ValidateLoopLevel(41, 40).empty());
    EXPECT_FALSE(ValidateLoopLevel(1, 0).empty());
}
