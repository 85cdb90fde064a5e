/*
 * Steps a runtime frame by frame and checks what tweens do to positions, scales, floats and
 * material values, down to the frame in which they end. A test makes an object, starts a tween
 * through the static Tweens calls and advances time with rt->Step for a chosen frame length, or
 * with Frames for frames of 1/60 s. The handle still answers IsActive once its tween is dead,
 * which is how the tests see the end. Landing values are mostly compared exactly, values in
 * mid-course with a tolerance. Callbacks and coroutines capture locals by reference, so those
 * locals have to outlive the tween or task that uses them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/tasks/Task.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class TweenTest : public RuntimeTest {
protected:
    // Steps frames of `step` seconds until the tween is dead; returns how many it took (-1: too many).
    int FramesUntilDone(const Tween& t, double step, int limit = 1000) {
        // Activity is checked after the step, so the frame that ends the tween is counted. A tween
        // that is already dead on entry still gives 1, not 0.
        for (int frames = 1; frames <= limit; frames++) {
            rt->Step(step);
            if (!t.IsActive()) return frames;
        }
        return -1;
    }
};

} // namespace

TEST_F(TweenTest, MoveEndsOnTheFrameItsLengthIsReachedExactlyOnItsEndPoint) {
    struct Case {
        float duration;
        double step;
        int frames;
    } cases[] = {
        {1.0f, 0.4, 3},       {1.0f, 0.25, 4}, {1.0f, 1.0 / 60, 60}, {0.3f, 1.0 / 60, 18},
        {0.8f, 1.0 / 60, 48}, {1.0f, 1.5, 1},  {2.0f, 0.3, 7},       {0.1f, 1.0 / 30, 3},
    };
    // Far apart, so that start + (end - start) × 1 would miss the end by a rounding error.
    const Vector3 end{0.3f, -1.7f, 0.9f};
    // The frame count is the length divided by the step, rounded up: 1.0 s in steps of 0.4 passes
    // 0.4 and 0.8 and ends at 1.2, the third frame. For 0.3 s at 1/60 the sum of 18 steps may fall
    // a rounding error short of 0.3f, and that must not cost a 19th frame.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " s in frames of " + std::to_string(c.step));
        auto* o = Make("Mover");
        o->transform().SetPosition({100.1f, 0.2f, 0.3f});
        Tween t = Tweens::Move(o->transform(), end, c.duration);
        for (int i = 1; i < c.frames; i++) {
            rt->Step(c.step);
            // Up to the last frame but one the tween has to be alive and off its end point, so
            // arriving early fails just as arriving late does.
            EXPECT_TRUE(t.IsActive()) << "frame " << i;
            EXPECT_NE(o->transform().position(), end) << "frame " << i;
        }
        rt->Step(c.step);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(o->transform().position(), end);
        runtime().Destroy(o);
    }
}

TEST_F(TweenTest, ATweenMadeDuringAFrameEndsTogetherWithAWaitOfTheSameLength) {
    // Minus one cannot be a frame counted here, so a callback or wait that never finishes fails
    // the comparison with 16.
    int tweenEnded = -1, waitEnded = -1;
    auto* o = Make("Box");
    Tweens::Move(Make("Busy")->transform(), {1, 0, 0}, 10.0f); // the tween phase is already running
    auto body = [&]() -> Task<> {
        co_await Tasks::NextFrame();
        // This runs while the frame is under way, after NextFrame has resumed the body. The tween
        // and the wait below both begin here, so neither may count time that the other leaves out.
        Tweens::Scale(o->transform(), 2.0f, 0.25f).OnComplete([&] { tweenEnded = Time::frameCount(); });
        co_await Tasks::DelaySeconds(0.25f);
        waitEnded = Time::frameCount();
    };
    // The coroutine reaches its captures through the closure object, so the lambda has to stay in
    // scope until the body has finished. A temporary lambda would leave the coroutine with
    // dangling captures after its first suspension.
    body().Forget();
    Frames(40);
    EXPECT_EQ(waitEnded, 16); // started in frame 1, 15 frames of 1/60 s
    EXPECT_EQ(tweenEnded, waitEnded);
    EXPECT_EQ(o->transform().localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenTest, OptionsRelativeSpeedBasedAndLoopsCarryLeftOverTimeOn) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make; // object starts at (2, 0, 0)
        double step;
        int frames;
        Vector3 end;
    } cases[] = {
        {"relative",
         [](Transform& t) {
             // Relative makes the given vector an offset: (2, 0, 0) + (1, 1, 0) = (3, 1, 0).
             return Tweens::Move(t, {1, 1, 0}, 0.5f).SetRelative();
         },
         0.1,
         5,
         {3, 1, 0}},
        {"speed-based 6 units at 12/s",
         [](Transform& t) {
             // With a speed the last argument is units per second: from x 2 to 8 is 6 units, at 12
             // per second 0.5 s, which is 30 frames of 1/60 s.
             return Tweens::Move(t, {8, 0, 0}, 12).SetSpeedBased().SetEase(Ease::Linear);
         },
         1.0 / 60,
         30,
         {8, 0, 0}},
        {"speed-based relative",
         [](Transform& t) {
             // Here the distance is the length of the offset, 3 units, and not the way to the
             // point (0, 0, -3). At 6 units per second that gives 0.5 s, or 5 frames of 0.1 s.
             return Tweens::LocalMove(t, {0, 0, -3}, 6).SetSpeedBased().SetRelative();
         },
         0.1,
         5,
         {2, 0, -3}},
        {"zero length at a speed ends in the first frame",
         [](Transform& t) {
             // The object already stands at the target, so distance over speed gives a length of
             // zero. The tween still needs one step to finish.
             return Tweens::Move(t, {2, 0, 0}, 12).SetSpeedBased();
         },
         1.0 / 60,
         1,
         {2, 0, 0}},
        {"yoyo twice comes back",
         [](Transform& t) {
             return Tweens::Move(t, {5, 0, 0}, 0.4f).SetLoops(2, LoopType::Yoyo);
         },
         1.0 / 60,
         48,
         {2, 0, 0}},
        {"yoyo three times ends out",
         [](Transform& t) { return Tweens::MoveY(t, 4, 0.2f).SetLoops(3, LoopType::Yoyo); },
         0.05,
         12,
         {2, 4, 0}},
        {"yoyo in long frames",
         [](Transform& t) {
             // Two loops of 0.4 s make 0.8 s, covered by three frames of 0.3 s. If the time left
             // over at the turn were dropped, each loop would need two frames and the count would
             // be 4.
             return Tweens::Move(t, {5, 0, 0}, 0.4f).SetLoops(2, LoopType::Yoyo);
         },
         0.3,
         3,
         {2, 0, 0}},
        {"restart loops",
         [](Transform& t) {
             return Tweens::Move(t, {5, 0, 0}, 0.2f).SetLoops(3);
         },
         0.25,
         3,
         {5, 0, 0}},
        {"delay then move",
         [](Transform& t) {
             // Delay and movement add up to 1.0 s, hence 10 frames of 0.1 s.
             return Tweens::Move(t, {0, 0, 0}, 0.5f).SetDelay(0.5f);
         },
         0.1,
         10,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* o = Make("Mover");
        o->transform().SetPosition({2, 0, 0});
        Tween t = c.make(o->transform());
        EXPECT_EQ(FramesUntilDone(t, c.step), c.frames);
        EXPECT_EQ(o->transform().position(), c.end);
        runtime().Destroy(o);
    }
}

TEST_F(TweenTest, YoyoPlaysTheSecondLoopBackwardsWithTheLeftOverTime) {
    auto* o = Make("Mover");
    Tween t = Tweens::Move(o->transform(), {4, 0, 0}, 0.4f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
    rt->Step(0.3);
    // On the way out, 0.3 s of 0.4 s covers three quarters of 4 units.
    EXPECT_NEAR(o->transform().position().x, 3.0f, 1e-5f);
    rt->Step(0.2); // 0.5 s: 0.1 s into the way back
    // The way back starts at 4 and loses 1 unit in 0.1 s, so x is 3 again. Restarting instead of
    // reversing would give 1, and dropping the left-over time would give 4 or 2.
    EXPECT_NEAR(o->transform().position().x, 3.0f, 1e-5f);
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    auto* o = Make("Mover");
    Tweens::Move(o->transform(), {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    rt->Step(0.25);
    EXPECT_EQ(o->transform().position(), Vector3(0, 0, 0));
    // Moved while the delay still runs. A start value stored when the tween was made would be 0,
    // and the check below would then find 5 instead of 8.
    o->transform().SetPosition({6, 0, 0});
    rt->Step(0.75); // the delay ends with 0.25 s to spare
    // One second has passed in all: 0.5 s of delay, then half of the 1 s move from 6 to 10, which
    // is 8.
    EXPECT_NEAR(o->transform().position().x, 8.0f, 1e-5f);
}

TEST_F(TweenTest, KillWithoutCompletingSkipsOnCompleteAndResumesTheAwaiter) {
    auto* o = Make("Box");
    int completes = 0;
    bool resumed = false;
    Tween t = Tweens::Move(o->transform(), {5, 0, 0}, 1.0f).OnComplete([&] { completes++; });
    auto waiter = [&]() -> Task<> {
        co_await t;
        resumed = true;
    };
    // The task is kept instead of forgotten so that its completion can be checked after the kill.
    Task<> w = waiter();
    Frames(10);
    const Vector3 at = o->transform().position();
    EXPECT_FALSE(resumed);
    // The awaiter resumes inside this call. No frame is stepped between the kill and the checks
    // that follow.
    t.Kill();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(w.IsCompleted());
    EXPECT_FALSE(t.IsActive());
    // The move would have needed 60 frames, so 100 leave ample time for a late OnComplete or a
    // stray write to show up.
    Frames(100);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(o->transform().position(), at) << "a kill leaves the value where it was";
    t.Kill(true); // dead handle: nothing happens
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, KillWithCompletingJumpsToTheEndAndRunsOnCompleteOnce) {
    auto* o = Make("Box");
    int completes = 0;
    bool resumed = false;
    Tween t = Tweens::Scale(o->transform(), 3.0f, 1.0f).SetLoops(3, LoopType::Yoyo).OnComplete([&] {
        completes++;
    });
    auto waiter = [&]() -> Task<> {
        co_await t.Await();
        resumed = true;
    };
    waiter().Forget();
    Frames(5);
    // Completing jumps over the loops that remain to the end of the last one. Three yoyo loops run
    // out, back and out, so the scale lands on 3; with two it would land on the starting scale.
    t.Complete();
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(o->transform().localScale(), Vector3(3, 3, 3)) << "three yoyo loops end out";
    t.Complete();
    Frames(5);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, AwaitWithATokenThrowsACancellationWhenTheTokenHasTripped) {
    auto* owner = Make("Leaf");
    auto* cover = Make("Cover");
    bool after = false;
    auto body = [&](CancellationToken token) -> Task<> {
        co_await Tweens::Scale(cover->transform(), 0.0f, 1.0f).Await(token);
        after = true;
    };
    // The token belongs to the leaf but the tween runs on the cover, so destroying the leaf trips
    // the token and leaves the tween alive.
    Task<> t = body(GetCancellationTokenOnDestroy(*owner));
    Frames(2);
    runtime().Destroy(owner);
    Frames(2);
    EXPECT_FALSE(t.IsCompleted()) << "the wait ends with the tween";
    // Ending the tween resumes the wait, which only then looks at the tripped token and throws.
    // The task therefore ends as canceled and the line after the await does not run.
    Tweens::Kill(cover->transform());
    EXPECT_TRUE(t.IsCanceled());
    EXPECT_FALSE(after);
}

TEST_F(TweenTest, TweensOfADestroyedTargetDieSilently) {
    auto* o = Make("Leaf");
    int completes = 0, writes = 0;
    bool resumed = false;
    Tween move = Tweens::Move(o->transform(), {1, 2, 3}, 1.0f).OnComplete([&] { completes++; });
    // A float tween has no transform to tie it to an object, so the last argument names the object
    // whose destruction ends it.
    Tween fade = Tweens::Float(
                     0, 1, 1.0f, [&](float) { writes++; }, o)
                     .OnComplete([&] { completes++; });
    auto waiter = [&]() -> Task<> {
        co_await fade;
        resumed = true;
    };
    waiter().Forget();
    Frames(3);
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(Tweens::IsTweening(*o));
    runtime().Destroy(o); // takes effect at the end of this frame
    Frames(1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    // The count is taken only now because the destroy takes effect at the end of the frame, and
    // the frame just stepped may still have written a value.
    const int writesAtDeath = writes;
    Frames(100);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(writes, writesAtDeath);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TweenTest, KillAndCompleteByTargetAndTheLiveTweenQuery) {
    auto* a = Make("A");
    auto* b = Make("B");
    int completes = 0;
    Tween a1 = Tweens::Move(a->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { completes++; });
    Tween a2 = Tweens::Scale(a->transform(), 2.0f, 1.0f).OnComplete([&] { completes++; });
    // The handle is dropped on purpose. The tween lives on without it and can be reached through
    // its target.
    Tweens::LocalRotate(b->transform(), {0, 0, 90}, 1.0f).OnComplete([&] { completes++; });
    Frames(2);
    a1.Pause();
    a2.Pause();
    EXPECT_TRUE(Tweens::IsTweening(a->transform())) << "paused counts as live";
    EXPECT_FALSE(a1.IsPlaying());
    // Kill returns how many tweens it ended, here two, both of them paused.
    EXPECT_EQ(Tweens::Kill(a->transform()), 2);
    EXPECT_FALSE(Tweens::IsTweening(*a));
    EXPECT_TRUE(Tweens::IsTweening(*b));
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(Tweens::Complete(b->transform()), 1);
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(b->transform().localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_FALSE(Tweens::IsTweening(*b));
    EXPECT_EQ(Tweens::Kill(*b), 0);
}

TEST_F(TweenTest, AHandleStaysDeadWhenItsSlotIsReused) {
    auto* o = Make("Box");
    Tween old = Tweens::Move(o->transform(), {1, 0, 0}, 1.0f);
    old.Kill();
    Frames(1); // the slot is freed
    Tween fresh = Tweens::Move(o->transform(), {2, 0, 0}, 1.0f);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    // Neither this call nor the kill above may reach the new tween through the old handle. The new
    // move keeps its single loop and ends after two frames of 0.5 s.
    old.SetLoops(-1);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_EQ(FramesUntilDone(fresh, 0.5), 2);
}

TEST_F(TweenTest, PunchScaleShakesAndReturnsExactlyToTheScaleItHad) {
    auto* o = Make("Box");
    const Vector3 rest{1.1f, 0.9f, 1.3f};
    o->transform().SetLocalScale(rest);
    Tween t = Tweens::PunchScale(o->transform(), {0, -0.4f, 0}, 0.3f, 3, 0.65f);
    float lowest = rest.y, highest = rest.y;
    int frames = 0;
    while (t.IsActive() && frames < 100) {
        Frames(1);
        frames++;
        const Vector3 s = o->transform().localScale();
        // The punch has no x part, so x must not drift by even a rounding error.
        EXPECT_EQ(s.x, rest.x);
        lowest = std::min(lowest, s.y);
        highest = std::max(highest, s.y);
    }
    EXPECT_EQ(frames, 18);
    EXPECT_LT(lowest, rest.y - 0.1f) << "punched down";
    EXPECT_GT(highest, rest.y) << "swings back past the rest scale";
    EXPECT_LT(highest - rest.y, rest.y - lowest) << "elasticity below 1 swings back less";
    EXPECT_EQ(o->transform().localScale(), rest);
}

TEST_F(TweenTest, JumpHopsAndEndsOnTheEndPoint) {
    auto* o = Make("Box");
    o->transform().SetPosition({0, 1, 0});
    const Vector3 slot{4, 1, -2};
    Tween t = Tweens::Jump(o->transform(), slot, 8, 1, 0.3f).SetEase(Ease::Linear);
    rt->Step(0.15);
    EXPECT_NEAR(o->transform().position().y, 1 + 8, 1e-4f) << "top of the hop half-way";
    EXPECT_NEAR(o->transform().position().x, 2, 1e-4f);
    // After 0.15 s of 0.3 s, the remaining 0.15 s takes two frames of 0.1 s.
    EXPECT_EQ(FramesUntilDone(t, 0.1), 2);
    EXPECT_EQ(o->transform().position(), slot);

    // Two hops touch down half-way.
    Tween two = Tweens::Jump(o->transform(), {0, 1, 0}, 2, 2, 1.0f).SetEase(Ease::Linear);
    rt->Step(0.5);
    // Each of the two hops takes 0.5 s, so at 0.5 s the box is back at height 1 between them.
    EXPECT_NEAR(o->transform().position().y, 1, 1e-4f);
    EXPECT_EQ(FramesUntilDone(two, 0.5), 1);
}

TEST_F(TweenTest, ACallbackMayStartTheNextTweenOnTheSameTarget) {
    // The landing in a slot: a jump, and when it completes a punch; the box is busy until both end.
    auto* box = Make("Box");
    bool punched = false;
    Tweens::Jump(box->transform(), {3, 0, 0}, 8, 1, 0.3f).OnComplete([&] {
        punched = true;
        // Started while the jump is still being completed, so adding a tween from a callback has
        // to be allowed, and the target is never without a live tween in between.
        Tweens::PunchScale(box->transform(), {0, -0.4f, 0}, 0.3f, 3, 0.65f);
    });
    Frames(18);
    EXPECT_TRUE(punched);
    EXPECT_TRUE(Tweens::IsTweening(*box));
    // The punch gets no time in the frame that starts it. The jump ends in frame 18 and 0.3 s is
    // 18 more frames, so it is alive at frame 35 and gone at 36.
    Frames(17);
    EXPECT_TRUE(Tweens::IsTweening(*box));
    Frames(1);
    EXPECT_FALSE(Tweens::IsTweening(*box));
    EXPECT_EQ(box->transform().position(), Vector3(3, 0, 0));
    EXPECT_EQ(box->transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, FloatTweensWriteEachValueAndToReadsTheStartWhenItStarts) {
    std::vector<float> values;
    Tween f = Tweens::Float(10, 20, 0.5f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    EXPECT_EQ(FramesUntilDone(f, 0.1), 5);
    ASSERT_EQ(values.size(), 5u);
    // A step comes before the first write, so the first value is a fifth of the way, 12, and the
    // start value 10 is not written.
    EXPECT_NEAR(values[0], 12, 1e-4f);
    EXPECT_EQ(values.back(), 20);

    // The camera zoom: out and back in 0.8 s, on the default ease.
    float size = 5;
    // The setter writes to the variable that supplied the start and end. Both were worked out in
    // this call, as 5 and 6, so the later writes do not move them.
    Tween zoom = Tweens::Float(size, size + 1, 0.4f, [&](float v) { size = v; }).SetLoops(2, LoopType::Yoyo);
    Frames(24);
    EXPECT_NEAR(size, 6, 1e-3f);
    Frames(24);
    EXPECT_FALSE(zoom.IsActive());
    EXPECT_EQ(size, 5);

    float alpha = 0.25f;
    Tween fade =
        Tweens::To([&] { return alpha; }, [&](float v) { alpha = v; }, 1, 0.5f).SetEase(Ease::Linear);
    alpha = 0.5f; // read when the tween starts, not when it is made
    rt->Step(0.25);
    // Half-way from 0.5 to 1 is 0.75. With the start read when the tween was made it would be
    // 0.625.
    EXPECT_NEAR(alpha, 0.75f, 1e-5f);
    EXPECT_EQ(FramesUntilDone(fade, 0.25), 1);
    EXPECT_EQ(alpha, 1);
}

TEST_F(TweenTest, MaterialFloatDiesWithTheOwnerOfTheMaterial) {
    auto* leaf = Make("Leaf");
    MaterialPtr cover = Material::Create("Cover");
    cover->SetFloat("_DissolveValue", 0.2f);
    // The leaf is passed as the owner because the tween is meant to end with the object that shows
    // the material, while the material itself lives on.
    Tween t = Tweens::MaterialFloat(*cover, "_DissolveValue", 1, 0.5f, *leaf).SetEase(Ease::Linear);
    rt->Step(0.25);
    EXPECT_NEAR(cover->GetFloat("_DissolveValue"), 0.6f, 1e-5f);
    runtime().Destroy(leaf);
    rt->Step(0.1);
    rt->Step(0.1);
    EXPECT_FALSE(t.IsActive());
    // After 0.35 s of 0.5 s the value is 0.2 + 0.8 × 0.7 = 0.76. The second step would have taken
    // it to 0.92.
    EXPECT_NEAR(cover->GetFloat("_DissolveValue"), 0.76f, 1e-5f) << "one more step, then nothing";
}

TEST_F(TweenTest, ScaledTimeByDefaultAndUnscaledOnRequest) {
    auto* o = Make("Hand");
    Tween scaled = Tweens::LocalMove(o->transform(), {1, 0, 0}, 0.1f);
    float alpha = 0;
    Tween unscaled = Tweens::Float(0, 1, 0.1f, [&](float v) { alpha = v; }).SetIgnoreTimeScale();
    Time::SetTimeScale(0);
    // Ten frames are about 0.167 s of real time, more than the 0.1 s that both tweens last, yet no
    // scaled time passes.
    Frames(10);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(o->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(unscaled.IsActive());
    EXPECT_EQ(alpha, 1);
}

TEST_F(TweenTest, AnimationCurvesEvaluateByHermiteAndServeAsEases) {
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // With flat tangents the Hermite form is 3t² - 2t³, at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625. Times outside the keys take the value of the nearest end key.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(smooth.Evaluate(-1), 0);
    EXPECT_EQ(smooth.Evaluate(2), 1);
    const AnimationCurve line = AnimationCurve::Linear(0, 2, 2, 6);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 3);
    AnimationCurve keys{{1, 10, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}};
    EXPECT_EQ(keys.keys()[0].time, 0) << "kept in time order";
    EXPECT_FLOAT_EQ(keys.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(keys.Evaluate(1.5f), 5);
    // An infinite tangent makes the segment a step: the value stays at 1 until the next key
    // instead of running through the Hermite formula, which has no finite result here.
    AnimationCurve step{{0, 1, 0, INFINITY}, {1, 3, 0, 0}};
    EXPECT_EQ(step.Evaluate(0.9f), 1);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);

    float v = 0;
    Tween t = Tweens::Float(0, 100, 1.0f, [&](float x) { v = x; }).SetEase(smooth);
    rt->Step(0.25);
    EXPECT_NEAR(v, 15.625f, 1e-3f);
    // The tween still has 0.75 s to run and its setter refers to the local v, so it is ended while
    // v exists.
    t.Kill();
}

TEST_F(TweenTest, EveryEaseRunsFromZeroToOne) {
    // The walk relies on Linear being the first and InOutBounce the last of a gapless enum. An
    // ease added outside that range would not be tested.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); e++) {
        const Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(EaseValue(ease, 0), 0) << e;
        EXPECT_NEAR(EaseValue(ease, 1), 1, 1e-6f) << e;
        EXPECT_NEAR(EaseValue(ease, 0.999f), 1, 0.05f) << e;
        // The probes just inside both ends catch curves that hit 0 and 1 only through a special
        // case and jump right beside them.
        EXPECT_NEAR(EaseValue(ease, 0.001f), 0, 0.05f) << e;
    }
    struct Mid {
        Ease ease;
        float t, value;
    } mids[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutQuint, 0.5f, 0.5f},     {Ease::InSine, 1.0f / 3, 0.1339746f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Mid& m : mids)
        EXPECT_NEAR(EaseValue(m.ease, m.t), m.value, 1e-5f) << static_cast<int>(m.ease);
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0) << "Back pulls back first";
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.2f), 1) << "Elastic overshoots";
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, TweensAreFreedWithTheirRuntime) {
    // A waiter parked on a tween when the runtime goes is dropped, never resumed.
    auto* o = Make("Box");
    bool resumed = false;
    auto waiter = [&]() -> Task<> {
        co_await Tweens::Move(o->transform(), {1, 0, 0}, 10.0f);
        resumed = true;
    };
    waiter().Forget();
    Frames(1);
    // From here on the fixture has no runtime, so its helpers that need one cannot be used in the
    // rest of this test.
    rt.reset();
    EXPECT_FALSE(resumed);
    // The static Tweens calls need a runtime to answer for, and a new one must not inherit the
    // tween left unfinished in the old one.
    Runtime fresh;
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}
