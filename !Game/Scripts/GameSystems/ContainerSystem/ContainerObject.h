#pragma once
// One box of the bottom board: one colour, up to six leaves on a ring. Built pre-filled from its
// record, closed while it waits behind the front, tapped into the connector, filled there by the
// rule engine, and sent out once full.
#include <vector>

#include "Scripts/Level Assets/PieceData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/layout/CircleLayout.h"
#include "engine/layout/CurveAnimator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tasks/Task.h"
#include "engine/tween/AnimationCurve.h"

class ConnectorController;
class ContainerController;
class ContainerCouple;
class ContainerLine;
class LeafObject;

class ContainerObject : public engine::Component {
    KELO_TYPE(ContainerObject)

public:
    using Data = ContainerObjectData;
    static constexpr int MAX_LEAF_COUNT = 6;

    bool IsMoving() const { return isMoving_; }
    void SetIsMoving(bool v) { isMoving_ = v; }
    bool IsJumping() const { return isJumping_; }
    void SetIsJumping(bool v) { isJumping_ = v; }
    bool IsCarrying() const { return isCarrying_; }
    void SetIsCarrying(bool v) { isCarrying_ = v; }
    bool IsAnimating() const { return isAnimating_; }
    void SetIsAnimating(bool v) { isAnimating_ = v; }

    engine::Ref<engine::CircleLayout> circleLayout;
    engine::Ref<engine::CurveAnimator> curveAnimator;
    engine::Ref<ContainerController> _containerController;
    engine::AudioClipPtr clickSound;
    engine::AudioClipPtr getLeafSound;
    engine::AudioClipPtr completeSound;
    engine::Ref<engine::SceneObject> leafParent;
    engine::Ref<engine::SceneObject> leafMoveParent;
    engine::Ref<engine::SceneObject> coupleObject;
    bool IsCouple = false;
    bool isSecret = false;
    engine::MaterialPtr normalMaterial;
    engine::MaterialPtr secretMaterial;
    engine::Ref<engine::Renderer> skin;
    // Renderers besides the body that wear the box's colour (its secret look until revealed).
    std::vector<engine::Ref<engine::Renderer>> colorParts;
    std::vector<engine::Ref<LeafObject>> Leaves;
    engine::Ref<ContainerLine> _line;
    int assignedColor = 0;
    engine::Ref<ContainerCouple> couple;
    engine::Ref<engine::SceneObject> completeParticleEffect;
    engine::AnimationCurve goOutCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    bool _isOut = false;
    bool IsBoxTask = false;
    engine::Ref<engine::SceneObject> spin;
    bool isBusy = false;

    bool IsOut() const { return _isOut; }
    engine::SceneObject* GetLeafParent() const { return leafParent.Get(); }
    bool CanFiltredByTaskManager() const { return !_isOut && !isJumping_ && !IsBoxTask && !isAnimating_; }
    int LeafCount() const { return static_cast<int>(Leaves.size()); }

    // First part at once, second part (couple set-up, closed looks) one frame later, for a box
    // still in its line's slots by then.
    engine::Task<> Init(engine::Ref<ContainerLine> line, engine::Vector3 posOffset,
                        const Data& bucketObjectData);
    void Click();
    engine::Task<> AddLeaf(engine::Ref<LeafObject> leaf);
    engine::Task<> GoOut(engine::Ref<ConnectorController> connector);
    void Clear(bool addToPool);
    void RemoveLeaves();
    void ReserveLeafRoom();
    void Unhidden();
    void Front();
    bool CanMoveForward() const;
    engine::Task<> MoveOnTheTarget(engine::Ref<engine::SceneObject> slotPosition, float duration);

private:
    // The body's first material slot and the colour parts take this material.
    void ApplySkin(const engine::MaterialPtr& material);

    bool isMoving_ = false;
    bool isJumping_ = false;
    bool isCarrying_ = false;
    bool isAnimating_ = false;
};
