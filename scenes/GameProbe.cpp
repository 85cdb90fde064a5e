/*
 * Turns the live scene into a JSON snapshot or a leaf count, and turns named board pieces into
 * pointer taps. The readers look the singletons up afresh at every call and reach the board
 * through the controllers TaskManager is bound to, while the box and buyer taps find theirs
 * through the LevelManager's current stage. Script text goes through TakeGameCommands, which cuts
 * out and sorts the commands, then PlayGameCommands, which hands them to an input feeder. Nothing
 * is kept between calls except that feeder's list and its position in it.
 */
#include "GameProbe.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Text.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace scenes {
namespace {

using nlohmann::ordered_json;

// The singletons without the not-found line: the tools also run in scenes that have none.
template <class T> T* Find() {
    // With no runtime at all this gives null, just as when the object is not found, so callers
    // have one case to test.
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    return rt ? rt->FindObjectOfType<T>(false) : nullptr;
}

// An empty slot becomes a JSON null instead of being dropped, so a bucket's position in the array
// stays its slot number. Leaf references that are empty are left out of the colour list.
ordered_json BucketJson(const BucketObject* bucket) {
    if (!bucket) return nullptr;
    ordered_json leaves = ordered_json::array();
    for (const auto& leaf : bucket->Leaves)
        if (leaf) leaves.push_back(leaf->Color());
    return {{"leaves", leaves}, {"secret", bucket->isSecret}};
}

// Where a couple's partner stands: a box line and slot, or a connector slot.
ordered_json PartnerJson(const ContainerObject& box, const ContainerController* bottom,
                         const ConnectorController* connector) {
    const ContainerCouple* couple = box.couple.Get();
    const ContainerObject* partner = couple ? couple->otherObject.Get() : nullptr;
    if (!partner) return nullptr;
    if (bottom)
        for (size_t l = 0; l < bottom->lines.size(); l++)
            if (const ContainerLine* line = bottom->lines[l].Get())
                if (int slot = line->IndexOf(partner); slot >= 0) return {{"line", l}, {"slot", slot}};
    if (connector)
        for (int j = 0; j < ConnectorController::kSlotCount; j++)
            if (connector->objects[j].Get() == partner) return {{"connectorSlot", j}};
    return {{"gone", true}};
}

ordered_json BoxJson(const ContainerObject* box, const ContainerController* bottom,
                     const ConnectorController* connector) {
    if (!box) return nullptr;
    return {{"color", box->assignedColor},
            {"leaves", box->LeafCount()},
            {"partner", PartnerJson(*box, bottom, connector)}};
}

std::optional<engine::Vector2> ScreenPoint(engine::Vector3 world) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    // Here z is the depth in front of the camera. A point at or behind it would still have an x
    // and a y, and a tap there would land on something unrelated.
    if (p.z <= 0) return std::nullopt;
    return engine::Vector2{p.x, p.y};
}

// Press and release are fed back to back at one point, so the tap has no movement in between.
void Tap(engine::Vector2 point) {
    engine::Input::FeedPointerDown(point);
    engine::Input::FeedPointerUp(point);
}

} // namespace

// Walks the whole record from its start and lets the last matching event decide. For example,
// started, finished as lost, "PlayOn:..." gives "not yet", and a completed finish after that gives
// "won".
std::string LevelEnd() {
    std::string end = "not yet";
    for (const auto& call : engine::Analytics::Calls()) {
        if (call.kind == engine::AnalyticsCall::Kind::GameStarted) end = "not yet";
        if (call.kind == engine::AnalyticsCall::Kind::GameFinished) end = call.completed ? "won" : "lost";
        // A restart reports a loss and then itself (the level goes on from its first stage); a
        // play-on resumes the lost level.
        if (call.kind == engine::AnalyticsCall::Kind::CustomEvent &&
            (call.name.starts_with("Restart:") || call.name.starts_with("PlayOn:")))
            end = "not yet";
    }
    return end;
}

