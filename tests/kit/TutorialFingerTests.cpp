/*
 * Drives a tutorial hand through its press, move and release gesture frame by frame and checks
 * what it shows against the clock. A fixture builds the camera, the targets and the hand, then
 * tests call Play or Stop, let time pass with Run and look at the samples it returns. Timings add
 * up from the start of Play: a fade of 0.1 s, a press of 0.2 s, a pause of 0.2 s, then the move.
 * Tests that need a certain phase reach it by running exactly that sum, so a changed duration
 * shifts them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Assets/Tutorial Finger/Scripts/TutorialFinger.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

using engine::SceneObject;
using engine::Vector3;
using testing_support::RuntimeTest;

namespace {

// One frame in seconds. Tolerances are multiples of it because a change can only be seen at the
// end of a frame.
constexpr double kFrame = 1.0 / 60.0;

// The hand as it stands after one frame. The time is real time, so samples stay comparable while
// the game's time scale is 0.
struct Sample {
    double real;
    float scale;
    bool pressedShown;
    Vector3 position;
    float alpha;
};

class TutorialFingerTest : public RuntimeTest {
protected:
    TutorialFingerTest() {
        engine::Input::SetScreenSize(540, 960);
        // The batch stays open until both pictures are assigned, since AddComponent returns the
        // finger before its fields can be filled in.
        rt->BeginBatch();
        SceneObject* camObj = Make("Camera");
        camObj->transform().SetPosition({0, 0, -10});
        camObj->AddComponent<engine::Camera>()->SetTaggedMain(true);
        box = Make("Box");
        box->transform().SetPosition({1, 2, 0});
        a = UiTarget("A", {100, 100, 0});
        b = UiTarget("B", {550, 100, 0});
        tutorial = Make("Tutorial");
        SceneObject* hand = Make("Hand", &tutorial->transform());
        engine::RectTransform::Of(*hand);
        // Set before the finger component is added, because the released and pressed sizes are
        // taken from this scale: 2 gives 2.0 and 1.8.
        hand->transform().SetLocalScale({2, 2, 2});
        finger = hand->AddComponent<TutorialFinger>();
        finger->normalFinger = Make("Normal", &hand->transform())->AddComponent<engine::Image>();
        finger->clickFinger = Make("Click", &hand->transform())->AddComponent<engine::Image>();
        rt->EndBatch();
        Frames(2); // a frame time exists before the first Play
        // The box stands in the world, so the hand is expected at its projection through the main
        // camera. The UI targets are expected at their own positions instead.
        boxPoint = engine::Camera::main()->WorldToScreenPoint(box->transform().position());
    }
    SceneObject* UiTarget(const char* name, Vector3 at) {
        SceneObject* obj = Make(name);
        engine::RectTransform::Of(*obj);
        obj->transform().SetPosition(at);
        return obj;
    }
    Sample Now() const {
        return {rt->time().realtimeSinceStartup, finger->transform().localScale().x,
                finger->clickFinger->enabled(), finger->transform().position(), finger->canvasGroup->alpha()};
    }
    // Steps until the given real time has passed and keeps one sample per frame. The 1e-9 absorbs
    // rounding in the summed frame times, which could otherwise add a frame: 0.2 s at 60 frames a
    // second is 12 samples.
    std::vector<Sample> Run(double seconds) {
        std::vector<Sample> out;
        const double end = rt->time().realtimeSinceStartup + seconds - 1e-9;
        while (rt->time().realtimeSinceStartup < end) {
            Frames(1);
            out.push_back(Now());
        }
        return out;
    }
    // Real times at which the pressed picture appeared.
    static std::vector<double> Presses(const std::vector<Sample>& samples) {
        // Compares neighbouring samples, so a pressed picture that is already up in the first
        // sample does not count as a press.
        std::vector<double> out;
        for (size_t i = 1; i < samples.size(); i++)
            if (samples[i].pressedShown && !samples[i - 1].pressedShown) out.push_back(samples[i].real);
        return out;
    }

    SceneObject* box;
    SceneObject* a;
    SceneObject* b;
    SceneObject* tutorial;
    TutorialFinger* finger;
    Vector3 boxPoint;
};

} // namespace

TEST_F(TutorialFingerTest, CreationTakesTheSizesAndShowsTheReleasedHandOnItsOwnCanvasGroup) {
    EXPECT_FLOAT_EQ(finger->releasedScale(), 2.0f);
    EXPECT_FLOAT_EQ(finger->pressedScale(), 1.8f);
    EXPECT_EQ(finger->cam.Get(), engine::Camera::main());
    EXPECT_EQ(finger->canvasGroup.Get(), finger->GetComponent<engine::CanvasGroup>());
    EXPECT_TRUE(finger->normalFinger->enabled());
    EXPECT_FALSE(finger->clickFinger->enabled());
}

TEST_F(TutorialFingerTest, PlayOnOneSceneObjectPressesAndReleasesOnItsScreenPointAboutOnceASecond) {
    // Starting from invisible makes the end of the fade observable as the first sample with alpha
    // 1.
    finger->canvasGroup->SetAlpha(0);
    const double start = rt->time().realtimeSinceStartup;
    finger->Play(&box->transform(), &box->transform());
    EXPECT_EQ(finger->index(), 0);
    const std::vector<Sample> s = Run(3.2);

    // The fade of 0.1 s comes first, then the press of 0.2 s.
    const auto faded = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.alpha == 1.0f; });
    ASSERT_NE(faded, s.end());
    EXPECT_NEAR(faded->real - start, 0.1, 1.5 * kFrame);
    const std::vector<double> presses = Presses(s);
    ASSERT_GE(presses.size(), 3u);
    EXPECT_NEAR(presses[0] - faded->real, 0.2, 1.5 * kFrame);
    // A cycle without travel takes 1 s: the pressed picture is up for 0.6 s and the released one
    // for 0.4 s.
    for (size_t i = 1; i < presses.size(); i++)
        EXPECT_NEAR(presses[i] - presses[i - 1], 1.0, 2.5 * kFrame) << "cycle " << i;

    for (size_t i = 1; i < s.size(); i++) {
        EXPECT_EQ(s[i].position, boxPoint) << "moves nowhere";
        if (s[i].pressedShown != s[i - 1].pressedShown) {
            EXPECT_FLOAT_EQ(s[i].scale, s[i].pressedShown ? 1.8f : 2.0f) << "the picture swaps at the end";
        }
    }
    // Within the first press the hand shrinks steadily, and stays pressed for the pause and the
    // move before the release (0.2 + 0.2 s) brings it back.
    const auto pressedAt = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.pressedShown; });
    // Six frames are 0.1 s, half of the press, so the scale should be near 1.9. The presses
    // asserted above guarantee that this sample and the later release exist.
    EXPECT_LT((pressedAt - 6)->scale, 2.0f);
    EXPECT_GT((pressedAt - 6)->scale, 1.8f);
    const auto releasedAt = std::find_if(pressedAt, s.end(), [](const Sample& x) { return !x.pressedShown; });
    EXPECT_NEAR(releasedAt->real - pressedAt->real, 0.6, 2.5 * kFrame);
}

TEST_F(TutorialFingerTest, TheFadeRunsOnGameTimeWhileTheGestureRunsOnRealTime) {
    finger->canvasGroup->SetAlpha(0);
    engine::Time::SetTimeScale(0);
    Frames(1); // the fade's first step adds the time of the frame it starts in
    finger->Play(&box->transform(), &box->transform());
    std::vector<Sample> s = Run(1.5);
    EXPECT_FLOAT_EQ(s.back().alpha, 0.0f) << "the fade holds";
    EXPECT_TRUE(Presses(s).empty()) << "so the loop never starts";

    engine::Time::SetTimeScale(1);
    // Enough game time for the 0.1 s fade to finish and the loop to start before the time scale
    // goes back to 0.
    Run(0.15);
    EXPECT_FLOAT_EQ(finger->canvasGroup->alpha(), 1.0f);
    engine::Time::SetTimeScale(0);
    s = Run(2.5);
    const std::vector<double> presses = Presses(s);
    ASSERT_GE(presses.size(), 2u) << "a running loop keeps its pace";
    EXPECT_NEAR(presses[1] - presses[0], 1.0, 2.5 * kFrame);
}

TEST_F(TutorialFingerTest, APressCutShortByPlayIsResetByTheMoveLoopButNotByTheTapLoop) {
    struct Case {
        bool tapLoop;
        int index;
    };
    // Both cases cut a move loop in mid-press and differ only in the second Play, whose loop shows
    // in the index: 0 with two targets, 1 with one.
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.tapLoop ? "tap loop" : "move loop");
        finger->Play(&box->transform(), &box->transform());
        Run(0.1 + 0.1); // the fade and half the press
        // Halfway from 2.0 to 1.8 is 1.9; the two asserts make sure the cut really falls inside
        // the press.
        const float cut = finger->transform().localScale().x;
        ASSERT_LT(cut, 1.95f);
        ASSERT_GT(cut, 1.85f);
        if (c.tapLoop)
            finger->Play(&box->transform());
        else
            finger->Play(&box->transform(), &box->transform());
        EXPECT_EQ(finger->index(), c.index);
        float highest = 0;
        // Covers the new fade and half of the new press. A reset shows as a scale near 2.0, while
        // a continued press never rises above the cut.
        for (const Sample& x : Run(0.2))
            highest = std::max(highest, x.scale);
        if (c.tapLoop)
            EXPECT_LE(highest, cut + 1e-6f) << "the press goes on from where it was cut";
        else
            EXPECT_GT(highest, cut + 0.05f) << "back to full size first";
        Run(1.2); // let the cycle settle before the next case
    }
}

TEST_F(TutorialFingerTest, StopFadesOutFromTheCurrentAlphaAndLeavesTheHandWhereItIs) {
    finger->Play(&a->transform(), &b->transform());
    Run(0.1 + 0.2 + 0.2 + 0.5); // halfway through the move
    // A value other than 1 tells a fade from the current alpha apart from one that begins at full.
    finger->canvasGroup->SetAlpha(0.6f);
    const Sample before = Now();
    ASSERT_GT(before.position.x, 150.0f);
    ASSERT_LT(before.position.x, 500.0f);
    finger->Stop();
    const std::vector<Sample> s = Run(0.5);
    // The third sample is 0.05 s into the fade, so half of 0.6 is left: 0.3.
    EXPECT_NEAR(s[2].alpha, 0.6f * (1 - 3 * kFrame / 0.1), 1e-3f) << "from 0.6, linearly over 0.1 s";
    EXPECT_FLOAT_EQ(s.back().alpha, 0.0f);
    EXPECT_EQ(s.back().position, before.position);
    EXPECT_EQ(s.back().scale, before.scale);
}

TEST_F(TutorialFingerTest, TheMoveRunsAtItsSpeedAndTheEndIsReadAfreshOnEachPassOnly) {
    finger->Play(&a->transform(), &b->transform()); // 450 units at 450 per second
    std::vector<Sample> s = Run(0.1 + 0.2 + 0.2 + 0.5);
    EXPECT_NEAR(s.back().position.x, 100 + 225, 450 * 1.5 * kFrame) << "linear, halfway after 0.5 s";
    b->transform().SetPosition({550, 400, 0});
    // The move has 0.5 s left; the extra 0.05 s lands in the pause behind it, where the hand rests
    // on its end.
    s = Run(0.55);
    EXPECT_EQ(s.back().position, Vector3(550, 100, 0)) << "the running move keeps its end";
    // The pauses, the release and the next press (1 s), then 541 units from the start (1.2 s).
    s = Run(0.95 + 1.2 + 0.1);
    // The 0.95 s is the 1 s between moves less the 0.05 s already spent, and the last 0.1 s puts
    // the sample in the pause after the second move.
    EXPECT_EQ(s.back().position, Vector3(550, 400, 0)) << "the next pass heads for the moved end";
}

TEST_F(TutorialFingerTest, ASpeedOfZeroOrBelowIsRaisedToTheSmallestSpeed) {
    // Decided: the speed the move divides by is never 0 or less.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is in the list because it fails every ordered comparison, so a plain check for zero or
    // below would let it through.
    for (const float speed : {0.0f, -100.0f, nan}) {
        SCOPED_TRACE(speed);
        finger->Play(&a->transform(), &b->transform(), speed);
        Run(0.1 + 0.2 + 0.2 + 1.0);
        const Vector3 at = finger->transform().position();
        EXPECT_TRUE(std::isfinite(at.x));
        EXPECT_GT(at.x, 100.0f) << "it moves";
        // The hand has moved for about 1 s, so it should be one second's travel from the start;
        // the factor 1.5 leaves room for frame rounding.
        EXPECT_LT(at.x, 100.0f + TutorialFinger::kMinLerpSpeed * 1.5f) << "at the smallest speed, no jump";

        finger->Play(&box->transform(), &box->transform(), speed);
        // The previous case left the pressed picture up, so the first press shows no change.
        EXPECT_GE(Presses(Run(2.5)).size(), 2u) << "a move of no length still ends at once";
    }
    // Follows the bad speeds on purpose: 450 units in 1 s proves that a speed passed to Play does
    // not stick.
    finger->Play(&a->transform(), &b->transform());
    Run(0.1 + 0.2 + 0.2 + 1.0 + 0.05);
    EXPECT_EQ(finger->transform().position().x, 550.0f) << "Play without a speed restores the own one";
}

TEST_F(TutorialFingerTest, ATargetDestroyedDuringTheGestureEndsItWithAWarning) {
    finger->Play(&a->transform(), &b->transform());
    // Still in the press, so the target vanishes before the move would read it at 0.5 s.
    Run(0.2);
    rt->Destroy(b);
    const std::vector<Sample> s = Run(2.0);
    EXPECT_EQ(s.back().position, s.front().position);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "a target is gone"));
}

TEST_F(TutorialFingerTest, SwitchingOffAnObjectAboveEndsTheGestureForGood) {
    finger->Play(&box->transform(), &box->transform());
    Run(0.2);
    tutorial->SetActive(false);
    Frames(1);
    tutorial->SetActive(true);
    const float scale = finger->transform().localScale().x;
    // Longer than a full cycle, so a gesture that resumed after the switch would show a press
    // here.
    const std::vector<Sample> s = Run(1.5);
    EXPECT_TRUE(Presses(s).empty());
    EXPECT_EQ(s.back().scale, scale);
}
