#pragma once
// Reading the running game from outside, for the run-and-check tools: the game's state as JSON,
// a census of the leaves, the screen points of board pieces, and the script commands that tap
// them. Nothing here changes the game; the taps go through the pointer like a player's.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace scenes {

// The --state document (see the README's player options).
nlohmann::ordered_json GameState();
// GameState() as text, two-space indented, ending in a newline.
std::string GameStateText();
// False (logged) when the file cannot be written.
bool WriteGameState(const std::string& path);

// How the level being played ended, from the analytics record of this run: "won", "lost", or
// "not yet" when no game-finished event follows the last game-started one.
std::string LevelEnd();

// Where the leaves of the bound stage are: in bucket lists, in box lists, or in neither (a leaf in
// flight, or one lost on the way; at rest there should be none).
struct LeafCensus {
    int inBuckets = 0;
    int inBoxes = 0;
    int loose = 0;
};
LeafCensus CountLeaves();

// Screen pixels (origin bottom-left, y up) of the front box of box line `line`, or of the
// fifth-slot buyer (while it is for sale), of the stage being played, through the main camera now;
// none when there is no such piece.
std::optional<engine::Vector2> FrontBoxScreenPoint(int line);
std::optional<engine::Vector2> BuyerScreenPoint();
// Screen pixels of the centre of the active scene object or canvas element named `name` (the first
// one found): a canvas element's rectangle centre, else its position through the main camera.
std::optional<engine::Vector2> ObjectScreenPoint(std::string_view name);

// Script commands that name board pieces rather than pixels:
//   at SECONDS tap-box LINE
//   at SECONDS tap-buyer
//   at SECONDS tap-object NAME          (the rest of the line is the name)
struct GameScriptCommand {
    enum class Kind { TapBox, TapBuyer, TapObject };
    double at = 0;
    Kind kind = Kind::TapBox;
    int line = 0; // the box line of tap-box
    int sourceLine = 0;
    std::string name; // the object of tap-object
    bool operator==(const GameScriptCommand&) const = default;
};
// Takes the game commands out of a script text: their lines are blanked (so the pointer script
// keeps its line numbers) and returned in time order. A tap-box or tap-buyer line that does not
// fit is logged and blanked.
std::vector<GameScriptCommand> TakeGameCommands(std::string& text, std::string_view source = "script");
// Feeds the commands into the pointer input as their unscaled time comes; the point is found at
// that moment. A piece that is not there is logged and its tap skipped.
void PlayGameCommands(std::vector<GameScriptCommand> commands);
// One tap at the screen point of that piece now; false (logged) when the piece is not there.
bool TapFrontBox(int line);
bool TapBuyer();
bool TapObject(std::string_view name);

} // namespace scenes
