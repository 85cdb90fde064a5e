// The monkey run: random taps at random moments over many games of shipped levels, each game in a
// child process so a crash is counted, not fatal:
//   kelo-monkey [--games N] [--seed S] [--seconds T]   (T: game seconds at most per game, 180)
//   kelo-monkey --replay LEVEL GAMESEED    (one game in this process, its log on the terminal)
// Exits 1 on any crash, error line or leaf astray.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Autoplay.h"
#include "Monkey.h"
#include "engine/core/Log.h"

namespace {

// Each game adds to `games` and to exactly one of won, lost, unfinished or crashes. A crashed game
// adds nothing else, as its numbers never arrived. `astray` counts stage ends, not leaves.
struct Totals {
    int games = 0, won = 0, lost = 0, unfinished = 0, crashes = 0, errorLines = 0, stageEnds = 0, astray = 0;
    int taps = 0, restarts = 0, playOns = 0;
};

// The child's report: one line of numbers through a pipe.
void Report(int fd, const autoplay::MonkeyGame& g) {
    // The parent decodes the same numbers: 0 won, 1 lost, 2 out of time.
    const int end = g.end == "won" ? 0 : g.end == "lost" ? 1 : 2;
    // The order must match the sscanf in main. "1 0 3 0 120 1 2" is a lost game with no error
    // lines, 3 stage ends, none with leaves astray, 120 taps, 1 restart and 2 play-ons.
    const std::string line = std::to_string(end) + " " + std::to_string(g.errorLines) + " " +
                             std::to_string(g.stageEnds) + " " + std::to_string(g.leavesAstray) + " " +
                             std::to_string(g.taps) + " " + std::to_string(g.restarts) + " " +
                             std::to_string(g.playOns) + "\n";
    // The result is ignored because the parent checks the report itself: if nothing arrives, it
    // cannot read seven numbers and counts a crash.
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
}

} // namespace

int main(int argc, char** argv) {
    int games = 1000;
    uint64_t seed = 1;
    double seconds = 180;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--games" && i + 1 < argc)
            games = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--replay" && i + 2 < argc) {
            // The replay starts as soon as this option is reached, so a --seconds value takes
            // effect only when it stands before it.
            const int level = std::atoi(argv[i + 1]);
            const autoplay::MonkeyGame g =
                autoplay::PlayMonkey(level, std::strtoull(argv[i + 2], nullptr, 10), seconds);
            std::printf(
                "level index %d: %s, %d taps, %d restarts, %d play-ons, %d error lines, %d stage ends, %d "
                "with leaves astray\n",
                level, g.end.c_str(), g.taps, g.restarts, g.playOns, g.errorLines, g.stageEnds,
                g.leavesAstray);
            return g.errorLines == 0 && g.leavesAstray == 0 ? 0 : 1;
        } else {
            std::fprintf(stderr, "usage: %s [--games N] [--seed S] [--seconds T] | --replay LEVEL GAMESEED\n",
                         argv[0]);
            return 2;
        }
    }
    const int levelCount = autoplay::ShippedLevelCount();
    // The level draw below runs from 0 to levelCount - 1 and needs at least one level.
    if (levelCount == 0) {
        std::fprintf(stderr, "no shipped levels\n");
        return 1;
    }
    // Only the parent draws from this generator, a level and then a game seed for each game. With
    // the same seed and level count, a larger --games therefore extends the same series.
    std::mt19937_64 pick(seed);
    Totals t;
    for (int g = 0; g < games; g++) {
        const int level = std::uniform_int_distribution<int>(0, levelCount - 1)(pick);
        const uint64_t gameSeed = pick();
        int fds[2];
        if (pipe(fds) != 0) return 1;
        // fork copies the stdio buffer, so pending output is written out first and cannot appear a
        // second time from the child.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            engine::Log::SetTerminalEnabled(false);
            Report(fds[1], autoplay::PlayMonkey(level, gameSeed, seconds));
            close(fds[1]);
            // Leaves without running the exit handlers and static destructors that the child
            // inherited from the parent.
            _exit(0);
        }
        // The parent must give up its own write end, otherwise the read loop would never see end
        // of file after the child is done.
        close(fds[1]);
        std::string line;
        char buf[256];
        // Reads until the write end closes, which also happens when the child dies, so a crash
        // ends the loop with whatever was sent. Reading comes before waitpid so that the child
        // cannot get stuck on a full pipe.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            line.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        t.games++;
        int end = 0, errors = 0, ends = 0, astray = 0, taps = 0, restarts = 0, playOns = 0;
        // A game counts only if the child exited normally with 0 and its line holds all seven
        // numbers. Death by a signal fails the first test.
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        std::sscanf(line.c_str(), "%d %d %d %d %d %d %d", &end, &errors, &ends, &astray,
                                    &taps, &restarts, &playOns) == 7;
        if (!ok) {
            t.crashes++;
            // The printed level index and seed are the two arguments that --replay takes.
            std::printf("crash: level index %d, seed %llu\n", level,
                        static_cast<unsigned long long>(gameSeed));
            continue;
        }
        (end == 0 ? t.won : end == 1 ? t.lost : t.unfinished)++;
        t.errorLines += errors;
        t.stageEnds += ends;
        t.astray += astray;
        t.taps += taps;
        t.restarts += restarts;
        t.playOns += playOns;
        if (errors > 0 || astray > 0)
            std::printf("level index %d, seed %llu: %d error lines, %d stage ends with leaves astray\n",
                        level, static_cast<unsigned long long>(gameSeed), errors, astray);
    }
    std::printf("%d games: %d won, %d lost, %d unfinished; %d crashes, %d error lines; %d taps, %d restarts, "
                "%d play-ons; %d stage ends counted, %d with leaves astray\n",
                t.games, t.won, t.lost, t.unfinished, t.crashes, t.errorLines, t.taps, t.restarts, t.playOns,
                t.stageEnds, t.astray);
    // Lost and unfinished games do not fail the run, since random taps are not expected to win.
    return t.crashes == 0 && t.errorLines == 0 && t.astray == 0 ? 0 : 1;
}
