/*
 * Runs coroutine tasks, frame-stepped routines and small callable wrappers against a runtime that
 * advances only when a test steps it, so a wait can be checked to the exact frame. Coroutine
 * bodies leave traces in locals or component fields, and the tests compare these with handle
 * states, logged error counts and pool counters. The order is mostly the same: start the work,
 * which runs at once up to its first wait, change something between frames, step, then check.
 * Closures and counters that suspended bodies refer to stay alive while frames are stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/tasks/Routine.h"
#include "engine/tasks/Task.h"
#include "engine/tween/Tween.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {
class TaskTest : public RuntimeTest {};

// The trace is held by reference across the suspension, so the caller's vector must outlive the
// task. The body runs up to the first await inside the call itself, which is why "before" is there
// with no frame stepped.
Task<int> Answer(std::vector<std::string>& trace) {
    trace.push_back("before");
    co_await Tasks::NextFrame();
    trace.push_back("after");
    co_return 42;
}
} // namespace

TEST_F(TaskTest, StartsEagerlyAndResumesNextFrame) {
    std::vector<std::string> trace;
    Task<int> t = Answer(trace);
    EXPECT_EQ(trace, std::vector<std::string>{"before"});
    EXPECT_FALSE(t.IsCompleted());
    Frames(1);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(t.Result(), 42);
}

TEST_F(TaskTest, WaitsResumeOnTheFirstFrameThatReachesTheirTime) {
    // 1/60 s frames: a wait started in frame 0 of d seconds resumes on frame ceil(d * 60).
    struct Case {
        int ms;
        WaitClock clock;
        float timeScale;
        // Expected frames between start and resumption. 16 ms is 0.96 of a frame and takes 1, 17
        // ms is 1.02 and takes 2; 100 ms at half speed takes 12 on the scaled clock and 6 on the
        // real one. A 0 ms wait still costs one frame.
        int frames;
    } cases[] = {
        {0, WaitClock::Scaled, 1, 1},    {16, WaitClock::Scaled, 1, 1},    {17, WaitClock::Scaled, 1, 2},
        {100, WaitClock::Scaled, 1, 6},  {1000, WaitClock::Scaled, 1, 60}, {100, WaitClock::Scaled, 0.5f, 12},
        {100, WaitClock::Real, 0.5f, 6}, {100, WaitClock::Unscaled, 0, 6},
    };
    for (const Case& c : cases) {
        Runtime rt2;
        // Set after rt2 is created and before the wait starts, so the wait runs under this case's
        // scale from its first frame.
        Time::SetTimeScale(c.timeScale);
        int resumedAt = -1;
        // A coroutine lambda reaches its captures through the closure object, so the closure needs
        // a name that lives until the body has finished; calling a temporary one would leave the
        // resumed body with dangling captures.
        auto body = [&]() -> Task<> {
            co_await Tasks::Delay(c.ms, {}, c.clock);
            resumedAt = Time::frameCount();
        };
        const int start = Time::frameCount();
        body().Forget();
        // The longest case takes 60 frames. The cap of 200 turns a wait that never ends into a
        // failed comparison, with resumedAt still -1, instead of a hang.
        for (int i = 0; i < 200 && resumedAt < 0; i++)
            rt2.Step();
        EXPECT_EQ(resumedAt - start, c.frames) << c.ms << " ms";
    }
}

TEST_F(TaskTest, WhenAllOfFinishedTasksCompletesAtOnceAndWaitUntilPolls) {
    Task<> all = Tasks::WhenAll(std::vector<Task<>>{Task<>::CompletedTask(), Task<>::CompletedTask()});
    EXPECT_TRUE(all.IsCompleted());
    bool flag = false;
    int done = 0;
    auto waiter = [&]() -> Task<> {
        co_await Tasks::WaitUntil([&] { return flag; });
        done++;
    };
    Task<> w1 = waiter(), w2 = waiter();
    Task<> both = Tasks::WhenAll(w1, w2);
    Frames(3);
    EXPECT_FALSE(both.IsCompleted());
    // Changed between frames: the condition is polled during a frame, so the next step sees it.
    // Both waiters and the WhenAll over them must finish within that single step.
    flag = true;
    Frames(1);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(both.IsCompleted());
    int after = 0;
    // The source task is already finished, so the continuation has run by the time the call
    // returns and Result can be read without stepping a frame: 4 * 2 = 8.
    Task<int> chained = Tasks::ContinueWith(Task<int>::FromResult(4), [&](int v) { return after = v * 2; });
    EXPECT_EQ(chained.Result(), 8);
}

TEST_F(TaskTest, CancellationBoundToDestructionEndsTheWaitSilently) {
    auto* o = Make("Owner");
    bool reached = false, cancelled = false;
    auto body = [&](CancellationToken token) -> Task<> {
        try {
            // Ten seconds are 600 frames and only two are stepped below, so this wait can end in
            // time only through the token.
            co_await Tasks::Delay(10000, token);
            reached = true;
        } catch (const OperationCanceledException&) {
            cancelled = true;
            // Rethrowing is what makes the task end as cancelled; swallowing the exception here
            // would let the body return normally.
            throw;
        }
    };
    Task<> t = body(GetCancellationTokenOnDestroy(*o));
    t.Forget();
    runtime().Destroy(o);
    Frames(2);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(t.IsCanceled());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a cancellation is not a failure";
}

TEST_F(TaskTest, ForgottenFailureIsLoggedAndAwaitedFailureReachesTheAwaiter) {
    log.ExpectError("Unobserved task failure");
    auto fails = []() -> Task<> {
        co_await Tasks::NextFrame();
        throw std::runtime_error("boom");
    };
    fails().Forget();
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));

    bool caught = false;
    auto outer = [&]() -> Task<> {
        try {
            // The exception is rethrown at this await and handled by the outer body, so it counts
            // as observed. The error count therefore stays at 1, from the forgotten call above.
            co_await fails();
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    Task<> o = outer();
    Frames(1);
    EXPECT_TRUE(caught);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(TaskTest, SuspendedTasksAreFreedWithTheRuntime) {
    // Under the sanitizers this would report a leak if frames outlived their runtime.
    auto forever = []() -> Task<> { co_await Tasks::WaitUntil([] { return false; }); };
    for (int i = 0; i < 3; i++)
        forever().Forget();
    Frames(1);
    // Destroys the runtime while three tasks are still suspended on a condition that never becomes
    // true, so their frames can be released only by the runtime's teardown. No frame may be
    // stepped after this.
    rt.reset();
    SUCCEED();
}

// ---------------------------------------------------------------- routines

namespace {
struct Walker : Component {
    KELO_TYPE(Walker)
    std::vector<std::string> steps;
    // Its wait uses scaled time, unlike the last wait in Walk, so one run at a changed time scale
    // tells the two clocks apart.
    Routine Inner() {
        steps.push_back("inner");
        co_yield WaitForSeconds{0.05f};
        steps.push_back("inner done");
    }
    Routine Walk() {
        steps.push_back("start@" + std::to_string(Time::frameCount()));
        co_yield nullptr;
        steps.push_back("frame@" + std::to_string(Time::frameCount()));
        // The inner routine starts in the same frame, and the outer one goes on in the frame in
        // which the inner one ends, with no extra frame on either side.
        co_yield Inner();
        steps.push_back("back@" + std::to_string(Time::frameCount()));
        co_yield WaitForSecondsRealtime{0.1f};
        steps.push_back("end@" + std::to_string(Time::frameCount()));
    }
};
} // namespace

TEST_F(TaskTest, RoutinesStepOncePerFrameWithNestedAndRealTimeWaits) {
    auto* w = Make("W")->AddComponent<Walker>();
    Time::SetTimeScale(0.5f); // real-time waits ignore it
    w->StartCoroutine(w->Walk());
    Frames(20);
    // At half speed the 0.05 s scaled wait lasts 0.1 s of real time, or 6 frames: begun in frame
    // 1, it ends in 7. The 0.1 s real-time wait takes 6 more and ends in 13.
    EXPECT_EQ(w->steps,
              (std::vector<std::string>{"start@0", "frame@1", "inner", "inner done", "back@7", "end@13"}));
}

TEST_F(TaskTest, RoutinesStopOnDeactivationAndAreNotResumed) {
    log.ExpectError("Coroutine couldn't be started");
    auto* o = Make("W");
    auto* w = o->AddComponent<Walker>();
    RoutineHandle h = w->StartCoroutine(w->Walk());
    EXPECT_TRUE(h.IsRunning());
    o->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    // Activating the object again must not revive the stopped routine: after 30 more frames the
    // steps still hold only the entry made at the start.
    o->SetActive(true);
    Frames(30);
    EXPECT_EQ(w->steps, std::vector<std::string>{"start@0"});
    o->SetActive(false);
    w->StartCoroutine(w->Walk());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "inactive"));
    o->SetActive(true);
    w->StartCoroutine(w->Walk());
    w->StopAllCoroutines();
    Frames(5);
    EXPECT_EQ(runtime().routines().running(), 0u);
}

namespace {
// Starts its routine from wherever the test says; the routine notes the frame of each step.
struct Starter : Component {
    KELO_TYPE(Starter)
    enum From { FromStart, FromUpdate, FromDelayedCall, FromTask } from = FromStart;
    std::vector<int> frames;
    bool started = false;
    Routine Run(bool zeroWait) {
        frames.push_back(Time::frameCount());
        if (zeroWait)
            co_yield WaitForSeconds{0};
        else
            co_yield nullptr;
        frames.push_back(Time::frameCount());
    }
    void Go() {
        // The exchange returns the old flag, so only the first call starts a routine. This matters
        // for FromUpdate, where Update calls Go again in each later frame.
        if (!std::exchange(started, true)) StartCoroutine(Run(zero));
    }
    bool zero = false;
    void Awake() override {
        // Registers the method under the name that the delayed call in Start uses to find it.
        BindInvokable("Go", [this] { Go(); });
    }
    void Start() override {
        if (from == FromStart) Go();
        if (from == FromDelayedCall) Invoke("Go", 0);
        if (from == FromTask) GoNextFrame().Forget();
    }
    Task<> GoNextFrame() {
        co_await Tasks::NextFrame();
        Go();
    }
    void Update() override {
        if (from == FromUpdate) Go();
    }
};
} // namespace

TEST_F(TaskTest, ARoutineStartedDuringAFrameTakesItsFirstWaitInTheNextFrame) {
    // Started before the routine phase (a start, a step, a delayed call, a task resumption), a
    // one-frame wait must not end in the same frame's routine phase.
    for (auto from : {Starter::FromStart, Starter::FromUpdate, Starter::FromDelayedCall, Starter::FromTask})
        for (bool zero : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "from " << from << (zero ? ", zero-second wait" : ", next frame"));
            runtime().BeginBatch();
            auto* s = Make("S")->AddComponent<Starter>();
            // Start reads `from`, and Go passes on `zero`, so both are set before the batch is
            // closed and the component can start.
            s->from = from;
            s->zero = zero;
            runtime().EndBatch();
            // The slowest path is the task: it starts in one frame, calls Go in the next, and the
            // routine takes its second step in the one after. Four frames cover that with one to
            // spare.
            Frames(4);
            // An assertion that stops the test, because the next line indexes both entries.
            ASSERT_EQ(s->frames.size(), 2u);
            EXPECT_EQ(s->frames[1], s->frames[0] + 1);
        }
}

TEST_F(TaskTest, ATaskResultReadsTheSameForEveryAwaiter) {
    auto fetch = []() -> Task<std::string> {
        co_await Tasks::NextFrame();
        // The text is too long for the usual in-object string storage, so a result moved out to
        // the first awaiter would show as an empty string for the later ones. Two awaiters and one
        // direct read make the three expected copies.
        co_return std::string("a text longer than the small buffer");
    };
    Task<std::string> shared = fetch();
    std::vector<std::string> got;
    auto reader = [&]() -> Task<> { got.push_back(co_await shared); };
    Task<> r1 = reader(), r2 = reader();
    Frames(1);
    got.push_back(shared.Result());
    EXPECT_EQ(got, std::vector<std::string>(3, "a text longer than the small buffer"));
}

TEST_F(TaskTest, AFailingWaitConditionIsLoggedAndTheFrameGoesOn) {
    log.ExpectError("Exception in a wait condition");
    // Like a failure in a body: logged, the routine or task ends, other work keeps running.
    auto* w = Make("W")->AddComponent<Walker>();
    auto throwsUntil = [&]() -> Routine {
        co_yield WaitUntil{[]() -> bool { throw std::runtime_error("until broke"); }};
        w->steps.push_back("past until");
    };
    auto throwsWhile = [&]() -> Routine {
        // Throws an int, so catching only std::exception would not be enough to keep the frame
        // going.
        co_yield WaitWhile{[]() -> bool { throw 7; }};
        w->steps.push_back("past while");
    };
    auto throwsInTask = [&]() -> Task<> {
        co_await Tasks::WaitUntil([]() -> bool { throw 7; });
        w->steps.push_back("past task wait");
    };
    w->StartCoroutine(throwsUntil());
    w->StartCoroutine(throwsWhile());
    throwsInTask().Forget();
    RoutineHandle walk = w->StartCoroutine(w->Walk());
    EXPECT_NO_THROW(Frames(20));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "until broke"));
    // One error for each of the three broken conditions. A condition that stayed registered after
    // throwing would be polled and logged again in the later frames.
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_FALSE(walk.IsRunning());
    // A starts-with test: rfind with position 0 can match only at the beginning. The frame number
    // after "end@" is left open.
    EXPECT_EQ(w->steps.back().rfind("end@", 0), 0u) << "the other routine ran to its end";
    EXPECT_EQ(std::count(w->steps.begin(), w->steps.end(), "past until") +
                  std::count(w->steps.begin(), w->steps.end(), "past while") +
                  std::count(w->steps.begin(), w->steps.end(), "past task wait"),
              0);
    EXPECT_EQ(runtime().routines().running(), 0u);
}

// ---------------------------------------------------------------- tasks bound to their owner

namespace {
// A member coroutine written the natural way, without handles: it must never resume into a freed
// object, whatever it waits on.
struct Flow : Component {
    KELO_TYPE(Flow)
    int hits = 0;
    // The parameters are copied into the coroutine frame, so `inner` keeps its handle for the
    // whole wait. `other` is a bare pointer used only by kind 4; the other kinds may pass null.
    Task<> Wait(int kind, Transform* other, Task<> inner) {
        switch (kind) {
        case 0: // the first resumes in the frame that frees the object, the second finds it gone
            co_await Tasks::NextFrame();
            co_await Tasks::NextFrame();
            break;
        case 1:
            co_await Tasks::Delay(100);
            break;
        case 2:
            co_await Tasks::WaitUntil([] { return false; });
            break;
        case 3: // a tween on its own object (killed with it)
            co_await Tweens::Move(transform(), {1, 0, 0}, 1.0f);
            break;
        case 4: // a tween on an object that stays
            co_await Tweens::Move(*other, {1, 0, 0}, 0.2f);
            break;
        case 5:
            co_await inner;
            break;
        case 6:
            co_await Tasks::DelayFrame(3);
            break;
        }
        // Writes to the component after the wait, so resuming once the owner is freed would touch
        // dead memory. It is also the proof that a body ran to its end.
        hits++;
    }
};

// Not a member of a component, so no owner can cancel it. The counter is held by reference and
// must outlive the task or its runtime.
Task<> FreeWait(int& hits) {
    co_await Tasks::NextFrame();
    hits++;
}
} // namespace

TEST_F(TaskTest, AMemberTaskEndsCancelledWhenItsOwnerDiesDuringAnyWait) {
    const char* kinds[] = {"next frame", "delay", "wait until", "own tween", "other tween", "task", "frames"};
    for (int kind = 0; kind < 7; kind++) {
        SCOPED_TRACE(kinds[kind]);
        auto* stays = Make("Stays");
        auto* obj = Make("Flow");
        auto* flow = obj->AddComponent<Flow>();
        // The closure is a temporary that dies with this statement. The body captures nothing and
        // so never needs it again. The 300 ms delay takes 18 frames, within the 31 stepped below,
        // so it finishes although its awaiter is gone.
        auto inner = [](int) -> Task<> { co_await Tasks::Delay(300); }(kind);
        Task<> t = flow->Wait(kind, &stays->transform(), inner);
        ASSERT_FALSE(t.IsCompleted());
        Destroy(obj);
        Frames(1); // the object is freed at the end of this frame
        Frames(30);
        EXPECT_TRUE(t.IsCanceled());
        EXPECT_TRUE(inner.IsCompleted());
        // Kind 2 waits on a condition that is never true, so reaching zero shows that cancelled
        // waits are dropped instead of being polled forever.
        EXPECT_EQ(runtime().tasks().pending(), 0u);
        Destroy(stays);
        Frames(1);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TaskTest, AMemberTaskRunsOnWhileItsOwnerLivesAndFreeTasksAreNotBound) {
    auto* flow = Make("Flow")->AddComponent<Flow>();
    Task<> t = flow->Wait(1, nullptr, {});
    Destroy(&flow->gameObject()); // a request: the object counts as alive until the frame ends
    int freeHits = 0;
    Task<> f = FreeWait(freeHits);
    Frames(1);
    EXPECT_TRUE(f.IsCompleted());
    EXPECT_EQ(freeHits, 1);
    // The 100 ms delay needs 6 frames, so its time has passed by now. The task must still read as
    // cancelled, not as completed by the timer.
    Frames(10);
    EXPECT_TRUE(t.IsCanceled());

    auto* alive = Make("Flow")->AddComponent<Flow>();
    Task<> done = alive->Wait(0, nullptr, {});
    Frames(2);
    EXPECT_TRUE(done.IsCompleted());
    EXPECT_FALSE(done.IsFaulted());
    EXPECT_EQ(alive->hits, 1);
}

TEST_F(TaskTest, DestroyingAnInnerRuntimeLeavesTheOuterOnesTasksAlone) {
    int outerHits = 0, innerHits = 0;
    Task<> outer = FreeWait(outerHits);
    {
        Runtime inner;
        // Started while the inner runtime is the current one, so it belongs to that runtime and
        // its frame is destroyed there without being resumed: innerHits stays 0.
        Task<> mine = FreeWait(innerHits);
        (void)mine;
    } // frees only the frames started under it
    Frames(1);
    EXPECT_TRUE(outer.IsCompleted());
    EXPECT_EQ(outerHits, 1);
    EXPECT_EQ(innerHits, 0);
}

// ---------------------------------------------------------------- the frame pool

TEST_F(TaskTest, FramesAndStatesComeFromTheRuntimesPoolAndAreReused) {
    detail::BlockPool& pool = rt->pool();
    auto waitOnce = []() -> Task<> { co_await Tasks::NextFrame(); };
    auto routine = []() -> Routine { co_yield nullptr; };
    auto* owner = rt->CreateObject("Owner")->AddComponent<Walker>();
    // Taken after the owner and its component exist, so that any blocks they hold are part of the
    // baseline and only the task and the routine move the count.
    const long base = pool.outstanding();
    // The first round takes blocks from the heap; they go back to the pool, and the next rounds
    // take the same blocks again: nothing new is held, however many rounds run.
    Task<> first = waitOnce();
    owner->StartCoroutine(routine());
    EXPECT_GT(pool.outstanding(), base);
    Frames(2);
    // The handle still holds the task's state after the body has finished. It must be dropped
    // before the outstanding count can return to the baseline.
    first = {};
    const long cached = pool.cached();
    EXPECT_GT(cached, 0);
    EXPECT_EQ(pool.outstanding(), base);
    for (int round = 0; round < 5; round++) {
        Task<> t = waitOnce();
        owner->StartCoroutine(routine());
        Frames(2);
    }
    EXPECT_EQ(pool.outstanding(), base);
    EXPECT_EQ(pool.cached(), cached);
}

TEST_F(TaskTest, AStateHeldPastItsRuntimeIsFreedSafely) {
    // The handle keeps its state (a pool block) after the runtime is gone: it still reads, and
    // frees into the heap when dropped (the sanitizers check both).
    Task<> kept;
    Task<> pending;
    {
        Runtime inner;
        auto done = []() -> Task<> { co_return; };
        auto forever = []() -> Task<> { co_await Tasks::WaitUntil([] { return false; }); };
        kept = done();
        pending = forever();
    }
    EXPECT_TRUE(kept.IsCompleted());
    // Teardown frees the suspended body but does not mark its state as finished, so the surviving
    // handle reads as not completed.
    EXPECT_FALSE(pending.IsCompleted());
    kept = {};
    pending = {};
}

TEST(InplaceFunctionTest, KeepsSmallCallablesInPlaceAndLargeOnesInThePool) {
    int calls = 0;
    auto small = [&calls] { return ++calls > 1; };
    // Capturing 200 bytes makes the callable too big for in-place storage. Its first element is
    // the threshold in the comparison below, so a correct answer also shows that the captured
    // array survived the move.
    std::array<char, 200> big{};
    big[0] = 1;
    auto large = [&calls, big] { return ++calls > big[0]; };
    // Declared before the predicates so that it is destroyed after them, since a large one holds a
    // block of its pool.
    Runtime rt;
    const long before = rt.pool().outstanding();
    Predicate a = small;
    EXPECT_EQ(rt.pool().outstanding(), before);
    Predicate b = large;
    EXPECT_EQ(rt.pool().outstanding(), before + 1);
    Predicate moved = std::move(b);
    EXPECT_FALSE(b);
    // The two calls share the counter, so their order matters: the first makes it 1 and 1 > 1 is
    // false, the second makes it 2 and 2 > 1 is true.
    EXPECT_FALSE(a());
    EXPECT_TRUE(moved());
    moved = nullptr;
    EXPECT_EQ(rt.pool().outstanding(), before);
    // An empty std::function must become an empty predicate, not a stored callable that would
    // throw when called.
    Predicate empty = std::function<bool()>();
    EXPECT_FALSE(empty);
}

TEST_F(TaskTest, StoppingARoutineByHandleAfterOthersEndedStopsThatOneOnly) {
    // Stopping looks the routine up by its place in the list; the place moves as ended routines are
    // dropped, and a stop must still find the right one.
    auto* owner = rt->CreateObject("Owner")->AddComponent<Walker>();
    int ticks[4] = {};
    auto count = [](int& n) -> Routine {
        for (;;) {
            n++;
            co_yield nullptr;
        }
    };
    RoutineHandle h[4];
    for (int i = 0; i < 4; i++)
        h[i] = owner->StartCoroutine(count(ticks[i]));
    owner->StopCoroutine(h[0]);
    owner->StopCoroutine(h[1]);
    Frames(1); // drops the two stopped ones: h[2] and h[3] move to the front
    owner->StopCoroutine(h[3]);
    EXPECT_FALSE(h[3].IsRunning());
    EXPECT_TRUE(h[2].IsRunning());
    // Each routine ticks once when started and once in the frame above, so both values are 2 here.
    // Two more frames bring h[2] to 4 while h[3] stays at 2; stopping by a stale position would
    // hit the wrong one.
    const int before = ticks[2], stopped = ticks[3];
    Frames(2);
    EXPECT_EQ(ticks[2], before + 2);
    EXPECT_EQ(ticks[3], stopped);
    EXPECT_EQ(rt->routines().running(), 1u);
    owner->StopCoroutine(h[3]); // twice: harmless
    EXPECT_TRUE(h[2].IsRunning());
}
