/*
 * Keeps the scene references that make up the looks of a leaf, with the colour and the two flags
 * that choose between them. The methods returning a Task run over several frames, while the others
 * apply their change at once.
 */
#pragma once
// The game's piece: one coloured leaf, with its open, closed and secret looks and the changes
// between them.
#include "engine/core/SceneObject.h"
#include "engine/render/Animation.h"
#include "engine/render/Renderer.h"
#include "engine/tasks/Task.h"

class ClothManager;
class ContainerObject;

class LeafObject : public engine::Component {
    KELO_TYPE(LeafObject)

public:
    int Color() const { return color_; }
    // Changes only the stored number; Init is the call that also repaints the open leaf.
    void SetColor(int color) { color_ = color; }

    engine::Ref<engine::Renderer> meshRenderer;
    engine::Ref<engine::Component> lerpAnimator;
    engine::Ref<ClothManager> clothManager;
    engine::Ref<engine::Renderer> secretLeafMaterial;
    engine::Ref<engine::SceneObject> secretParticleEffect;
    engine::Ref<engine::SceneObject> mainLeaf;
    bool isDown = false;
    bool isSecret = false;
    engine::Ref<engine::Renderer> downCloseObjectMesh;
    engine::Ref<engine::SceneObject> mainAnimatorObject;
    engine::Ref<engine::Animator> mainAnimator;
    engine::Ref<engine::Animator> secretAnimator;
    engine::Ref<engine::Renderer> downSecretLeafMaterial;
    engine::Ref<engine::SceneObject> downSecretParticleEffect;

    // Float property of the cover material that the reveals tween to 1, where the cover is fully
    // gone.
    static constexpr const char* kDissolve = "_DissolveValue";

    void Init(int color);
    // Six slots of 60 degrees fill the ring: index 2 gives 120, and index 6 would land on slot 0
    // again.
    static engine::Vector3 GetRotation(int index) { return {0, 0, index * 60.0f}; }
    void SetSecretLeaf();
    void SetDownLeaf(bool iSecret);
    engine::Task<> SetNormalLeaf();
    engine::Task<> SetNormalAndAnimate();
    engine::Task<> AnimateTo(engine::Ref<ContainerObject> containerObject, int index, int delayIndex);

private:
    int color_ = 0;
};
