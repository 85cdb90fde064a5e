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
    EXPECT_GE(changes, 10);

    Tween back = Tweens::Fade(*group, 1.0f, 1.0f);
    runtime().Destroy(panel);
    Frames(3);
    EXPECT_FALSE(back.IsActive());
}
