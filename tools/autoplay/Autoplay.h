#pragma once
// Plays one level through the real game to its end: at every rest it reads the live board, asks
// the search for taps that clear the stage, and taps the first one.
#include <cstdint>
#include <string>
#include <vector>

namespace autoplay {

struct Tap {
    int stage = 0;
    int line = 0;
    double at = 0; // unscaled seconds since the run started, when the tap was fed
};

struct LevelRun {
    int level = 0;
    bool won = false;
    int stage = 0;      // the stage being played when the run ended
    std::string reason; // why it failed
    std::vector<Tap> taps;
    double gameSeconds = 0;
    int frames = 0;
    int errorLines = 0;
};

// Plays level index `level` with the runtime seeded by `seed`; gives up after `maxGameSeconds`.
LevelRun PlayLevel(int level, uint64_t seed, double maxGameSeconds = 900);
// "level 3 stage 2: lost; taps: s0:1 s0:0 s1:2 ..."
std::string Describe(const LevelRun& run);
// The run's taps as a player script ("at SECONDS tap-box LINE" lines), which replays it exactly
// under the same level and seed.
std::string TapScript(const LevelRun& run);
// The number of shipped levels, and the index of the one whose stages hold the most boxes.
int ShippedLevelCount();
int LargestShippedLevel();

} // namespace autoplay
