#pragma once
// A bucket: up to six coloured leaves on a circle. It glides to its slot as its line advances and
// spins its circle to hand promised leaves, one by one, to a box in the connector.
#include <functional>
#include <vector>

#include "Scripts/Level Assets/ItemParams.h"
#include "Scripts/Level Assets/PieceData.h"
#include "engine/core/BlockPool.h"
#include "engine/core/SceneObject.h"
#include "engine/layout/CircleLayout.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tasks/Task.h"

class BucketController;
class ContainerObject;
class LeafObject;

class BucketObject : public engine::Component {
    KELO_TYPE(BucketObject)

public:
    using Data = BucketObjectData;
    using LeafList = engine::PoolVector<engine::Ref<LeafObject>>;

    bool IsMoving() const { return isMoving_; }

    engine::Ref<engine::CircleLayout> circleLayout;
    engine::Ref<engine::SceneObject> leafParent;
    bool isSecret = false;
    engine::MaterialPtr normalMaterial;
    engine::MaterialPtr secretMaterial;
    engine::Ref<engine::Renderer> skin;
    // The leaves the bucket still owns; a leaf leaves as soon as a request promises it.
    LeafList Leaves;
    bool _isTasking = false;
    int _waitingTaskCount = 0;

    const ItemParams* itemParams() const;

    void Init(engine::Vector3 targetPosition, const Data& data);
    void Unhidden();
    engine::Task<> Move(engine::Vector3 position, int i);
    // Hands every leaf back to the pool.
    void RemoveLeaves();
    // Spins until each leaf points at the receiver's leaf holder and hands it over (onRemove).
    engine::Task<> RemoveLeaves(LeafList leaves, engine::Ref<ContainerObject> receiverObject,
                                engine::Ref<BucketController> controller,
                                std::function<void(LeafObject*)> onRemove);
    void Clear(bool addToPool);

    // A leaf's angle on the circle: its local z rotation in [0, 360).
    static float LeafAngle(const LeafObject& leaf);

protected:
    void OnDestroy() override;

private:
    static engine::Task<> Spin(engine::Ref<BucketObject> self, LeafList leaves,
                               engine::Ref<ContainerObject> receiverObject,
                               engine::Ref<BucketController> controller,
                               std::function<void(LeafObject*)> onRemove);

    bool isMoving_ = false;
    // Moves and spins that hold the busy counter; a destroyed bucket gives their counts back.
    int openSteps_ = 0;
};
