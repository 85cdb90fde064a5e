#include "Scripts/UI/Frame/FPSCounterFrame.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Runtime.h"

FPSCounterFrame::FPSCounterFrame() {
    for (size_t i = 0; i < _fpsNumbers.size(); i++)
        _fpsNumbers[i] = fmt::format("{:02d}", i);
    BindInvokable("UpdateFPS", [this] { UpdateFPS(); });
}

void FPSCounterFrame::Start() {
    InvokeRepeating("UpdateFPS", 0, UpdateInterval);
}

void FPSCounterFrame::Update() {
    _accumulatedFrames += 1;
    _accumulatedTime += engine::Time::deltaTime();
}

void FPSCounterFrame::UpdateFPS() {
    DisplayFPS(_accumulatedFrames / _accumulatedTime);
    ResetCounters();
}

void FPSCounterFrame::DisplayFPS(float fps) {
    if (engine::Text* label = fpsText.Get())
        label->SetText(fmt::format(fmt::runtime(_fpsFormat), GetFPSString(fps)));
}

const std::string& FPSCounterFrame::GetFPSString(float fps) const {
    // Never converted to an integer out of range: not finite is 0, and the clamp comes first
    // (rounding a value within 0 to 60 stays within it).
    if (!std::isfinite(fps)) return _fpsNumbers[0];
    const float limit = static_cast<float>(_fpsNumbers.size() - 1);
    // The default rounding mode: to nearest, a half to the even neighbour.
    const auto n = static_cast<size_t>(std::nearbyint(std::clamp(fps, 0.0f, limit)));
    return _fpsNumbers[n];
}

void FPSCounterFrame::ResetCounters() {
    _accumulatedFrames = 0;
    _accumulatedTime = 0;
}
