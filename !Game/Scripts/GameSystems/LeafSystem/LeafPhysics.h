#pragma once
// A cloth piece that leaves its parent when it starts and switches its cloth by its own motion.
#include "engine/core/SceneObject.h"
#include "engine/render/Cloth.h"

class LeafPhysics : public engine::Component {
    KELO_TYPE(LeafPhysics)

public:
    engine::Ref<engine::SceneObject> _parent;
    engine::Vector3 _startPosition;
    engine::Vector3 _breakPoint;
    engine::Ref<engine::SceneObject> _moveObject;
    float _multiplier = 1;
    float horizontalAngle = 0;
    float verticalAngle = 0;
    engine::Vector3 oldpos;
    float t = 1;
    engine::Ref<engine::Cloth> cloth;

protected:
    void Start() override;
    void Update() override;
};
