#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

void ContainerController::LevelCreated(const OnLevelInitSignal& /*signal*/) {}
engine::Task<> ContainerController::ObjectClicked(engine::Ref<ContainerObject> /*containerObject*/) {
    co_return;
}
void ContainerController::Clear() {
    for (auto& line : lines)
        if (line) line->Clear();
}
void ContainerController::ReturnObject(ContainerObject* /*containerObject*/) {}
int ContainerController::IndexOf(const ContainerLine* line) const {
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].Get() == line) return static_cast<int>(i);
    return -1;
}
void ContainerController::Start() {}
void ContainerController::OnDestroy() {}
