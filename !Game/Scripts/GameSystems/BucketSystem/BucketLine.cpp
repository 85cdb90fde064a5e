/*
 * Feeds a queue of bucket records through a fixed row of slots. Init fills the slots from the
 * stage data, and _spawnIndex remembers the next record to show. UpdateFrontObject is the sweep:
 * it returns finished buckets behind the front to the pool at once, while a finished front goes
 * through LeaveFront first. Both ways end in MoveBuckets, which closes the gaps, adds a new bucket
 * at the back, waits for the glides and then reports to the rule engine or the signal bus. The
 * board learns of the current front through SetFronted.
 */
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"

#include <array>
#include <coroutine>
#include <vector>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Managers/BoardPool.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"
#include "engine/tween/Tween.h"

namespace {
// Heights are world heights (y), read the same way for the sunk body (kSunkHeight) and the leaving
// hop: the board stands at height 0, so the last slot's body stands below it and the hop lifts off it.
constexpr engine::Vector3 kRaisedScale{1.1f, 1.1f, 1.1f};
constexpr float kHopHeight = 0.2f;
// One half of the hop: up and back take 2 x 0.1 = 0.2 seconds, the same as the shrink, so waiting
// for the shrink covers the hop too.
constexpr float kHopHalf = 0.1f;
constexpr float kShrinkDuration = 0.2f;

// Awaits a bucket's move however it ends: a bucket destroyed mid-move ends its move as cancelled,
// which ends only that bucket's part of the line's move. Other failures still reach the line.
struct MoveEnded {
    engine::Task<> move;
    bool await_ready() const { return move.IsCompleted(); }
    void await_suspend(std::coroutine_handle<> h) { move.await_suspend(h); }
    void await_resume() {
        if (!move.IsCanceled()) return move.await_resume();
        // await_resume is not called on this path, so the cancelled end is marked as observed by
        // hand.
        move.state()->observed = true;
    }
};

// The first child is taken as the body; a bucket without children gives null, and the callers then
// leave the height alone.
engine::Transform* Body(BucketObject& bucket) {
    return bucket.transform().childCount() > 0 ? bucket.transform().GetChild(0) : nullptr;
}
} // namespace

const ItemParams* BucketLine::itemParams() const {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->itemParams.Get() : nullptr;
}

void BucketLine::SetFronted(BucketObject* front) {
    if (BucketController* c = _bucketController.Get())
        if (_lineIndex >= 0 && _lineIndex < static_cast<int>(c->FrontedObjects.size()))
            c->FrontedObjects[static_cast<size_t>(_lineIndex)] = front;
}

// Slots are spaced from the line's own place: with the default offset, slot 2 lies 2 x 2.5 = 5
// units along z from slot 0.
engine::Vector3 BucketLine::SlotPosition(int slot) const {
    return transform().position() + POS_OFFSET * static_cast<float>(slot);
}

void BucketLine::Sink(BucketObject& bucket) const {
    // The scale first: set after the body's place, it would move the body off that height.
    bucket.transform().SetLocalScale({1, 1, 1});
    if (engine::Transform* body = Body(bucket)) {
        engine::Vector3 p = body->position();
        p.y = kSunkHeight;
        body->SetPosition(p);
    }
}

void BucketLine::Init(int index, const LevelData::StageData& levelData) {
    const LevelManager* level = LevelManager::Instance();
    StageManager* stages = StageManager::Instance();
    _bucketController = stages && level ? stages->GetBucketController(level->CurrentStage()) : nullptr;
    // Dropped before the early return below, so a line the stage does not use has no records to
    // spawn from.
    _data = nullptr;
    Clear();
    _lineIndex = index;
    if (index >= static_cast<int>(levelData.bottleLines.size())) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    _spawnIndex = 0;
    // Points into the stage data rather than copying it, so that data must stay alive and in place
    // for as long as the line still spawns buckets.
    _data = &levelData.bottleLines[static_cast<size_t>(index)];
    // Each call fills the first free slot. With only three records the last two calls find none
    // and change nothing, so slots 3 and 4 stay empty.
    for (int i = 0; i < MAX_OBJECTS; i++)
        CreateNewBucket(true);
    SetFronted(bucketObjects[0].Get());
    if (BucketObject* last = bucketObjects[MAX_OBJECTS - 1].Get()) Sink(*last);
}

void BucketLine::CreateNewBucket(bool isInit) {
    int slot = MAX_OBJECTS - 1;
    if (isInit) {
        slot = -1;
        for (int i = 0; i < MAX_OBJECTS; i++)
            if (!bucketObjects[i]) {
                slot = i;
                break;
            }
        if (slot < 0) return;
    }
    const BucketObjectData* record = GetBucketObjectData();
    if (!record) return;
    BucketObject* bucket = GetObject();
    if (!bucket) return;
    bucket->transform().SetParent(&transform(), true);
    // A pooled bucket may still list leaves. They go back to the pool here, because
    // BucketObject::Init only clears the list and would lose them.
    bucket->RemoveLeaves();
    bucket->Init(SlotPosition(slot), *record);
    bucketObjects[static_cast<size_t>(slot)] = bucket;
    if (!isInit) Sink(*bucket);
}

const BucketObjectData* BucketLine::GetBucketObjectData() {
    if (!_data || _spawnIndex >= static_cast<int>(_data->Datas.size())) return nullptr;
    return &_data->Datas[static_cast<size_t>(_spawnIndex++)];
}

BucketObject* BucketLine::GetObject() {
    const ItemParams* items = itemParams();
    return items ? BoardPool::Take<BucketObject>(items->bucketObjectTemplate) : nullptr;
}

