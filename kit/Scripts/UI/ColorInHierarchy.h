#pragma once
// Marks an object for the hierarchy colouring of the editor; it has no behaviour.
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class ColorInHierarchy : public engine::Component {
    KELO_TYPE(ColorInHierarchy)
};
