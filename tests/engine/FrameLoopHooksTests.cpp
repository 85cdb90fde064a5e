// How the services above the object model hook into the frame loop: each phase's frame systems
// run where the frame contract puts them, a process-wide system runs in every runtime merged by
// order with the runtime's own, and routines hear of their objects' lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tasks/Routine.h"
#include "engine/web/Web.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Each tick appends the system's name to a vector owned by the test, so the order of entries is
// the order in which systems ran. It holds only a raw pointer, so the vector must outlive every
// tick.
struct Recording : FrameSystem {
    Recording(std::vector<std::string>* out, std::string name) : out(out), name(std::move(name)) {}
    std::vector<std::string>* out;
    std::string name;
    void Tick(Phase) override { out->push_back(name); }
};

struct Stepper : Component {
    KELO_TYPE(Stepper)
    std::vector<std::string>* out = nullptr;
    // Binds the name that InvokeRepeating later looks up. The lambda captures this and reads out
    // when it fires, so out may be set after AddComponent, but it must be set before the first
    // frame because neither callback checks for null.
    void Awake() override {
        BindInvokable("Call", [this] { out->push_back("delayed call"); });
    }
    void Update() override { out->push_back("update"); }
};

// Records before it yields, so each resumption leaves one entry. It never returns by itself; only
// stopping it from outside ends it.
Routine Forever(std::vector<std::string>* out) {
    for (;;) {
        out->push_back("routine");
        co_yield nullptr;
    }
}

// Awaits before it records, so an entry appears only once a later frame has resumed the task.
Task<> NextFrames(std::vector<std::string>* out) {
    for (;;) {
        co_await Tasks::NextFrame();
        out->push_back("task");
    }
}

using FrameLoopHooksTest = RuntimeTest;

} // namespace

TEST_F(FrameLoopHooksTest, EveryPhaseRunsWhereTheFrameContractPutsIt) {
    std::vector<std::string> seen;
    auto* stepper = Make("Stepper")->AddComponent<Stepper>();
    stepper->out = &seen;
    stepper->InvokeRepeating("Call", 0, 1.0f / 60.0f);
    stepper->StartCoroutine(Forever(&seen));
    NextFrames(&seen).Forget();
    // Listed in exact reverse of the expected order, so the check cannot pass merely because
    // systems run in the order they were added.
    const Phase phases[] = {Phase::Draw,     Phase::LateFrame, Phase::Layouts, Phase::Tweens,
                            Phase::Routines, Phase::Tasks,     Phase::Input};
    const char* names[] = {"draw",           "late frame",  "layouts", "tweens",
                           "routines phase", "tasks phase", "input"};
    // AddSystem receives raw pointers, so each system is allocated separately and keeps its
    // address when the vector grows.
    std::vector<std::unique_ptr<Recording>> systems;
    for (size_t i = 0; i < std::size(phases); i++) {
        systems.push_back(std::make_unique<Recording>(&seen, names[i]));
        runtime().AddSystem(phases[i], systems.back().get());
    }
    // Two frames go by and are discarded, so the comparison covers one settled frame rather than
    // start-up.
    Frames(2);
    seen.clear();
    Frames(1);
    // A system added to a phase runs after that phase's built-in work: "task" precedes "tasks
    // phase", and both "delayed call" and "routine" precede "routines phase".
    EXPECT_EQ(seen,
              (std::vector<std::string>{"input", "update", "task", "tasks phase", "delayed call", "routine",
                                        "routines phase", "tweens", "layouts", "late frame", "draw"}));
    for (auto& s : systems)
        runtime().RemoveSystem(s.get());
}

TEST_F(FrameLoopHooksTest, AProcessWideSystemRunsInEveryRuntimeMergedByOrder) {
    std::vector<std::string> seen;
    Recording shared(&seen, "process -5"), before(&seen, "own -10"), after(&seen, "own 0"),
        tie(&seen, "own -5");
    // Registered before the runtime's own system of equal order -5, yet expected after it: on a
    // tie, the runtime's own system goes first.
    Runtime::AddProcessSystem(Phase::LateFrame, &shared, -5);
    runtime().AddSystem(Phase::LateFrame, &after, 0);
    runtime().AddSystem(Phase::LateFrame, &tie, -5);
    runtime().AddSystem(Phase::LateFrame, &before, -10);
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"own -10", "own -5", "process -5", "own 0"}));
    {
        Runtime other; // made later, it runs the process-wide system too
        seen.clear();
        other.Step();
        EXPECT_EQ(seen, (std::vector<std::string>{"process -5"}));
    }
    Runtime::RemoveProcessSystem(&shared);
    seen.clear();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"own -10", "own -5", "own 0"}));
    runtime().RemoveSystem(&before);
    runtime().RemoveSystem(&after);
    runtime().RemoveSystem(&tie);
}

