#pragma once
// The debug button: stays shown only in developer mode; outside it, it switches its object off
// whenever it is switched on.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class DevelopmentButton : public engine::Component {
    KELO_TYPE(DevelopmentButton)

protected:
    void OnEnable() override;
};