BucketObject* BucketLine::GetFrontObject() const {
    return bucketObjects[0].Get();
}

bool BucketLine::IsEmpty() const {
    for (const auto& b : bucketObjects)
        if (b) return false;
    return true;
}

// The checks run without a coroutine (the sweep runs after every hand-over); only a leaving front
// bucket starts one.
engine::Task<> BucketLine::UpdateFrontObject() {
    bool dropped = false;
    for (int i = 1; i < MAX_OBJECTS; i++) {
        BucketObject* b = bucketObjects[static_cast<size_t>(i)].Get();
        // An empty leaf list alone is not enough: leaves are taken off the list when promised,
        // while the spin that hands them over may still be running or queued.
        if (b && b->Leaves.empty() && !b->_isTasking && b->_waitingTaskCount == 0) {
            bucketObjects[static_cast<size_t>(i)] = nullptr;
            PoolManagerExtensions::ReturnToPool(&b->gameObject());
            dropped = true;
        }
    }
    if (dropped) MoveBuckets(true).Forget();
    if (_alreadyRemovingObject) return {};

    BucketObject* front = bucketObjects[0].Get();
    // The front leaves only once nothing is queued on it: a hand-over still waiting would otherwise
    // run on a bucket that has gone.
    if (!front || !front->Leaves.empty() || front->_isTasking || front->_waitingTaskCount > 0) return {};
    // While this flag stands, later sweeps cannot start a second leaving for the same front;
    // MoveBuckets lowers it.
    _alreadyRemovingObject = true;
    SetFronted(nullptr);
    return LeaveFront(front);
}

// Takes a handle because the bucket may be destroyed during the shrink; the line itself is checked
// through self for the same reason.
engine::Task<> BucketLine::LeaveFront(engine::Ref<BucketObject> leaving) {
    const engine::Ref<BucketLine> self(this);
    BucketObject* front = leaving.Get();
    engine::Tweens::MoveY(front->transform(), kHopHeight, kHopHalf).SetLoops(2, engine::LoopType::Yoyo);
    const engine::Tween shrink =
        engine::Tweens::Scale(front->transform(), 0.0f, kShrinkDuration).SetEase(engine::Ease::Linear);
    co_await shrink;
    if (!self) co_return;
    if (BucketObject* b = leaving.Get()) {
        b->gameObject().SetActive(false);
        PoolManagerExtensions::ReturnToPool(&b->gameObject());
    }
    // The slot is emptied only if it still holds the bucket that left, so another bucket placed
    // there during the wait is kept.
    if (bucketObjects[0] == leaving) bucketObjects[0] = nullptr;
    MoveBuckets(false).Forget();
}

engine::Task<> BucketLine::MoveBuckets(bool isHard) {
    engine::SceneObject& line = gameObject();
    TaskManagerExtensions::AddTask(&line);

    // Closes gaps from the front while keeping the order: with slot 0 empty and B, C, D, E behind
    // it, the row becomes B, C, D, E and slot 4 is free.
    for (int i = 0; i < MAX_OBJECTS; i++) {
        if (bucketObjects[static_cast<size_t>(i)]) continue;
        for (int k = i + 1; k < MAX_OBJECTS; k++)
            if (bucketObjects[static_cast<size_t>(k)]) {
                bucketObjects[static_cast<size_t>(i)] = bucketObjects[static_cast<size_t>(k)];
                bucketObjects[static_cast<size_t>(k)] = nullptr;
                break;
            }
    }
    // Must follow the closing of gaps, which leaves the last slot free whenever a bucket was
    // missing. With no records left, the slot simply stays empty.
    if (!bucketObjects[MAX_OBJECTS - 1]) CreateNewBucket(false);

    std::array<engine::Task<>, MAX_OBJECTS> moves;
    size_t moving = 0;
    for (int j = 0; j < MAX_OBJECTS; j++) {
        BucketObject* b = bucketObjects[static_cast<size_t>(j)].Get();
        // Buckets ahead of the last slot are lifted out of the sunk height and shown at the raised
        // scale. The last one is skipped and stays sunk until it advances.
        if (j != MAX_OBJECTS - 1 && b) {
            if (j == 0) b->Unhidden();
            if (engine::Transform* body = Body(*b)) body->SetLocalPosition({0, 0, 0});
            b->transform().SetLocalScale(kRaisedScale);
        }
        if (b) moves[moving++] = b->Move(SlotPosition(j), j);
    }
    // The moves are gathered first and awaited afterwards, so no bucket's glide has to wait for
    // another's to end.
    for (size_t m = 0; m < moving; m++) {
        // Named first: GCC 12 destroys a temporary in a co_await operand twice.
        MoveEnded ended{std::move(moves[m])};
        co_await ended;
    }

    SetFronted(bucketObjects[0].Get());
    // Matches the AddTask at the top and comes before the reports below, so this move's own count
    // is gone when the rules or listeners react.
    TaskManagerExtensions::RemoveTask(&line);
    if (isHard) {
        if (TaskManager* rules = TaskManager::Instance()) rules->HardMovePlayOn();
    } else {
        KSignalBus::Fire(OnTopLineMovedSignal{});
    }
    _alreadyRemovingObject = false;
}

void BucketLine::Clear() {
    for (auto& slot : bucketObjects) {
        if (BucketObject* b = slot.Get()) {
            b->RemoveLeaves();
            PoolManagerExtensions::ReturnToPool(&b->gameObject());
        }
        slot = nullptr;
    }
}
