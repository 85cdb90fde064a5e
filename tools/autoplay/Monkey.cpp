#include "Monkey.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include "GameDriver.h"
#include "GameProbe.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"

namespace autoplay {

MonkeyGame PlayMonkey(int level, uint64_t seed, double maxGameSeconds) {
    MonkeyGame result;
    result.level = level;
    result.seed = seed;
    GameDriver game(level, seed);
    std::mt19937_64 rng(seed * 0x9e3779b97f4a7c15ULL + 1);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pause = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };

    double nextAction = pause(0.5, 1.5);
    double playOnAt = -1;
    bool wasPlaying = false;
    const bool trace = std::getenv("KELO_MONKEY_TRACE") != nullptr;
    auto note = [&](const char* what) {
        if (trace) std::fprintf(stderr, "t=%.3f %s (stage %d)\n", game.gameTime(), what, game.BoundStage());
    };
    while (game.gameTime() < maxGameSeconds) {
        // Coins enough for the paid play-on and the fifth slot (the panel picks its control by the
        // coins at the loss).
        if (SaveController::Money() < 200) SaveController::SetMoney(500);
        game.Step();
        const double now = game.gameTime();
        const bool playing = LevelManager::IsPlaying();
        TaskManager* rules = game.runtime().FindObjectOfType<TaskManager>(false);
        // A stage end (won, lost, or a restart's stop) with the board at rest: count the leaves.
        if (wasPlaying != playing) note(playing ? "playing" : "stopped");
        if (wasPlaying && !playing && rules && rules->CanEnd()) {
            result.stageEnds++;
            if (scenes::CountLeaves().loose > 0) result.leavesAstray++;
        }
        wasPlaying = playing;

        const std::string end = scenes::LevelEnd();
        if (playOnAt >= 0 && playing) { // the play-on was taken: play resumed on the lost board
            playOnAt = -1;
            result.playOns++;
        }
        if (!playing && end == "won") break;
        if (!playing && end == "lost") {
            // The lose panel shows a second after the loss; its play-on resumes a second after the
            // tap. Or the game ends here.
            if (playOnAt < 0) {
                if (result.playOns >= 2 || !chance(0.5)) {
                    note("lost: the game ends");
                    break;
                }
                note("lost: play on");
                playOnAt = now + pause(1.2, 2.0);
            } else if (now >= playOnAt) {
                playOnAt = now + 3.0; // once more if the tap missed
                note("play-on");
                scenes::TapObject("Play On");
            }
        }
        if (now < nextAction) continue;
        nextAction = now + pause(0.02, 0.6);
        if (chance(0.006)) {
            if (LevelManager* lm = game.runtime().FindObjectOfType<LevelManager>(false)) {
                result.restarts++;
                note(LevelManager::IsPlaying() ? "restart" : "restart (not playing)");
                lm->Restart().Forget();
            }
        } else if (chance(0.03)) {
            note("tap-buyer");
            scenes::TapBuyer();
        } else {
            result.taps++;
            scenes::TapFrontBox(std::uniform_int_distribution<int>(0, 4)(rng));
        }
    }
    result.end = scenes::LevelEnd();
    result.errorLines = game.ErrorLines();
    result.gameSeconds = game.gameTime();
    return result;
}

} // namespace autoplay