// Works in scenes without the game's singletons too: what depends on a missing one becomes null,
// false or an empty array. The keys come out in the order they are set here, because ordered_json
// keeps insertion order.
ordered_json GameState() {
    const LevelManager* level = Find<LevelManager>();
    const TaskManager* rules = Find<TaskManager>();
    const BucketController* top = rules ? rules->GetTopController() : nullptr;
    const ContainerController* bottom = rules ? rules->GetBottomController() : nullptr;
    const ConnectorController* connector = rules ? rules->GetConnector() : nullptr;

    ordered_json state;
    state["levelIndex"] = SaveController::Level();
    state["shownLevel"] = SaveController::LevelTotal();
    // Both branches are wrapped because an int and a nullptr have no common type for the
    // conditional.
    state["stage"] = level ? ordered_json(level->CurrentStage()) : ordered_json(nullptr);
    // The stage the rules are bound to, which is a separate value from the level's current stage
    // above. A negative one means no binding and is written as null.
    state["boardStage"] = rules && rules->BoundStage() >= 0 ? ordered_json(rules->BoundStage()) : nullptr;
    state["playing"] = LevelManager::IsPlaying();
    state["coins"] = SaveController::Money();
    state["levelEnd"] = LevelEnd();

    ordered_json bucketLines = ordered_json::array();
    if (top)
        for (const auto& line : top->bucketLines) {
            // Tests the line's own switch and not its parents', so a line under a hidden parent is
            // still listed.
            if (!line || !line->gameObject().activeSelf()) continue;
            ordered_json slots = ordered_json::array();
            for (const auto& bucket : line->bucketObjects)
                slots.push_back(BucketJson(bucket.Get()));
            bucketLines.push_back(slots);
        }
    state["bucketLines"] = bucketLines;

    ordered_json boxLines = ordered_json::array();
    if (bottom)
        for (const auto& line : bottom->lines) {
            if (!line || !line->gameObject().activeSelf()) continue;
            ordered_json slots = ordered_json::array();
            for (const auto& box : line->containerObjects)
                slots.push_back(BoxJson(box.Get(), bottom, connector));
            boxLines.push_back(slots);
        }
    state["boxLines"] = boxLines;

    ordered_json slots = ordered_json::array();
    if (connector)
        for (const auto& box : connector->objects) {
            // The null holds the place of an empty slot, so the array index matches the
            // "connectorSlot" number written for partners.
            if (!box) {
                slots.push_back(nullptr);
                continue;
            }
            slots.push_back({{"color", box->assignedColor}, {"leaves", box->LeafCount()}});
        }
    state["connector"] = slots;
    // Without a LevelManager this is false, not null.
    state["fifthSlotBought"] = level && level->IsLastConnectorBought();
    return state;
}

std::string GameStateText() {
    return GameState().dump(2) + "\n";
}

bool WriteGameState(const std::string& path) {
    // Atomically, so that a failed write leaves the old file whole and is never taken for done.
    std::string why;
    if (!engine::WriteFileAtomically(path, GameStateText(), why)) {
        engine::Log::Error("Cannot write the game state to " + path + ": " + why);
        return false;
    }
    return true;
}

// Counts a leaf once however many lists name it, in the first place that has it: buckets, then
// boxes in lines, then boxes in the connector. A leaf listed both in a bucket and in a box adds
// one to inBuckets and nothing to inBoxes.
LeafCensus CountLeaves() {
    LeafCensus census;
    const TaskManager* rules = Find<TaskManager>();
    // All zeros, loose included, since the scene is not searched without the rules to tell what is
    // held.
    if (!rules) return census;
    std::unordered_set<const LeafObject*> held;
    // Generic over the list type, as buckets and boxes need not keep their leaves alike. The
    // second value of insert is true only for a leaf not seen before.
    auto hold = [&](const auto& leaves, int& count) {
        for (const auto& leaf : leaves)
            if (const LeafObject* l = leaf.Get(); l && held.insert(l).second) count++;
    };
    if (const BucketController* top = rules->GetTopController())
        for (const auto& line : top->bucketLines)
            if (line)
                for (const auto& bucket : line->bucketObjects)
                    if (bucket) hold(bucket->Leaves, census.inBuckets);
    const ContainerController* bottom = rules->GetBottomController();
    if (bottom)
        for (const auto& line : bottom->lines)
            if (line)
                for (const auto& box : line->containerObjects)
                    if (box) hold(box->Leaves, census.inBoxes);
    // Boxes waiting in the connector count as boxes, so a box moving up from its line leaves the
    // total unchanged.
    if (const ConnectorController* connector = rules->GetConnector())
        for (const auto& box : connector->objects)
            if (box) hold(box->Leaves, census.inBoxes);
    // Has to come after all the lists are gathered, because loose means found in the scene but in
    // none of them. Leaves already asked to be destroyed are skipped, as they are on their way
    // out. Current() can be used here since finding the rules proved that a runtime exists.
    for (const LeafObject* leaf : engine::Runtime::Current().FindObjectsOfType<LeafObject>(false))
        if (!held.count(leaf) && !leaf->gameObject().IsDestroyRequested()) census.loose++;
    return census;
}

