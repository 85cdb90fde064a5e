/*
 * Plays a level by itself: it waits for the board to rest, reads it into a model, asks the solver
 * for taps and feeds them to the game one at a time. The finished run can be described in a line
 * or written as a tap script that replays it. Separate helpers load the shipped levels once and
 * report their count and the one with the most boxes.
 */
#include "Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "GameDriver.h"
#include "GameProbe.h"
#include "Scripts/Level Assets/LevelContent.h"

namespace autoplay {

// `level` is 0-based. The time limit is game time at 60 frames a second, so 10 seconds allow 600
// frames.
LevelRun PlayLevel(int level, uint64_t seed, double maxGameSeconds) {
    LevelRun run;
    run.level = level;
    GameDriver game(level, seed);
    const int maxFrames = static_cast<int>(maxGameSeconds * 60);
    // Each exit goes through here, so the outcome is read from the game at that moment. A given
    // reason is kept; an empty one is filled in unless the level was won.
    auto finish = [&](std::string reason) {
        run.won = game.LevelEnd() == "won";
        if (!run.won && reason.empty()) reason = game.LevelEnd() == "lost" ? "lost" : "did not end";
        run.reason = std::move(reason);
        run.gameSeconds = game.gameTime();
        run.frames = game.runtime().time().frameCount;
        run.errorLines = game.ErrorLines();
        return run;
    };
    std::vector<int> plan;
    std::optional<Board> expected;
    while (game.runtime().time().frameCount < maxFrames) {
        // Only the frames left in the budget may be spent waiting. A false return can also mean
        // that the level has ended, so that is checked first.
        if (!game.WaitForRest(maxFrames - game.runtime().time().frameCount)) {
            if (game.LevelEnd() != "not yet") return finish("");
            return finish("the board never came to rest");
        }
        run.stage = game.BoundStage();
        const Board board = game.ReadBoard();
        // The plan is kept while the board comes to rest as the model said it would.
        if (plan.empty() || !expected || expected->Key() != board.Key()) {
            std::optional<std::vector<int>> found = Solve(board);
            plan = found ? *found : std::vector<int>{};
            if (plan.empty()) {
                // Without a solution the first possible tap is played as a plan of one, so the
                // solver is asked again on the next board.
                const std::vector<int> taps = board.Taps();
                if (taps.empty()) return finish("no tap is possible");
                plan = {taps.front()};
            }
        }
        // Applies the tap to a copy of the model. On the next round its key is compared with the
        // real board's, and a difference discards the remaining plan.
        expected = board;
        expected->Tap(plan.front());
        const int line = plan.front();
        plan.erase(plan.begin());
        if (std::getenv("KELO_AUTOPLAY_TRACE"))
            std::fprintf(stderr, "t=%.2f stage %d tap %d (%zu more planned)\n%s", game.gameTime(), run.stage,
                         line, plan.size(), scenes::GameStateText().c_str());
        // Recorded before the tap is tried, so a refused tap is still listed as the last one.
        run.taps.push_back({run.stage, line, game.runtime().time().unscaledTime});
        if (!game.TapBox(line)) return finish("the tap on line " + std::to_string(line) + " was not taken");
    }
    return finish("out of time");
}

std::string Describe(const LevelRun& run) {
    std::string text = "level " + std::to_string(run.level + 1) + " (index " + std::to_string(run.level) +
                       ") stage " + std::to_string(run.stage + 1) + ": " + (run.won ? "won" : run.reason) +
                       "; taps:";
    for (const Tap& t : run.taps)
        text += " s" + std::to_string(t.stage + 1) + ":" + std::to_string(t.line);
    return text;
}

std::string TapScript(const LevelRun& run) {
    std::string text = "# level index " + std::to_string(run.level) + " played by kelo-autoplay\n";
    char line[64];
    for (const Tap& t : run.taps) {
        // Half a frame later: the tap was fed after that frame, so it shows in the next one.
        std::snprintf(line, sizeof line, "at %.4f tap-box %d\n", t.at + 0.5 / 60, t.line);
        text += line;
    }
    return text;
}

namespace {

const LevelParams& ShippedLevels() {
    struct Content {
        ItemParams items;
        LevelParams levels;
        GameParams game;
        Content() {
            // A failed load leaves an empty list, so the count becomes 0.
            if (!LoadShippedContent(items, levels, game)) levels.levels.clear();
        }
    };
    // Loaded on first use and kept until the program ends, so the returned reference stays valid.
    static const Content content;
    return content.levels;
}

} // namespace

int ShippedLevelCount() {
    return static_cast<int>(ShippedLevels().levels.size());
}

// Sums the boxes over all lines of all stages. Ties go to the lowest index: counts of 12, 30 and
// 30 give 1. An empty list gives 0, which is then not a valid index.
int LargestShippedLevel() {
    const auto& levels = ShippedLevels().levels;
    auto boxes = [](const LevelData& level) {
        size_t n = 0;
        for (const auto& stage : level.stages)
            for (const auto& line : stage.boxLines)
                n += line.Datas.size();
        return n;
    };
    const auto most =
        std::max_element(levels.begin(), levels.end(),
                         [&](const LevelData& a, const LevelData& b) { return boxes(a) < boxes(b); });
    return most == levels.end() ? 0 : static_cast<int>(most - levels.begin());
}

} // namespace autoplay
