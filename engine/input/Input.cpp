#include "engine/input/Input.h"

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace {

struct PointerEvent {
    enum Kind { Down, Up, Move, Key } kind;
    Vector2 at;
    std::string key;
};

// The removed flag lets an entry be cancelled during a feeder round without shifting the list that
// is being walked.
struct FeederEntry {
    int id;
    Input::Feeder feed;
    bool removed = false;
};

// Applies queued events at the start of each frame of the runtime that owns the state.
struct InputFeed : FrameSystem {
    void Tick(Phase) override { Input::BeginFrame(); }
};

struct InputState {
    InputFeed feed;
    bool hooked = false;
    std::deque<PointerEvent> queue;
    bool held = false, down = false, up = false;
    Vector3 position{};
    std::vector<std::string> keysDown;
    int width = 1080, height = 1920;
    std::vector<FeederEntry> feeders, addedFeeders;
    int nextFeeder = 0;
    bool feeding = false;
};

InputState& S() {
    Runtime* rt = Runtime::CurrentOrNull();
    InputState& s = RuntimeState<InputState>();
    if (rt && !s.hooked) {
        s.hooked = true;
        rt->AddSystem(Phase::Input, &s.feed, SystemOrder::InputFeed);
    }
    return s;
}

} // namespace

namespace Input {

bool GetMouseButtonDown(int button) {
    return button == 0 && S().down;
}
bool GetMouseButtonUp(int button) {
    return button == 0 && S().up;
}
bool GetMouseButton(int button) {
    return button == 0 && S().held;
}
Vector3 mousePosition() {
    return S().position;
}
bool GetKeyDown(const char* key) {
    for (const auto& k : S().keysDown)
        if (k == key) return true;
    return false;
}

void FeedPointerDown(Vector2 at) {
    S().queue.push_back({PointerEvent::Down, at, {}});
}
void FeedPointerUp(Vector2 at) {
    S().queue.push_back({PointerEvent::Up, at, {}});
}
void FeedPointerMove(Vector2 at) {
    S().queue.push_back({PointerEvent::Move, at, {}});
}
void FeedKeyDown(const char* key) {
    S().queue.push_back({PointerEvent::Key, {}, key});
}
void SetScreenSize(int width, int height) {
    S().width = width;
    S().height = height;
}
int screenWidth() {
    return S().width;
}
int screenHeight() {
    return S().height;
}

int AddFeeder(Feeder feeder) {
    InputState& s = S();
    // Added while feeders run: joins after this frame's round, so the list never moves under a call.
    (s.feeding ? s.addedFeeders : s.feeders).push_back({++s.nextFeeder, std::move(feeder)});
    // Ids start at 1 and keep counting up, so an id is not handed on to another feeder when its
    // owner goes.
    return s.nextFeeder;
}

void RemoveFeeder(int id) {
    InputState& s = S();
    for (auto* list : {&s.feeders, &s.addedFeeders})
        for (auto& f : *list)
            if (f.id == id) f.removed = true;
    // During a round the entry is only marked and BeginFrame erases it afterwards. Erasing here
    // would shift the entries under the running loop and could destroy the very function that is
    // being called.
    if (!s.feeding) std::erase_if(s.feeders, [](const FeederEntry& f) { return f.removed; });
}

void BeginFrame() {
    InputState& s = S();
    if (!s.feeders.empty()) {
        const Runtime* rt = Runtime::CurrentOrNull();
        const double now = rt ? rt->time().unscaledTime : 0.0;
        s.feeding = true;
        for (size_t i = 0; i < s.feeders.size(); i++)
            if (!s.feeders[i].removed) {
                // A feeder that throws is logged and dropped; the frame goes on.
                bool more = false;
                GuardedCall("input feeder", [&] { more = s.feeders[i].feed(now); });
                if (!more) s.feeders[i].removed = true;
            }
        s.feeding = false;
        // Finished and cancelled feeders go first, then the ones added during the round join. One
        // that was added and removed within the same round never runs.
        std::erase_if(s.feeders, [](const FeederEntry& f) { return f.removed; });
        for (auto& f : s.addedFeeders)
            if (!f.removed) s.feeders.push_back(std::move(f));
        s.addedFeeders.clear();
    }
    s.down = s.up = false;
    s.keysDown.clear();
    // Apply queued events until a second press edge would fall into this frame: a down and an up
    // never share a frame, so a quick click shows its down first and its up one frame later.
    while (!s.queue.empty()) {
        PointerEvent& e = s.queue.front();
        if (e.kind == PointerEvent::Down) {
            // Stopping leaves this event and all behind it queued, so order is kept. Down, Up,
            // Down queued together show as down in frame 1, up in frame 2 and down in frame 3; a
            // move or key behind a blocked edge waits with it.
            if (s.down || s.up) break;
            s.down = s.held = true;
            s.position = Vector3(e.at);
        } else if (e.kind == PointerEvent::Up) {
            if (s.down || s.up) break;
            s.up = true;
            s.held = false;
            s.position = Vector3(e.at);
        } else if (e.kind == PointerEvent::Move) {
            s.position = Vector3(e.at);
        } else {
            // Keys have no edge limit: several may land in one frame, and the same name may appear
            // twice.
            s.keysDown.push_back(e.key);
        }
        s.queue.pop_front();
    }
}

} // namespace Input
} // namespace engine
