#include "Autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "GameDriver.h"
#include "GameProbe.h"
#include "Scripts/Level Assets/LevelContent.h"

namespace autoplay {

LevelRun PlayLevel(int level, uint64_t seed, double maxGameSeconds) {
    LevelRun run;
    run.level = level;
    GameDriver game(level, seed);
    const int maxFrames = static_cast<int>(maxGameSeconds * 60);
    auto finish = [&](std::string reason) {
        run.won = game.LevelEnd() == "won";
        if (!run.won && reason.empty()) reason = game.LevelEnd() == "lost" ? "lost" : "did not end";
        run.reason = std::move(reason);
        run.gameSeconds = game.gameTime();
        run.frames = game.runtime().time().frameCount;
        run.errorLines = game.ErrorLines();
        return run;
    };
    while (game.runtime().time().frameCount < maxFrames) {
        if (!game.WaitForRest(maxFrames - game.runtime().time().frameCount)) {
            if (game.LevelEnd() != "not yet") return finish("");
            return finish("the board never came to rest");
        }
        run.stage = game.BoundStage();
        const Board board = game.ReadBoard();
        std::optional<std::vector<int>> plan = Solve(board);
        std::vector<int> taps = board.Taps();
        if (!plan || plan->empty()) {
            if (taps.empty()) return finish("no tap is possible");
            plan = std::vector<int>{taps.front()};
        }
        const int line = plan->front();
        if (std::getenv("KELO_AUTOPLAY_TRACE"))
            std::fprintf(stderr, "t=%.2f stage %d tap %d (plan of %zu)\n%s", game.gameTime(), run.stage, line,
                         plan->size(), scenes::GameStateText().c_str());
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

int ShippedLevelCount() {
    ItemParams items;
    LevelParams levels;
    GameParams game;
    if (!LoadShippedContent(items, levels, game)) return 0;
    return static_cast<int>(levels.levels.size());
}

} // namespace autoplay
