#include "Scripts/GameSystems/LeafSystem/LeafObject.h"

#include "Scripts/Cloth/ClothManager.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

void LeafObject::Init(int color) {
    color_ = color;
}
void LeafObject::SetSecretLeaf() {}
void LeafObject::SetDownLeaf(bool /*iSecret*/) {}
engine::Task<> LeafObject::SetNormalLeaf() {
    co_return;
}
engine::Task<> LeafObject::SetNormalAndAnimate() {
    co_return;
}
engine::Task<> LeafObject::AnimateTo(engine::Ref<ContainerObject> /*containerObject*/, int /*index*/,
                                     int /*delayIndex*/) {
    co_return;
}
