#pragma once
// The first-level tutorial. Only the close that an accepted box tap asks for lives here so far; the
// set-up and the pointer come with the screens.
#include "Scripts/General/MonoSingleton.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

class TutorialManager : public MonoSingleton<TutorialManager> {
    KELO_TYPE(TutorialManager)

public:
    engine::Ref<engine::SceneObject> panel;
    // The tap target the set-up switched off (the second line's front box).
    engine::Ref<engine::SphereCollider> containerObject;

    // Switches the tap target back on, hides the panel and the tutorial itself; harmless when repeated.
    void CloseTutorial();
};
