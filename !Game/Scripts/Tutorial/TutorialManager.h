#pragma once
// The first-level tutorial: half a second after the scene starts on level index 0 it shows its
// panel and a hand pressing on the front box of the first box line, and makes the front box of the
// second line untappable; the first tap that a box line accepts closes it for the rest of the scene.
// On every other level it switches itself off when it starts.
#include "Assets/Tutorial Finger/Scripts/TutorialFinger.h"
#include "Scripts/General/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

class TutorialManager : public MonoSingleton<TutorialManager> {
    KELO_TYPE(TutorialManager)

public:
    // Seconds of game time from the start to the set-up.
    static constexpr float kInitDelay = 0.5f;

    // Set in the scene: the panel, the local positions given to the first bucket line's front
    // bucket and the first box line's front box, and the pointer hand.
    engine::Ref<engine::SceneObject> panel;
    engine::Vector3 upPos{};
    engine::Vector3 downPos{};
    engine::Ref<TutorialFinger> finger;
    // Filled by the set-up (anything set before is replaced): the pieces it points at, and the tap
    // target it switched off (the second line's front box).
    engine::Ref<engine::SceneObject> plane_up;
    engine::Ref<engine::SceneObject> plane_down;
    engine::Ref<engine::SphereCollider> containerObject;

    // The set-up: reads the front pieces of stage 0, switches off the second line's front box and
    // shows the hand and the panel. Missing pieces are logged; without the first line's front box
    // there is nothing to point at and the tutorial switches itself off. Does nothing once closed.
    void InitTutorial();
    // Switches the tap target back on, hides the panel and the tutorial, and drops a set-up still
    // pending, so nothing brings the tutorial back in this scene; harmless when repeated.
    void CloseTutorial();

    bool closed() const { return _closed; }

protected:
    void Start() override;

private:
    bool _closed = false;
};
