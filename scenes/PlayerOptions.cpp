/*
 * Turns the words after the program name into a PlayerOptions in one pass that stops at the first
 * bad word. ParseOptions splits a word into name and value, checks the name, takes a missing value
 * from the next word and converts it in the branch for that name. Results gather in a local copy
 * that is handed over at the end, so a failed parse sets the error text and leaves the caller's
 * options as they were.
 */
#include "PlayerOptions.h"

#include "engine/core/Runtime.h"
#include "engine/core/Text.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace player {
namespace {

// Largest width or height ParseSize accepts, itself included. The --size error prints it too, so
// message and check stay in step.
constexpr int kMaxSide = 16384;
// The shortest frame time the clocks can hold: one step stays visible on a float frame time and on
// the double game time over any run. The longest is the one the real clock never exceeds, so a
// headless run cannot step a frame no real frame has.
constexpr double kMinFixedDt = 1e-4;
// Read from a default TimeState, so a change to the engine's limit carries over to the check and
// its error text.
constexpr double kMaxFixedDt = engine::TimeState{}.maximumDeltaTime;

using engine::text::ParseNumber;

// Splits at the first 'x': "540x960" gives 540 and 960, while "5x5x5" leaves "5x5" as the height,
// which the digit check refuses. The outputs are written only after every check has passed.
bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const std::string_view ws = text.substr(0, x), hs = text.substr(x + 1);
    // Digits only, so "+5x5" and "-1x5" are refused.
    for (std::string_view part : {ws, hs})
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // Digits alone do not prove that a value fits an int, so the result of the conversion counts
    // as well.
    if (!ParseNumber(ws, w) || !ParseNumber(hs, h)) return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    width = w;
    height = h;
    return true;
}

} // namespace

std::string Usage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--frames N] [--fixed-dt SECONDS] [--size WxH] [--data-dir DIR] [--script FILE]"
           " [--screenshot FILE] [--events FILE] [--log FILE] [--assets DIR] [--scene INDEX] [--level N]"
           " [--seed N] [--state FILE] [--dev]";
}

bool ParseOptions(const std::vector<std::string>& args, PlayerOptions& out, std::string& error) {
    // A repeated option overwrites its earlier value here, so the last one wins.
    PlayerOptions o;
    for (size_t i = 0; i < args.size(); i++) {
        std::string_view arg = args[i];
        std::string name(arg), value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            // Only the first '=' splits, so "--data-dir=a=b" gives the value "a=b". Words without
            // the leading "--" are not split: "-h=1" stays whole and is refused as unknown.
            if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = std::string(arg.substr(0, eq));
                value = std::string(arg.substr(eq + 1));
                inlineValue = true;
            }
        }
        // Flags are settled before any value is looked for, so the word after one is read as an
        // option of its own. Help does not end the parse; a bad word after it still fails.
        if (name == "--headless" || name == "--help" || name == "-h" || name == "--dev") {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            (name == "--headless" ? o.headless : name == "--dev" ? o.dev : o.help) = true;
            continue;
        }
        // Checked before the value is fetched, so a misspelt last option is reported as unknown
        // and not as lacking a value. A new option that takes a value needs an entry here and a
        // branch below.
        const bool known = name == "--frames" || name == "--fixed-dt" || name == "--size" ||
                           name == "--data-dir" || name == "--script" || name == "--screenshot" ||
                           name == "--events" || name == "--log" || name == "--assets" || name == "--scene" ||
                           name == "--level" || name == "--seed" || name == "--state";
        if (!known) {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next word is the value whatever it looks like: "--frames -1" reaches the check
            // for frames. The increment keeps the loop from reading that word again as an option.
            value = args[++i];
        }
        // Catches "--log=" as well as an empty word given as the value.
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--frames") {
            // Digits only, so the default of -1, which means no limit, cannot be typed; 0 can.
            if (value.find_first_not_of("0123456789") != std::string::npos ||
                !ParseNumber(std::string_view(value), o.frames)) {
                error = "--frames wants a whole number of frames, not " + value;
                return false;
            }
        } else if (name == "--fixed-dt") {
            double dt = 0;
            // The range test is written in the positive and then negated so that a NaN, which
            // fails every comparison, is refused too.
            if (!ParseNumber(std::string_view(value), dt) || !(dt >= kMinFixedDt && dt <= kMaxFixedDt)) {
                char range[64];
                std::snprintf(range, sizeof range, "from %g to %.4g (the longest frame time)", kMinFixedDt,
                              kMaxFixedDt);
                error = "--fixed-dt wants a number of seconds " + std::string(range) + ", not " + value;
                return false;
            }
            o.fixedDt = dt;
            // fixedDt alone cannot show that a value was given when it equals the default.
            o.fixedDtGiven = true;
        } else if (name == "--size") {
            if (!ParseSize(value, o.width, o.height)) {
                error = "--size wants WIDTHxHEIGHT in pixels (1 to " + std::to_string(kMaxSide) + "), not " +
                        value;
                return false;
            }
        } else if (name == "--data-dir") {
            o.dataDir = value;
        } else if (name == "--script") {
            o.script = value;
        } else if (name == "--screenshot") {
            o.screenshot = value;
        } else if (name == "--events") {
            o.events = value;
        } else if (name == "--log") {
            o.log = value;
        } else if (name == "--scene") {
            if (value.find_first_not_of("0123456789") != std::string::npos ||
                !ParseNumber(std::string_view(value), o.scene)) {
                error = "--scene wants a build index, not " + value;
                return false;
            }
        } else if (name == "--level") {
            if (value.find_first_not_of("0123456789") != std::string::npos ||
                !ParseNumber(std::string_view(value), o.level)) {
                error = "--level wants a level index (0 for the first level), not " + value;
                return false;
            }
        } else if (name == "--seed") {
            uint64_t seed = 0;
            if (value.find_first_not_of("0123456789") != std::string::npos ||
                !ParseNumber(std::string_view(value), seed)) {
                error = "--seed wants a whole number, not " + value;
                return false;
            }
            o.seed = seed;
        } else if (name == "--state") {
            o.state = value;
        } else {
            // Only --assets is left here. A name added to the known list without its own branch
            // would end up in this field.
            o.assets = value;
        }
    }
    out = std::move(o);
    return true;
}

} // namespace player
