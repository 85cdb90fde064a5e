#pragma once
// The player's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace player {

struct PlayerOptions {
    bool headless = false;
    int frames = -1;             // frames to run before exiting; -1 runs until closed or quit
    double fixedDt = 1.0 / 60.0; // seconds a frame lasts on the manual clock
    bool fixedDtGiven = false;   // a window run steps the manual clock too when it is given
    int width = 540;
    int height = 960;
    std::string dataDir; // empty: the default store file in the user's data folder
    std::string script;
    std::string screenshot;
    std::string events;
    std::string log;
    std::string assets;
    int scene = 0;  // the build index to start from (the boot scene unless a tool asks for another)
    int level = -1; // the stored level index to start from; -1 keeps the stored one
    std::optional<uint64_t> seed; // the runtime's random seed; none draws a fresh one
    std::string state;            // where the game's state goes as JSON at the end of the run
    bool dev = false;             // developer mode on for this run (debug widget, menu, console)
    bool help = false;
};

// Parses the arguments after the program name. False, with `error` set, on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, PlayerOptions& out, std::string& error);
// One line naming every option.
std::string Usage(const std::string& program);

} // namespace player
