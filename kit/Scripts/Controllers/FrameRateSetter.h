#pragma once
// Sets the application's target frame rate when it starts (the value cut to a whole number).
#include "engine/core/SceneObject.h"

class FrameRateSetter : public engine::Component {
    KELO_TYPE(FrameRateSetter)
public:
    float targetFrameRate = 60;

protected:
    void Start() override;
};
