#pragma once
// Removes its object a fixed time after each enabling.
#include "engine/core/SceneObject.h"

class SelfDestroyer : public engine::Component {
    KELO_TYPE(SelfDestroyer)

public:
    float destroyTime = 1;

protected:
    void OnEnable() override;
};
