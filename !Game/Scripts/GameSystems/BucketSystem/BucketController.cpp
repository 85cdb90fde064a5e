#include "Scripts/GameSystems/BucketSystem/BucketController.h"

#include "Scripts/GameSystems/BucketSystem/BucketLine.h"

void BucketController::LevelCreated(const OnLevelInitSignal& /*signal*/) {}
void BucketController::LevelEnd(const OnLevelEndSignal& /*signal*/) {}
BucketController::LeafRequest BucketController::GetLeafObject(int /*color*/, int /*count*/,
                                                              bool /*useAllBucket*/) {
    return {};
}
void BucketController::CheckEmptyBuckets() {}
void BucketController::Clear() {}
void BucketController::Start() {}
void BucketController::OnDestroy() {}
