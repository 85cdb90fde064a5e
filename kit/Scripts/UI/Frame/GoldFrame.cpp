/*
 * Keeps a shown count and a target count. ShowStored sets both from the save, while a "Gold" event
 * starts a CountTo task that moves the shown count towards its target frame by frame. The target
 * doubles as the stop signal: a running count ends once _targetGold differs from its own.
 */
#include "Scripts/UI/Frame/GoldFrame.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <string>

#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Kelo {

namespace {
constexpr const char* kGoldEvent = "Gold";
}

void GoldFrame::Initialize() {
    FrameBase::Initialize();
    ShowStored();
    EventBus::StartListening(kGoldEvent, EventBus::PayloadListener(this, &GoldFrame::OnGoldChanged));
    _created = true;
}

void GoldFrame::ReAssign() {
    ShowStored();
}

void GoldFrame::OnDestroy() {
    // Listening starts in Initialize, so a frame destroyed before that has nothing to take back.
    if (_created)
        EventBus::StopListening(kGoldEvent, EventBus::PayloadListener(this, &GoldFrame::OnGoldChanged));
}

void GoldFrame::ShowStored() {
    _currentGold = _targetGold = SaveController::Money();
    Write();
}

void GoldFrame::Write() {
    if (engine::Text* label = goldText.Get()) label->SetText(std::to_string(_currentGold));
}

void GoldFrame::OnGoldChanged(const EventBus::Payload& payload) {
    const int* count = payload.empty() ? nullptr : std::any_cast<int>(&payload.front());
    if (!count) {
        engine::Log::Error("GoldFrame: the \"Gold\" event carries no coin count (an int first); ignored.");
        return;
    }
    CountTo(engine::Ref<GoldFrame>(this), *count).Forget();
}

engine::Task<> GoldFrame::CountTo(engine::Ref<GoldFrame> frame, int target) {
    frame->_targetGold = target;
    // Starts from the number now shown, so a count that replaces another goes on without a jump.
    const double from = frame->_currentGold;
    const float length = frame->animationDuration;
    float left = length;
    while (left >= 0 && frame->_targetGold == target) {
        // Time comes off before the first write: from 100 to 200 over 1 second, a first frame of
        // 0.25 seconds shows 125.
        left -= engine::Time::deltaTime();
        // A count of no length shows its end at once.
        const double p = length > 0 ? std::clamp(1.0 - left / length, 0.0, 1.0) : 1.0;
        // The nearest whole number, a half to the even neighbour (the default rounding mode).
        frame->_currentGold = static_cast<int>(std::nearbyint(from + (target - from) * p));
        frame->Write();
        co_await engine::Tasks::NextFrame(engine::GetCancellationTokenOnDestroy(*frame));
        // Must come before the loop condition, which reads through frame.
        if (!frame) co_return;
    }
}

} // namespace Kelo
