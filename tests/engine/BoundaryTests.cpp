// Callback boundaries the frame loop owns: whatever a callback throws is logged with where it came
// from, the frame goes on, and the runtime is left between frames afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/layout/LayoutGroup.h"
#include "engine/web/Web.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Evidence that the frame went on: updates rises by one for each frame whose update step still
// reaches this component.
struct Counter : Component {
    KELO_TYPE(Counter)
    int updates = 0;
    void Update() override { updates++; }
};

// Counts before it throws, so ticks also tells how often the frame loop came back to a system that
// failed earlier.
struct ThrowingSystem : FrameSystem {
    int ticks = 0;
    void Tick(Phase) override {
        ticks++;
        throw std::runtime_error("system broke");
    }
};

struct BrokenLayout : LayoutGroup {
    KELO_TYPE(BrokenLayout)
    int lays = 0;
    void Lay(const Children&, float) override {
        lays++;
        throw std::runtime_error("layout broke");
    }
    // Claims to be in motion, and the tests expect such a layout to be laid again in each frame
    // without any change to its children.
    bool Animating() const override { return true; }
};

struct CountingLayout : LayoutGroup {
    KELO_TYPE(CountingLayout)
    int lays = 0;
    void Lay(const Children&, float) override { lays++; }
    bool Animating() const override { return true; }
};

class BoundaryTest : public RuntimeTest {
protected:
    // Asserts the runtime is between frames: a scene load happens at once, not at the next frame.
    void ExpectBetweenFrames() {
        // A phase that an exception left open would still count here, and the load below would
        // then be put off, leaving built at 0.
        EXPECT_EQ(runtime().phaseDepth(), 0);
        int built = 0;
        runtime().RegisterScene(7, "Probe", [&] { built++; });
        runtime().LoadSceneNow(7);
        EXPECT_EQ(built, 1);
    }
};

} // namespace

TEST_F(BoundaryTest, AThrowingFrameSystemIsLoggedAndTheFrameGoesOn) {
    for (Phase phase : {Phase::Input, Phase::Tasks, Phase::Routines, Phase::Tweens, Phase::Layouts,
                        Phase::LateFrame, Phase::Draw}) {
        // Each pass expects exactly two errors, one per frame, so those of the pass before must go
        // first.
        log.Clear();
        auto* counter = Make("Counter")->AddComponent<Counter>();
        ThrowingSystem system;
        runtime().AddSystem(phase, &system);
        Frames(2);
        // The runtime was given the address of a local, so the system has to be taken out before
        // this pass ends and the local dies.
        runtime().RemoveSystem(&system);
        EXPECT_EQ(system.ticks, 2);
        EXPECT_EQ(counter->updates, 2);
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in frame system"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "system broke"));
        // Comes after the checks on counter, because loading the probe scene clears the objects of
        // the current one.
        ExpectBetweenFrames();
        log.ExpectErrors();
    }
}

TEST_F(BoundaryTest, AThrowingWebCallbackIsLoggedWithItsLabelAndTheFrameGoesOn) {
    auto fake = std::make_shared<FakeWebClient>();
    fake->Script("/values/", FakeWebClient::Ok("{}"));
    // The client is shared by all of Web, so the one in place before is kept and put back at the
    // end of the test.
    auto previous = Web::SetClient(fake);
    auto* counter = Make("Counter")->AddComponent<Counter>();
    int answered = 0;
    WebOptions options;
    options.label = "Levels";
    // Three frames run but answered must stay at 1: a callback that threw is not called again for
    // the same answer.
    auto request = Web::Get("https://example.invalid/values/A", options, [&](const WebRequest&) {
        answered++;
        throw std::runtime_error("callback broke");
    });
    Frames(3);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(counter->updates, 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in web callback.Levels: callback broke"));
    log.ExpectErrors();
    ExpectBetweenFrames();
    Web::SetClient(previous);
}

TEST_F(BoundaryTest, AThrowingInputFeederIsLoggedAndDropped) {
    int fed = 0;
    // The return type has to be spelled out: the body only throws, so it would otherwise be
    // deduced as void.
    Input::AddFeeder([&](double) -> bool {
        fed++;
        throw std::runtime_error("script broke");
    });
    auto* counter = Make("Counter")->AddComponent<Counter>();
    Frames(3);
    // Unlike a frame system, which is ticked again after it throws, a feeder gets no second call:
    // three frames, one call, one error.
    EXPECT_EQ(fed, 1);
    EXPECT_EQ(counter->updates, 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in input feeder: script broke"));
    log.ExpectErrors();
    ExpectBetweenFrames();
}

TEST_F(BoundaryTest, AThrowingLayoutIsLoggedAndTheOtherLayoutsStillRun) {
    auto* broken = Make("Broken")->AddComponent<BrokenLayout>();
    auto* counting = Make("Counting")->AddComponent<CountingLayout>();
    // Only the difference from these counts is tested, so what was laid before the two frames does
    // not matter.
    const int brokenBefore = broken->lays, countingBefore = counting->lays; // laid out when enabled
    Frames(2);
    // The failing layout stays in use and is tried once per frame, while the one made after it
    // gets its turn in the same frames.
    EXPECT_EQ(broken->lays - brokenBefore, 2);
    EXPECT_EQ(counting->lays - countingBefore, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Exception in BrokenLayout.Lay: layout broke"));
    log.ExpectError("layout broke");
    ExpectBetweenFrames();
}
