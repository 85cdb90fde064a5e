#pragma once
// Random taps at random moments through the real game: on boxes, on the slot buyer, restarts from
// the settings and play-ons after a loss, whatever the board is doing at that moment.
#include <cstdint>
#include <string>

namespace autoplay {

struct MonkeyGame {
    int level = 0;
    uint64_t seed = 0;
    std::string end; // "won", "lost" or "not yet" (out of time)
    int taps = 0;
    int restarts = 0;
    int playOns = 0;
    int errorLines = 0;
    int stageEnds = 0;    // stage ends at which the leaves were counted
    int leavesAstray = 0; // stage ends at which some leaf was in neither a bucket nor a box
    double gameSeconds = 0;
};

MonkeyGame PlayMonkey(int level, uint64_t seed, double maxGameSeconds = 180);

} // namespace autoplay
