#pragma once
// The boot scene's component: once the analytics service reports that it has initialised, the game
// scene is loaded.
#include "engine/core/SceneObject.h"

class LoadSceneController : public engine::Component {
    KELO_TYPE(LoadSceneController)
public:
    // The consent flags are not read: the game scene loads whatever they say. Reads nothing of the
    // component either, so the handler stays valid after the boot scene is gone.
    static void LoadScene(bool adConsent, bool trackingConsent);

protected:
    void Start() override;
};
