#pragma once
// Leans its object against its own motion: the top tilts away from where it moves, up to 25 degrees
// on each axis, and eases back when it stops.
#include "engine/core/SceneObject.h"

class Follower : public engine::Component {
    KELO_TYPE(Follower)

public:
    engine::Vector3 _oldPos;

    void FollowRotation() {}

protected:
    void Start() override;
    void Update() override;
};
