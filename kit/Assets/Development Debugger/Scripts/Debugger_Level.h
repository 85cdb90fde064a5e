#pragma once
// The debug menu's level jump: a slider within ten levels of the stored one and a label with the
// level number it points at; Apply stores the chosen level. The stored values change, not the
// running level.
#include <functional>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

class Debugger_Level : public engine::Component {
    KELO_TYPE(Debugger_Level)
public:
    // How far the slider reaches either way from the stored level.
    static constexpr int kReach = 10;

    // Set in the scene.
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> currentThemeText;
    // The number of levels in the level asset the menu is given; the slider never goes past the
    // last one. Unset, only the reach limits it.
    std::function<int()> levelCount;

    // Bound to the slider's change: the label follows the slider.
    void OnSliderValueChanged();
    // Bound to a button: stores the slider's level (and the shown number after it), then centres
    // the slider on it.
    void Apply();

protected:
    void OnEnable() override { SetUp(); }

private:
    void SetUp();
    void WriteLabel(float level);
};
