#include "Scripts/GameSystems/BucketSystem/BucketObject.h"

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"

const ItemParams* BucketObject::itemParams() const {
    return nullptr;
}
void BucketObject::Init(engine::Vector3 /*targetPosition*/, const Data& /*data*/) {}
void BucketObject::Unhidden() {}
engine::Task<> BucketObject::Move(engine::Vector3 /*position*/, int /*i*/) {
    co_return;
}
void BucketObject::RemoveLeaves() {}
engine::Task<> BucketObject::RemoveLeaves(LeafList /*leaves*/,
                                          engine::Ref<ContainerObject> /*receiverObject*/,
                                          engine::Ref<BucketController> /*controller*/,
                                          std::function<void(LeafObject*)> /*onRemove*/) {
    co_return;
}
void BucketObject::Clear(bool /*addToPool*/) {}
float BucketObject::LeafAngle(const LeafObject& /*leaf*/) {
    return 0;
}
void BucketObject::OnDestroy() {}
