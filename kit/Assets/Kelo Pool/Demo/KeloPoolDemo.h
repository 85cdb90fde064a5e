#pragma once
// The pool's sample: R fires two pooled effects from the origin, one upwards and one downwards,
// and a label says so.
#include <string>

#include "Assets/Kelo Pool/Scripts/Objects/ParticlePoolObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Gui.h"

class KeloPoolDemo : public engine::Component {
    KELO_TYPE(KeloPoolDemo)
public:
    static constexpr int kPoolSize = 10;
    static constexpr const char* kHint = "Press R to get object from pool while playing";

    // Set in the scene: the effect's template.
    engine::Ref<ParticlePoolObject> particlePoolObject;

    // Takes the two copies.
    void GetObject();

protected:
    void Start() override;
    // The key, then the immediate-mode labels (the engine's immediate-mode pass is the frame).
    void Update() override;

private:
    void OnGUI();
};
