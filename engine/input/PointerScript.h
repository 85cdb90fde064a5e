#pragma once
// Scripted pointer input for headless runs and tests. One event a line:
//   at SECONDS down|up|tap X Y
//   at SECONDS key NAME
// SECONDS is unscaled time since the run started; X and Y are screen pixels (origin bottom-left,
// y up). A tap is a down and an up at once (the up shows one frame after the down). A key is a
// key press by its name ("r", "space"), as the window's keyboard gives it. Blank lines
// and lines starting with '#' are skipped; any other line that does not fit is logged and skipped.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct PointerScriptEvent {
    enum class Kind { Down, Up, Tap, Key };
    double at = 0;
    Kind kind = Kind::Tap;
    Vector2 position{};
    int line = 0;      // 1-based line in the script text
    std::string key{}; // the key's name, for Kind::Key
    bool operator==(const PointerScriptEvent&) const = default;
};

// The events of a script text, ordered by time (lines of equal time keep their order).
// `source` names the script in log lines.
std::vector<PointerScriptEvent> ParsePointerScript(std::string_view text, std::string_view source = "script");

// Feeds a script's events into the pointer input as their time comes.
class PointerScriptPlayer {
public:
    explicit PointerScriptPlayer(std::vector<PointerScriptEvent> events);
    // Feeds every event due at `unscaledTime`; returns false once the script is played out.
    bool Feed(double unscaledTime);
    bool finished() const { return next_ >= events_.size(); }
    size_t fed() const { return next_; }

private:
    std::vector<PointerScriptEvent> events_;
    size_t next_ = 0;
};

// Plays a script in the current runtime from the next frame's input on. The returned player may be
// kept to watch progress; the input keeps it alive until it has played out.
std::shared_ptr<const PointerScriptPlayer> PlayPointerScript(std::vector<PointerScriptEvent> events);
// Reads and plays a script file; an unreadable file is logged and gives nullptr.
std::shared_ptr<const PointerScriptPlayer> PlayPointerScriptFile(const std::string& path);

} // namespace engine
