#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Scripts/UI/Frame/FPSCounterFrame.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Graphic.h"
#include "support/RuntimeFixture.h"

using testing_support::RuntimeTest;

namespace {

class FPSCounterFrameTest : public RuntimeTest {
protected:
    FPSCounterFrameTest() {
        rt->BeginBatch();
        engine::SceneObject* obj = Make("FPS");
        label = obj->AddComponent<engine::Text>();
        counter = obj->AddComponent<FPSCounterFrame>();
        counter->fpsText = label;
        rt->EndBatch();
    }
    engine::Text* label;
    FPSCounterFrame* counter;
};

} // namespace

TEST_F(FPSCounterFrameTest, TheRateIsRoundedHalfToEvenAndKeptWithinTwoDigits) {
    struct Case {
        float frames, seconds;
        const char* shown;
    };
    for (const Case c :
         {Case{60, 1.0f, "60"}, Case{119, 2.0f, "60"}, Case{121, 2.0f, "60"}, Case{200, 1.0f, "60"},
          Case{29, 1.0f, "29"}, Case{117, 2.0f, "58"}, Case{0.4f, 1.0f, "00"}, Case{1, 2.0f, "00"},
          Case{3, 2.0f, "02"}, Case{-5, 1.0f, "00"}})
        EXPECT_EQ(counter->GetFPSString(c.frames / c.seconds), c.shown) << c.frames << " in " << c.seconds;
}

TEST_F(FPSCounterFrameTest, ARateThatIsInfiniteOrNotANumberShowsZeroWithoutBecomingAnInteger) {
    // Decided: such a rate is never converted to an integer (out of range for it).
    for (const float fps : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(counter->GetFPSString(fps), "00") << fps;
}

TEST_F(FPSCounterFrameTest, TheLabelShowsEachHalfSecondsAverageAndGameTimeThatStandsStillShowsZero) {
    Frames(1);
    EXPECT_EQ(label->text(), "60 FPS") << "the first update runs at once";
    runtime().StepSeconds(0.5);
    EXPECT_EQ(label->text(), "60 FPS");
    for (int i = 0; i < 15; i++)
        runtime().Step(1.0 / 30);
    EXPECT_EQ(label->text(), "30 FPS");

    // No game time passes: frames over zero seconds.
    engine::Time::SetTimeScale(0);
    // The delayed call runs on game time too, so the interval is closed by hand.
    Frames(20);
    counter->UpdateFPS();
    EXPECT_EQ(label->text(), "00 FPS");
    counter->UpdateFPS(); // nothing counted at all: 0 / 0
    EXPECT_EQ(label->text(), "00 FPS");
}
