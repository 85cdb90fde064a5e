#pragma once
// The panel shown at once when the level is won: it pays the level's reward, shows its confetti,
// and its continue loads the next level.
#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "engine/core/SceneObject.h"

class WinPanel : public KUIObject {
    KELO_TYPE(WinPanel)
public:
    // Coins paid for each won level.
    static constexpr int kReward = 10;

    // Set in the scene: the confetti, active while the panel is up.
    engine::Ref<engine::SceneObject> confetiParticle;

    // Subscribes to the level's end on the first initialisation.
    engine::Task<> Initialize(bool isFirstInitialize = false) override;

    // On a win: confetti, the reward, a fresh continue, then the show (no delay).
    void GameEnd(const OnLevelEndSignal& signal);
    // Bound to the continue control: once, switches the panel off and reloads the game scene.
    void Continue();

protected:
    void OnDestroy() override;

private:
    bool _clicked = false;
};
