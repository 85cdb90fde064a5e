#pragma once
// One line of the top board: a queue of buckets shown in five slots, slot 0 in front.
#include <array>

#include "Scripts/Level Assets/ItemParams.h"
#include "Scripts/Level Assets/LevelData.h"
#include "Scripts/Level Assets/PieceData.h"
#include "engine/core/SceneObject.h"
#include "engine/tasks/Task.h"

class BucketController;
class BucketObject;

class BucketLine : public engine::Component {
    KELO_TYPE(BucketLine)

public:
    using Data = BucketLineData;
    static constexpr int MAX_OBJECTS = 5;
    // The world height of the last slot's bucket body (the board stands at height 0).
    static constexpr float kSunkHeight = -0.45f;

    engine::Vector3 POS_OFFSET{0, 0, 2.5f};
    std::array<engine::Ref<BucketObject>, MAX_OBJECTS> bucketObjects{};

    const ItemParams* itemParams() const;

    void Init(int index, const LevelData::StageData& levelData);
    engine::Task<> UpdateFrontObject();
    engine::Task<> MoveBuckets(bool isHard = false);
    BucketObject* GetFrontObject() const;
    bool IsEmpty() const;
    void CreateNewBucket(bool isInit);
    const BucketObjectData* GetBucketObjectData();
    BucketObject* GetObject();
    void Clear();

    int lineIndex() const { return _lineIndex; }
    int spawnIndex() const { return _spawnIndex; }
    bool alreadyRemovingObject() const { return _alreadyRemovingObject; }

private:
    engine::Vector3 SlotPosition(int slot) const;
    void Sink(BucketObject& bucket) const;
    // The front bucket's hop and shrink, its hand-back and the line's move.
    engine::Task<> LeaveFront(engine::Ref<BucketObject> leaving);
    // Tells the board which bucket stands at the front of this line (null while none does).
    void SetFronted(BucketObject* front);

    const Data* _data = nullptr;
    int _spawnIndex = 0;
    int _lineIndex = 0;
    bool _alreadyRemovingObject = false;
    engine::Ref<BucketController> _bucketController;
};
