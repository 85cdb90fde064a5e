#include "Assets/Development Debugger/Scripts/Debugger_Level.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Scripts/General/Save/SaveController.h"

void Debugger_Level::SetUp() {
    engine::Slider* s = slider.Get();
    const int level = SaveController::Level();
    float low = static_cast<float>(std::max(level - kReach, 0));
    float high = static_cast<float>(level + kReach);
    // A jump past the last level would leave the stored index outside the level list.
    if (levelCount) {
        const float last = static_cast<float>(std::max(levelCount() - 1, 0));
        high = std::min(high, last);
        low = std::min(low, high);
    }
    if (!s) {
        WriteLabel(static_cast<float>(level));
        return;
    }
    s->SetMinValue(low);
    s->SetMaxValue(high);
    s->SetValue(static_cast<float>(level));
    // The slider's value: the stored level unless that lies outside the level list.
    WriteLabel(s->value());
}

void Debugger_Level::OnSliderValueChanged() {
    if (const engine::Slider* s = slider.Get()) WriteLabel(s->value());
}

void Debugger_Level::Apply() {
    const engine::Slider* s = slider.Get();
    if (!s) return;
    // The default rounding mode: to nearest, a half to the even neighbour.
    const int level = static_cast<int>(std::nearbyint(s->value()));
    SaveController::SetLevel(level);
    SaveController::SetLevelTotal(level + 1);
    SetUp();
}

void Debugger_Level::WriteLabel(float level) {
    // "F0": no decimals, a half away from zero.
    if (engine::Text* label = currentThemeText.Get())
        label->SetText(fmt::format("{:.0f}", std::round(level + 1)));
}
