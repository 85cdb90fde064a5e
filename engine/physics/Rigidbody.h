#pragma once
// A physics body reduced to what the game's code reads and writes: its velocity. There is no
// simulation; nothing moves the object by it.
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Rigidbody : public Component {
    KELO_TYPE(Rigidbody)
public:
    Vector3 velocity() const { return velocity_; }
    void SetVelocity(Vector3 v) { velocity_ = v; }

private:
    Vector3 velocity_{};
};

} // namespace engine
