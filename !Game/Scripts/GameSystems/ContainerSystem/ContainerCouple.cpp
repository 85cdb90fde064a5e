#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

int ContainerCouple::myObjectIndex() const {
    return myLine ? myLine->IndexOf(myObject.Get()) : -1;
}
int ContainerCouple::otherObjectIndex() const {
    return otherLine ? otherLine->IndexOf(otherObject.Get()) : -1;
}
bool ContainerCouple::CanMove() const {
    return true;
}
void ContainerCouple::FixPartnerIndex() {}
void ContainerCouple::CreateForPartner() {}
bool ContainerCouple::SetUp(ContainerObject& /*leftHalf*/) {
    return false;
}
