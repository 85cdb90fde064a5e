// Plays shipped levels to a win through the real game, headless:
//   kelo-autoplay [--level N | --all] [--seed S] [--write-script FILE]
// Prints one line per level; exits 1 when a level was not won (the line names its stage and taps).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Autoplay.h"

int main(int argc, char** argv) {
    std::vector<int> levels;
    uint64_t seed = 1;
    std::string scriptOut;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--all") {
            for (int l = 0; l < autoplay::ShippedLevelCount(); l++)
                levels.push_back(l);
        } else if (arg == "--level" && i + 1 < argc) {
            levels.push_back(std::atoi(argv[++i]));
        } else if (arg == "--write-script" && i + 1 < argc) {
            scriptOut = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--level N | --all] [--seed S] [--write-script FILE]\n", argv[0]);
            return 2;
        }
    }
    if (levels.empty()) levels.push_back(0);
    int failed = 0;
    for (int level : levels) {
        const autoplay::LevelRun run = autoplay::PlayLevel(level, seed);
        std::printf("%s (%.1f s of game time, %d error lines)\n", autoplay::Describe(run).c_str(),
                    run.gameSeconds, run.errorLines);
        if (!run.won) failed++;
        if (!scriptOut.empty()) std::ofstream(scriptOut) << autoplay::TapScript(run);
    }
    std::printf("%zu levels, %d not won\n", levels.size(), failed);
    return failed == 0 ? 0 : 1;
}