namespace {
// The pieces of the stage being played: every stage has its own table, and the tables of the
// others stand off the screen.
const StageData* PlayedStage() {
    // The result points into the StageManager's own vector, so use it at once and do not keep it
    // across a change of that list or a scene reload. A stage number outside the list gives null.
    const LevelManager* level = Find<LevelManager>();
    const StageManager* stages = Find<StageManager>();
    if (!level || !stages) return nullptr;
    const int stage = level->CurrentStage();
    if (stage < 0 || stage >= static_cast<int>(stages->stageDatas.size())) return nullptr;
    return &stages->stageDatas[stage];
}
} // namespace

std::optional<engine::Vector2> FrontBoxScreenPoint(int line) {
    const StageData* stage = PlayedStage();
    if (!stage || line < 0) return std::nullopt;
    const ContainerController* bottom = stage->containerController.Get();
    if (!bottom || line >= static_cast<int>(bottom->lines.size())) return std::nullopt;
    const ContainerLine* boxLine = bottom->lines[line].Get();
    // Stricter than the state document: the parents must be active as well, so a line that is not
    // on show gives no point to tap.
    if (!boxLine || !boxLine->gameObject().activeInHierarchy()) return std::nullopt;
    // Slot 0 is the front. When it is empty the answer is none, and the box behind it is not
    // offered instead.
    const ContainerObject* front = boxLine->containerObjects[0].Get();
    if (!front) return std::nullopt;
    return ScreenPoint(front->transform().position());
}

std::optional<engine::Vector2> BuyerScreenPoint() {
    const StageData* stage = PlayedStage();
    const ConnectorController* connector = stage ? stage->connectorController.Get() : nullptr;
    // Active only while the slot is for sale.
    const ConnectorBuyer* buyer = connector ? connector->GetComponentInChildren<ConnectorBuyer>() : nullptr;
    if (!buyer) return std::nullopt;
    return ScreenPoint(buyer->transform().position());
}

std::optional<engine::Vector2> ObjectScreenPoint(std::string_view name) {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    engine::SceneObject* obj = rt ? rt->Find(name) : nullptr;
    if (!obj) return std::nullopt;
    // Canvas elements do not go through the main camera, so they are converted by their root
    // canvas; without one there is no point to give.
    if (const auto* rect = obj->GetComponent<engine::RectTransform>()) {
        const engine::Canvas* canvas = engine::Canvas::RootOf(obj->transform());
        if (!canvas) return std::nullopt;
        engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre even if the
        // rectangle is turned. Corners at (100, 200) and (300, 260) give (200, 230).
        return canvas->WorldToScreen((corners[0] + corners[2]) * 0.5f);
    }
    return ScreenPoint(obj->transform().position());
}

// True means that the tap was fed to the input, not that the object reacted; something drawn over
// it may take the tap.
bool TapObject(std::string_view name) {
    const auto point = ObjectScreenPoint(name);
    if (!point) {
        engine::Log::Warning("tap-object " + std::string(name) + ": no such active object now");
        return false;
    }
    Tap(*point);
    return true;
}

bool TapFrontBox(int line) {
    const auto point = FrontBoxScreenPoint(line);
    if (!point) {
        engine::Log::Warning("tap-box " + std::to_string(line) + ": no front box in that line now");
        return false;
    }
    Tap(*point);
    return true;
}

bool TapBuyer() {
    const auto point = BuyerScreenPoint();
    if (!point) {
        engine::Log::Warning("tap-buyer: no slot buyer shown now");
        return false;
    }
    Tap(*point);
    return true;
}

