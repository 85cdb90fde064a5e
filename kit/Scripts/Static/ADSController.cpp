/*
 * Logs interstitial and rewarded-video requests in place of showing them. Start lets only the
 * registered instance detach itself, survive loads and begin the loop, which calls
 * ShowInterstitial after each delay. That method holds the rate limit, so direct calls and the
 * loop share one timestamp.
 */
#include "Scripts/Static/ADSController.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tasks/Cancellation.h"

void ADSController::ShowInterstitial() {
    ADSController* self = _instance.Get();
    if (!self) return;
    const float now = static_cast<float>(engine::Runtime::Current().time().time);
    // The last time starts at 0, so with a duration of 45 the first log needs a clock past 45.
    if (now <= self->_lastInterstitialTime + self->interstitialDuration) return;
    self->_lastInterstitialTime = now;
    engine::Log::Info("Interstitial");
}

void ADSController::ShowRewardedVideo(const std::string& placement, const std::function<void(bool)>& result) {
    if (result) result(true);
    engine::Log::Info("ShowRewardedVideo:" + placement);
}

void ADSController::Start() {
    if (_instance.Get() != this) return;
    if (transform().parent()) transform().SetParent(nullptr);
    engine::DontDestroyOnLoad(&gameObject());
    if (autoInterstitial)
        AutoInterstitial(engine::Ref<ADSController>(this), engine::GetCancellationTokenOnDestroy(*this))
            .Forget();
}

engine::Task<> ADSController::AutoInterstitial(engine::Ref<ADSController> self,
                                               engine::CancellationToken token) {
    while (self) {
        ShowInterstitial();
        co_await engine::Tasks::DelaySeconds(self->autoInterstitialLoopDelay, token);
    }
}
