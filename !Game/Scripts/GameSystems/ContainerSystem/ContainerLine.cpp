#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

void ContainerLine::Init(int /*index*/, const LevelData::StageData& /*levelData*/) {}
void ContainerLine::AddNewItem(bool /*isInit*/) {}
const ContainerObjectData* ContainerLine::GetBucketObjectData() {
    return nullptr;
}
ContainerObject* ContainerLine::GetObject() {
    return nullptr;
}
void ContainerLine::RemoveContainer(ContainerObject* /*containerObject*/, bool /*couple*/) {}
void ContainerLine::UpdatePositions() {}
void ContainerLine::FixPositions() {}
bool ContainerLine::CanClick(const ContainerObject* /*containerObject*/) const {
    return false;
}
bool ContainerLine::HasContainer(const ContainerObject* containerObject) const {
    return IndexOf(containerObject) >= 0;
}
bool ContainerLine::HasAnyContainer() const {
    for (const auto& box : containerObjects)
        if (box) return true;
    return false;
}
bool ContainerLine::AnyAnimating() const {
    return false;
}
void ContainerLine::Clear() {}
int ContainerLine::IndexOf(const ContainerObject* containerObject) const {
    if (!containerObject) return -1;
    for (int i = 0; i < MAX_OBJECTS; i++)
        if (containerObjects[i].Get() == containerObject) return i;
    return -1;
}
ContainerController* ContainerLine::controller() const {
    return gameObject().GetComponentInParent<ContainerController>();
}
