#pragma once
// The panel shown one second after a lost level: a play-on for coins that resumes the lost board
// where it stood (green when the coins reach the price, gray otherwise) and a continue that replays
// the level from its first stage.
#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "engine/core/SceneObject.h"

class LosePanel : public KUIObject {
    KELO_TYPE(LosePanel)
public:
    // Seconds of game time between the level's end and the start of the show, and between a paid
    // play-on and the resumed play.
    static constexpr float kShowDelay = 1;
    static constexpr float kPlayOnDelay = 1;

    // Set in the scene: the play-on control shown when the coins fall short, and the one shown
    // when they reach `price`.
    engine::Ref<engine::SceneObject> grayButton;
    engine::Ref<engine::SceneObject> greenButton;
    // The play-on's cost in coins.
    int price = 100;

    // Subscribes to the level's end on the first initialisation.
    engine::Task<> Initialize(bool isFirstInitialize = false) override;
    // Picks the play-on control by the coins now, waits kShowDelay, then shows.
    engine::Task<> Show() override;
    engine::Task<> Hide() override;

    // On a loss: a fresh opening (continue and play-on armed again), then the show.
    void GameEnd(const OnLevelEndSignal& signal);
    // Bound to the green control. Once per opening, and only when the coins reach the price
    // (otherwise the fail preset and nothing taken); the control stops taking taps at once.
    void PlayOn();
    // The resumed play, kPlayOnDelay after the payment.
    void PlayOnTrigger();
    // Bound to the green control after PlayOn.
    void HidePanel();
    // Bound to the continue control: once, reloads the game scene.
    void Continue();

    // Whether this opening's play-on was taken.
    bool playedOn() const { return _playedOn; }

protected:
    void OnDestroy() override;

private:
    engine::Task<> DelayedShow(engine::Ref<LosePanel> self);
    void SetGreenInteractable(bool on) const;

    bool _clicked = false;
    bool _playedOn = false;
};
