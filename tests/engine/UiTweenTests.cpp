/*
 * Checks that UI tweens carry a canvas group's alpha and a slider's value to their targets, and
 * that they stop once the object or component behind them is destroyed. The tests build objects
 * through the fixture, start tweens on the components and call Frames to advance time. The Tween
 * handles kept by the tests outlive their targets, so they can still be asked whether the tween is
 * active.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiTweens.h"
#include "support/RuntimeFixture.h"

using namespace engine;

class UiTweenTest : public testing_support::RuntimeTest {};

TEST_F(UiTweenTest, FadeAndSliderValueReachTheirEndAndDieWithTheirObject) {
    auto* panel = Make("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    Tweens::Fade(*group, 0.0f, 0.5f);
    auto* bar = Make("Bar");
    auto* slider = bar->AddComponent<Slider>();
    slider->SetMaxValue(10);
    int changes = 0;
    slider->onValueChanged.AddListener([&](float) { changes++; });
    Tweens::Value(*slider, 10.0f, 0.25f).SetEase(Ease::Linear);
    Frames(40);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    // At least 10 changes show that the slider moved in steps and notified its listener along the
    // way, not in one jump to 10.
    EXPECT_GE(changes, 10);

    Tween back = Tweens::Fade(*group, 1.0f, 1.0f);
    runtime().Destroy(panel);
    Frames(3);
    EXPECT_FALSE(back.IsActive());
}

TEST_F(UiTweenTest, AFadeOrSliderTweenDiesSilentlyWithItsComponent) {
    // The component goes, its object stays: the tween stops without touching the freed component.
    auto* panel = Make("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* slider = panel->AddComponent<Slider>();
    int completes = 0;
    Tween fade = Tweens::Fade(*group, 0.0f, 0.5f).OnComplete([&] { completes++; });
    Tween value = Tweens::Value(*slider, 1.0f, 0.5f).OnComplete([&] { completes++; });
    Frames(3);
    EXPECT_TRUE(Tweens::IsTweening(*group)) << "the component is the target";
    EXPECT_FALSE(Tweens::IsTweening(*panel));
    runtime().Destroy(group);
    runtime().Destroy(slider);
    Frames(40);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(value.IsActive());
    // Forty frames are enough for a 0.5 s tween to finish, as the first test shows, so zero
    // completions means both were stopped rather than completed.
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(panel->GetComponent<CanvasGroup>(), nullptr);
}