std::vector<GameScriptCommand> TakeGameCommands(std::string& text, std::string_view source) {
    std::vector<GameScriptCommand> commands;
    engine::text::ForEachLine(text, [&](std::string_view line, int lineNo, size_t pos) {
        const auto w = engine::text::Words(line);
        // Three words are enough to claim a line, so "at 2 tap-box" with its number missing is
        // reported here and not left for the pointer script. Lines with any other third word are
        // not touched.
        const bool ours = w.size() >= 3 && w[0] == "at" &&
                          (w[2] == "tap-box" || w[2] == "tap-buyer" || w[2] == "tap-object");
        if (ours) {
            GameScriptCommand c;
            c.sourceLine = lineNo;
            // A time the clock never reaches ("inf") would sit in the list for ever.
            bool ok = engine::text::ParseNumber(w[1], c.at) && std::isfinite(c.at) && c.at >= 0;
            if (w[2] == "tap-box") {
                c.kind = GameScriptCommand::Kind::TapBox;
                // The digits test turns away signs and fractions before parsing, so "-1" and "1.5"
                // are refused and the line number cannot be negative.
                ok = ok && w.size() == 4 && w[3].find_first_not_of("0123456789") == std::string_view::npos &&
                     engine::text::ParseNumber(w[3], c.line);
            } else if (w[2] == "tap-object") {
                c.kind = GameScriptCommand::Kind::TapObject;
                // The words are joined with single spaces, so a run of spaces inside a name
                // shrinks to one. The name is copied into the command, which keeps it intact when
                // the line is blanked below.
                for (size_t i = 3; i < w.size(); i++)
                    c.name += (i > 3 ? " " : "") + std::string(w[i]);
                ok = ok && !c.name.empty();
            } else {
                c.kind = GameScriptCommand::Kind::TapBuyer;
                ok = ok && w.size() == 3;
            }
            // This must come before the blanking, since the warning quotes the line from the
            // text's own bytes.
            if (ok)
                commands.push_back(c);
            else
                engine::Log::Warning(
                    std::string(source) + ":" + std::to_string(lineNo) +
                    ": skipped, expected \"at SECONDS tap-box LINE\", \"at SECONDS tap-buyer\" or \"at "
                    "SECONDS tap-object NAME\": " +
                    std::string(line));
            // Blanked in place: the same length, so `line` and the walk stay on the same bytes.
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(pos), line.size(), ' ');
        }
    });
    // Stable, so commands given for the same moment keep their order in the script: times 2, 1, 1
    // play as the second line, the third, then the first.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const GameScriptCommand& a, const GameScriptCommand& b) { return a.at < b.at; });
    return commands;
}

// Expects the list in time order, as TakeGameCommands returns it: the feeder looks no further than
// the next command, so a late one placed first would hold back those behind it.
void PlayGameCommands(std::vector<GameScriptCommand> commands) {
    if (commands.empty()) return;
    struct Progress {
        std::vector<GameScriptCommand> commands;
        size_t next = 0;
    };
    // The feeder outlives this call, so the list moves to the heap; any copies of the lambda then
    // share one position and cannot play a command twice.
    auto progress = std::make_shared<Progress>(Progress{std::move(commands), 0});
    engine::Input::AddFeeder([progress](double now) {
        // Absorbs rounding in a clock summed from frame steps: ten steps of 0.1 add up to just
        // under 1, and a command at 1 should still play on that step.
        constexpr double kTimeSlack = 1e-6;
        auto& list = progress->commands;
        // Plays everything that has come due, so after a long frame several taps can go out in one
        // call. The position moves on before the tap, so a piece that is not there is passed over
        // and not tried again.
        while (progress->next < list.size() && list[progress->next].at <= now + kTimeSlack) {
            const GameScriptCommand& c = list[progress->next++];
            if (c.kind == GameScriptCommand::Kind::TapBox)
                TapFrontBox(c.line);
            else if (c.kind == GameScriptCommand::Kind::TapObject)
                TapObject(c.name);
            else
                TapBuyer();
        }
        // Tells the input whether commands are left; it turns false in the same call that plays
        // the last one.
        return progress->next < list.size();
    });
}

} // namespace scenes
