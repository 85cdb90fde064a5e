#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

bool ConnectorController::HasObject() const {
    for (const auto& box : objects)
        if (box) return true;
    return false;
}
bool ConnectorController::HasSpot(bool /*isCouple*/) const {
    return false;
}
engine::Task<> ConnectorController::AddContainer(engine::Ref<ContainerObject> /*containerObject*/) {
    co_return;
}
engine::Task<> ConnectorController::AddContainer(engine::Ref<ContainerObject> /*containerObject*/,
                                                 int /*index*/, bool /*couple*/) {
    co_return;
}
void ConnectorController::Clear() {}
void ConnectorController::PlayOn() {
    _active = true;
}
void ConnectorController::Start() {}
void ConnectorController::Update() {}
void ConnectorController::OnDestroy() {}
void ConnectorController::Move(ContainerObject* /*containerObject*/, int /*currentIndex*/, int /*oldIndex*/) {
}
engine::Task<> ConnectorController::AddAnimatingObject(int /*index*/, float /*time*/) {
    co_return;
}
void ConnectorController::LevelStarted(const OnLevelStartSignal& /*signal*/) {}
void ConnectorController::LevelEnded(const OnLevelEndSignal& /*signal*/) {}
