/*
 * Collects the problems of a level list as text and changes nothing in it. ValidateLevels walks
 * the levels and hands every stage to CheckStage, which first derives the stage's colours from its
 * boxes, then holds the palette list, the buckets and the couples against them, and last balances
 * leaves per colour. No check stops the run: problems pile up in one shared vector, so a single
 * pass reports them together. An empty vector means the levels pass.
 */
#include "Scripts/Level Assets/LevelValidator.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

// Sorted, without repeats: the few colours of a stage, without a tree node per colour.
std::vector<int> SortedUnique(std::vector<int> values) {
    // Sorting comes first because std::unique drops only neighbouring repeats: 2, 1, 2 becomes 1,
    // 2, 2 and then 1, 2.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// `level` and `stage` count from 1; the place text is made only when there is a problem.
void CheckStage(const LevelData::StageData& stage, std::size_t level, std::size_t stageNumber,
                const LevelLimits& limits, std::vector<std::string>& problems) {
    // Puts the level and stage in front of the text, so the checks below word only their own part.
    auto problem = [&](const std::string& text) {
        problems.push_back(fmt::format("Level {} stage {}: {}", level, stageNumber, text));
    };

    // The sizes are cast to int because the limits are signed; mixed with an unsigned size, a
    // negative limit would turn into a huge one.
    if (static_cast<int>(stage.bottleLines.size()) > limits.maxBucketLines)
        problem(fmt::format("{} bucket lines, the table has {}", stage.bottleLines.size(),
                            limits.maxBucketLines));
    if (static_cast<int>(stage.boxLines.size()) > limits.maxBoxLines)
        problem(fmt::format("{} box lines, the table has {}", stage.boxLines.size(), limits.maxBoxLines));

    // The box colours decide the stage's palette: ids 1..m without a gap.
    std::vector<int> boxColors;
    // Counted apart from the colours: a stage whose boxes have no leaves has boxes but no colours,
    // and must not be reported as having no boxes.
    std::size_t boxCount = 0;
    for (const auto& line : stage.boxLines)
        for (const auto& box : line.Datas) {
            boxCount++;
            boxColors.insert(boxColors.end(), box.Colors.begin(), box.Colors.end());
        }
    boxColors = SortedUnique(std::move(boxColors));
    if (boxCount == 0) problem("no boxes, so the stage can never end");
    const int m = static_cast<int>(boxColors.size());
    // In a sorted list without repeats, a first value of 1 and a last value equal to the count
    // leave no room for a gap. Colours 1, 2, 4 give m = 3 but end in 4, so they fail. The empty
    // test must come first, since an empty vector has no first or last element to read.
    const bool contiguous = boxColors.empty() || (*boxColors.begin() == 1 && *boxColors.rbegin() == m);
    if (!contiguous)
        problem(fmt::format("box colours {} are not 1 to {} without a gap", fmt::join(boxColors, "-"), m));
    if (m > kMaxStageColors) problem(fmt::format("{} colours, at most {}", m, kMaxStageColors));
    if (m > limits.paletteSize) problem(fmt::format("{} colours, the palette has {}", m, limits.paletteSize));

    // levelColors must list exactly the box colours (id - 1), each once.
    {
        std::vector<int> expected;
        expected.reserve(boxColors.size());
        for (int c : boxColors)
            expected.push_back(c - 1);
        const std::vector<int> listed = SortedUnique(stage.levelColors);
        // The size comparison catches repeats that SortedUnique would hide: with box colours 1 to
        // 3, the list 0, 1, 1, 2 shrinks from four entries to three and is reported although its
        // values match. The order of levelColors does not matter.
        if (listed.size() != stage.levelColors.size() || listed != expected)
            problem(fmt::format("levelColors [{}] do not list the box colours minus one once each",
                                fmt::join(stage.levelColors, ", ")));
    }

    // Per colour: bucket leaves, and leaves still missing from the boxes. Few colours: a flat list.
    std::vector<std::pair<int, long>> supply, demand;
    // Adds n to the colour's entry, or opens one when the colour is new, so a list holds a colour
    // at most once and get can stop at the first match.
    auto add = [](std::vector<std::pair<int, long>>& to, int color, long n) {
        for (auto& [c, count] : to)
            if (c == color) {
                count += n;
                return;
            }
        to.push_back({color, n});
    };
    auto get = [](const std::vector<std::pair<int, long>>& from, int color) {
        for (const auto& [c, count] : from)
            if (c == color) return count;
        // A colour missing from one list counts as 0, so leaves without boxes, or boxes without
        // leaves, show up as an imbalance.
        return 0L;
    };
    for (std::size_t k = 0; k < stage.bottleLines.size(); k++) {
        const auto& datas = stage.bottleLines[k].Datas;
        for (std::size_t j = 0; j < datas.size(); j++) {
            const auto& colors = datas[j].Colors;
            auto piece = [&] { return fmt::format("bucket line {} bucket {}", k + 1, j + 1); };
            if (colors.empty()) problem(piece() + ": no leaves");
            if (static_cast<int>(colors.size()) > kMaxLeaves)
                problem(fmt::format("{}: {} leaves, at most {}", piece(), colors.size(), kMaxLeaves));
            for (int c : colors) {
                if (c < 1 || c > m)
                    problem(fmt::format("{}: colour {} is not a box colour (1 to {})", piece(), c, m));
                // Colours outside the range are counted too and so also take part in the balance
                // at the end.
                add(supply, c, 1);
            }
        }
    }
    for (std::size_t k = 0; k < stage.boxLines.size(); k++) {
        const auto& datas = stage.boxLines[k].Datas;
        for (std::size_t j = 0; j < datas.size(); j++) {
            const auto& box = datas[j];
            auto piece = [&] { return fmt::format("box line {} box {}", k + 1, j + 1); };
            // This test guards back() below, which needs at least one entry. A box that passes
            // asks for leaves of its last colour up to a full box: colours 2, 2, 3 demand 6 - 3 =
            // 3 leaves of colour 3.
            if (box.Colors.empty() || static_cast<int>(box.Colors.size()) >= kMaxLeaves)
                problem(fmt::format("{}: {} leaves, 1 to {} allowed", piece(), box.Colors.size(),
                                    kMaxLeaves - 1));
            else
                add(demand, box.Colors.back(), kMaxLeaves - static_cast<long>(box.Colors.size()));
            for (int c : box.Colors)
                if (c < 1) problem(fmt::format("{}: colour {} is below 1", piece(), c));
            if (!box.isCouple) continue;
            // The last line must leave the loop body here, because the partner checks below read
            // line k + 1.
            if (k + 1 >= stage.boxLines.size()) {
                problem(piece() + ": a couple in the last box line has no partner line");
                continue;
            }
            // j counts from 0, so with five slots the places 0 to 4 pass and the sixth box is
            // reported.
            if (static_cast<int>(j) >= kLineSlots)
                problem(fmt::format("{}: a couple must stand within the first {} boxes of its line", piece(),
                                    kLineSlots));
            const auto& partnerLine = stage.boxLines[k + 1].Datas;
            if (j >= partnerLine.size())
                problem(fmt::format("{}: the couple has no partner in box line {}", piece(), k + 2));
            else if (partnerLine[j].isCouple)
                problem(fmt::format("{}: the couple's partner (box line {} box {}) is marked as a couple too",
                                    piece(), k + 2, j + 1));
        }
    }

    std::vector<int> colors;
    for (const auto& [c, n] : supply)
        colors.push_back(c);
    for (const auto& [c, n] : demand)
        colors.push_back(c);
    // The union of both lists, so a colour found on one side only is compared as well, and a
    // colour found on both sides is reported once.
    colors = SortedUnique(std::move(colors));
    for (int c : colors) {
        const long have = get(supply, c);
        const long need = get(demand, c);
        if (have != need)
            problem(fmt::format("colour {}: the buckets hold {} leaves, its boxes need {}", c, have, need));
    }
}

} // namespace

std::vector<std::string> ValidateLevels(const std::vector<LevelData>& levels, const LevelLimits& limits) {
    std::vector<std::string> problems;
    if (levels.empty()) problems.push_back("there are no levels");
    for (std::size_t l = 0; l < levels.size(); l++) {
        const auto& stages = levels[l].stages;
        const std::string level = fmt::format("Level {}", l + 1);
        if (stages.empty()) problems.push_back(level + ": no stages");
        if (static_cast<int>(stages.size()) > limits.maxStages)
            problems.push_back(fmt::format("{}: {} stages, the scene has {} tables", level, stages.size(),
                                           limits.maxStages));
        for (std::size_t s = 0; s < stages.size(); s++)
            CheckStage(stages[s], l + 1, s + 1, limits, problems);
    }
    return problems;
}

std::vector<std::string> ValidateLoopLevel(int loopLevel, std::size_t levelCount) {
    // The lower bound is tested first, since a negative loop level cast to size_t would become
    // huge. With no levels every loop level fails.
    if (loopLevel >= 1 && static_cast<std::size_t>(loopLevel) <= levelCount) return {};
    return {fmt::format("loop level {} is not a level (1 to {})", loopLevel, levelCount)};
}
