#pragma once
// The cloth simulation stand-in: only its on/off switch (the component's enabled flag) matters to
// the game, which runs a leaf's cloth only while the leaf moves.
#include "engine/core/SceneObject.h"

namespace engine {

class Cloth : public Component {
    KELO_TYPE(Cloth)
public:
    // Whether the simulation runs now: switched on, on an active object.
    bool isSimulating() const { return isActiveAndEnabled(); }
};

} // namespace engine