TEST_F(FrameLoopHooksTest, AWebClientSetBeforeARuntimeIsAdvancedByItsFrames) {
    auto fake = std::make_shared<FakeWebClient>();
    fake->Script("/late/", FakeWebClient::Ok("{}"));
    // SetClient returns the client it replaces, which is put back at the end so that later tests
    // don't inherit the fake.
    auto previous = Web::SetClient(fake);
    {
        Runtime later;
        int answered = 0;
        auto request = Web::Get("https://example.invalid/late/x", {}, [&](const WebRequest&) { answered++; });
        // Only stepping this runtime delivers the answer. Counting calls, rather than setting a
        // flag, also catches a callback that fires twice.
        later.StepFrames(2);
        EXPECT_EQ(answered, 1);
    }
    Web::SetClient(previous);
}

TEST_F(FrameLoopHooksTest, RoutinesStopWithTheirObjectAndTheirComponent) {
    std::vector<std::string> seen;
    auto* a = Make("A")->AddComponent<Stepper>();
    auto* b = Make("B")->AddComponent<Stepper>();
    auto* c = Make("C")->AddComponent<Stepper>();
    a->out = b->out = c->out = &seen;
    RoutineHandle ra = a->StartCoroutine(Forever(&seen));
    RoutineHandle rb = b->StartCoroutine(Forever(&seen));
    RoutineHandle rc = c->StartCoroutine(Forever(&seen));
    Frames(1);
    // At once, not at the next step of the routines.
    a->gameObject().SetActive(false);
    EXPECT_FALSE(ra.IsRunning());
    // Destroys the whole object for B but only the component for C. Unlike deactivation, neither
    // stops the routine at once: both handles still report running until the next frame has
    // passed.
    runtime().Destroy(&b->gameObject());
    runtime().Destroy(c);
    EXPECT_TRUE(rb.IsRunning());
    EXPECT_TRUE(rc.IsRunning());
    Frames(1);
    EXPECT_FALSE(rb.IsRunning());
    EXPECT_FALSE(rc.IsRunning());
    // Baseline taken once all three routines have stopped; one more frame must not add to it.
    const auto steps = std::count(seen.begin(), seen.end(), "routine");
    Frames(1);
    EXPECT_EQ(runtime().routines().running(), 0u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "routine"), steps);
}

TEST_F(FrameLoopHooksTest, ASystemMadeDuringItsPhaseMovesNoOtherIntoASecondTick) {
    // As a service made on first use does: the input feed comes into being while the event system
    // asks for the pointer, and sorts before it.
    std::vector<std::string> seen;
    Recording made(&seen, "made");
    struct Maker : FrameSystem {
        std::vector<std::string>* out;
        Recording* make;
        bool done = false;
        void Tick(Phase) override {
            out->push_back("maker");
            // The exchange makes the addition happen on the first tick only. Order -20 puts the
            // new system ahead of this one while the phase is still being walked.
            if (!std::exchange(done, true)) Runtime::Current().AddSystem(Phase::Input, make, -20);
        }
    } maker;
    maker.out = &seen;
    maker.make = &made;
    Recording after(&seen, "after");
    runtime().AddSystem(Phase::Input, &maker, 0);
    runtime().AddSystem(Phase::Input, &after, 10);
    Frames(1);
    // Inserting at the front shifts maker from index 0 to 1, so a plain index walk would tick it
    // again and give "maker", "maker", "after". The new system itself waits until the next frame,
    // where it runs first.
    EXPECT_EQ(seen, (std::vector<std::string>{"maker", "after"}));
    seen.clear();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"made", "maker", "after"}));
    runtime().RemoveSystem(&maker);
    runtime().RemoveSystem(&made);
    runtime().RemoveSystem(&after);
}
