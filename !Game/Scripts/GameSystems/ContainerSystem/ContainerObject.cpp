#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"

engine::Task<> ContainerObject::Init(engine::Ref<ContainerLine> /*line*/, engine::Vector3 /*posOffset*/,
                                     const Data& /*bucketObjectData*/) {
    co_return;
}
void ContainerObject::Click() {}
engine::Task<> ContainerObject::AddLeaf(engine::Ref<LeafObject> /*leaf*/) {
    co_return;
}
engine::Task<> ContainerObject::GoOut(engine::Ref<ConnectorController> /*connector*/) {
    co_return;
}
void ContainerObject::Clear(bool /*addToPool*/) {}
void ContainerObject::RemoveLeaves() {}
void ContainerObject::Unhidden() {}
void ContainerObject::Front() {}
bool ContainerObject::CanMoveForward() const {
    return true;
}
engine::Task<> ContainerObject::MoveOnTheTarget(engine::Ref<engine::SceneObject> /*slotPosition*/,
                                                float /*duration*/) {
    co_return;
}
