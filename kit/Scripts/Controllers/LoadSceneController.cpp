#include "Scripts/Controllers/LoadSceneController.h"

#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"

namespace {
constexpr int kGameScene = 1;
}

void LoadSceneController::Start() {
    // Never unsubscribed; bound to this component, so once it is destroyed (with the boot scene) a
    // later event no longer reaches it.
    engine::Ref<LoadSceneController> self(this);
    engine::Analytics::AddInitializationFinishedListener(this, [self](bool adConsent, bool trackingConsent) {
        if (LoadSceneController* c = self.Get()) c->LoadScene(adConsent, trackingConsent);
    });
}

void LoadSceneController::LoadScene(bool, bool) {
    engine::Runtime::Current().LoadScene(kGameScene);
}
