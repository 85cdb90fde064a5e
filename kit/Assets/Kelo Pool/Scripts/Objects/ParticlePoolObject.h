#pragma once
// Sits on a particle-effect template: plays the effect each time the copy is enabled and hands the
// copy back (destroying it) `duration` seconds later.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Particles.h"

class ParticlePoolObject : public engine::Component {
    KELO_TYPE(ParticlePoolObject)
public:
    ParticlePoolObject();

    engine::Ref<engine::ParticleSystem> particleItem;
    bool clearOnPlay = false;
    bool stopWhenDisabling = false;
    // Seconds from enabling to handing back.
    float duration = 3;

    // Stops the effect when asked to, deactivates the copy and hands it back.
    void Disable();
    // What the editor does when the values are checked: without an effect set, take the object's
    // own particle system and its duration.
    void OnValidate();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
