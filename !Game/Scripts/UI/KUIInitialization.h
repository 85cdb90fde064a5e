#pragma once
// Initialises, once when it starts, the screens that stand in the game scene (the end panels
// subscribe to the level's end then).
#include <vector>

#include "Assets/UI System/Scripts/Core/KUIObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class KUIInitialization : public engine::Component {
    KELO_TYPE(KUIInitialization)
public:
    // Set in the scene, in the order they are initialised.
    std::vector<engine::Ref<KUIObject>> KUIObjects;

protected:
    // Starts Initialize(true) on each listed screen in order, without waiting; an empty entry is
    // logged and skipped.
    void Start() override;
};
