#pragma once
// Stands where an advertising service would be: it shows nothing and only writes log lines. An
// automatic loop asks for an interstitial every few seconds; one is "shown" at most once per
// interstitialDuration of game time.
#include <functional>
#include <string>

#include "Scripts/General/MonoCreatableSingleton.h"
#include "engine/tasks/Task.h"

class ADSController : public Kelo::MonoCreatableSingleton<ADSController> {
    KELO_TYPE(ADSController)
public:
    float interstitialDuration = 45;
    bool autoInterstitial = true;
    float autoInterstitialLoopDelay = 5;

    // With the registered instance (none: nothing): logs "Interstitial" when more than
    // interstitialDuration has passed since the last one.
    static void ShowInterstitial();
    // Calls `result` with true at once, then logs the placement.
    static void ShowRewardedVideo(const std::string& placement, const std::function<void(bool)>& result);

protected:
    void Start() override;

private:
    static engine::Task<> AutoInterstitial(engine::Ref<ADSController> self, engine::CancellationToken token);
    float _lastInterstitialTime = 0;
};
