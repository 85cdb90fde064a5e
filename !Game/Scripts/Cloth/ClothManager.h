#pragma once
// Runs a leaf's cloth only while the leaf moves (and not in its first second).
#include "engine/core/SceneObject.h"
#include "engine/render/Cloth.h"

class ClothManager : public engine::Component {
    KELO_TYPE(ClothManager)

public:
    engine::Ref<engine::Cloth> cloth;
    engine::Vector3 oldpos;
    float _t = 0;
    float startTimer = 1;
    bool block = false;

    void ClothReset();

protected:
    void Start() override;
    void Update() override;

private:
    void SetCloth(bool on);
};
