#pragma once
// The top board of one stage table: its bucket lines, the front buckets that may give leaves, the
// leaf request of the rule engine and the empty-bucket sweep.
#include <array>
#include <vector>

#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/layout/GridLayout.h"

class BucketLine;

class BucketController : public engine::Component {
    KELO_TYPE(BucketController)

public:
    int StageIndex = 0;
    engine::Ref<engine::GridLayout> grid;
    std::vector<engine::Ref<BucketLine>> bucketLines;
    const std::vector<engine::Ref<BucketLine>>& BucketLines() const { return bucketLines; }
    // One entry per bucket line of the stage: the front bucket that may give leaves, or none.
    std::vector<engine::Ref<BucketObject>> FrontedObjects;
    // Preference of leaf angles in a request: 180 first, 240 last.
    static constexpr std::array<float, 6> _ZOrder{180, 120, 60, 0, 300, 240};

    struct LeafRequest {
        BucketObject::LeafList leaves;
        engine::Ref<BucketObject> bucket;
    };

    void LevelCreated(const OnLevelInitSignal& signal);
    void LevelEnd(const OnLevelEndSignal& signal);
    LeafRequest GetLeafObject(int color, int count, bool useAllBucket);
    void CheckEmptyBuckets();
    void Clear();

protected:
    void Start() override;
    void OnDestroy() override;
};
