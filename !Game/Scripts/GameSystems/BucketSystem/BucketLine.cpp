#include "Scripts/GameSystems/BucketSystem/BucketLine.h"

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"

const ItemParams* BucketLine::itemParams() const {
    return nullptr;
}
void BucketLine::Init(int /*index*/, const LevelData::StageData& /*levelData*/) {}
engine::Task<> BucketLine::UpdateFrontObject() {
    co_return;
}
engine::Task<> BucketLine::MoveBuckets(bool /*isHard*/) {
    co_return;
}
BucketObject* BucketLine::GetFrontObject() const {
    return bucketObjects[0].Get();
}
bool BucketLine::IsEmpty() const {
    for (const auto& b : bucketObjects)
        if (b) return false;
    return true;
}
void BucketLine::CreateNewBucket(bool /*isInit*/) {}
const BucketObjectData* BucketLine::GetBucketObjectData() {
    return nullptr;
}
BucketObject* BucketLine::GetObject() {
    return nullptr;
}
void BucketLine::Clear() {}
engine::Vector3 BucketLine::SlotPosition(int slot) const {
    return gameObject().transform().position() + POS_OFFSET * static_cast<float>(slot);
}
void BucketLine::Sink(BucketObject& /*bucket*/) const {}
