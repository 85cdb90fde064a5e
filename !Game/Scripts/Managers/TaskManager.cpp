/*
 * Moves leaves from the buckets into the connector's boxes and judges when a stage is won or lost.
 * Signals from the board start a rule pass, and each finished pass arms the next by timer. A pass
 * starts one BoxTask per idle box; that asks the bucket controller for leaves and runs a
 * TransactionToBox per bucket, which fills the box, sends it out when full and calls
 * CheckGameOver. Passes need _canTask, LevelManager's playing flag and the controllers bound by
 * BindStage. Pieces that announce work through AddTask hold back a loss and the at-rest answer of
 * CanEnd.
 */
#include "Scripts/Managers/TaskManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/ClickManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelEndSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "Scripts/Signals/Level Signals/OnTopLineMovedSignal.h"
#include "Scripts/Static/SDKEventHandler.h"
#include "_Scripts/Canvas/LevelFrameUi.h"
#include "engine/core/Log.h"
#include "engine/tasks/Cancellation.h"

// A count left on a piece that is destroyed or switched off does not hold the board, because the
// target must be alive and active too.
bool TaskData::IsTasking() const {
    const engine::SceneObject* obj = target.Get();
    return taskCount > 0 && obj && obj->activeSelf();
}

namespace TaskManagerExtensions {

// Calls nest: a target has one entry, and a second AddTask raises its count to 2, so two
// RemoveTask calls are needed before it is idle.
void AddTask(engine::SceneObject* target) {
    if (!target) return;
    TaskManager* manager = TaskManager::Instance();
    if (!manager) return;
    for (TaskData& data : manager->taskDatas) {
        if (data.target.Get() == target) {
            data.taskCount++;
            return;
        }
    }
    manager->taskDatas.emplace_back(target, 1);
}

void RemoveTask(engine::SceneObject* target) {
    if (!target) return;
    TaskManager* manager = TaskManager::Instance();
    if (!manager) return;
    auto& list = manager->taskDatas;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // A destroyed piece's address can be taken by a new one: only a live target matches.
        if (it->target.Get() != target) continue;
        // An entry at 0 stays listed as idle and is used again by the next AddTask; only a further
        // removal, to -1, erases it. The erase invalidates the iterator, so the loop must be left
        // right after it.
        if (--it->taskCount < 0) list.erase(it);
        return;
    }
}

} // namespace TaskManagerExtensions

TaskManager::TaskManager() {
    // Invoke and CancelInvoke find the pass by this name, so the string must match theirs.
    BindInvokable("Task", [this] { Task(); });
}

ConnectorController* TaskManager::GetConnector() const {
    return _connector.Get();
}

BucketController* TaskManager::GetTopController() const {
    return _topController.Get();
}

ContainerController* TaskManager::GetBottomController() const {
    return _bottomController.Get();
}

bool TaskManager::IsAnyTasking() const {
    for (const TaskData& data : taskDatas)
        if (data.IsTasking()) return true;
    return false;
}

void TaskManager::Start() {
    // Room for the busy pieces of a board in play, taken now rather than by the first taps.
    constexpr size_t kBusyRoom = 64;
    taskDatas.reserve(kBusyRoom);
    KSignalBus::AddListener<OnLevelInitSignal>(this, &TaskManager::Init);
    KSignalBus::AddListener<OnTopLineMovedSignal>(this, &TaskManager::TopLineMoved);
    KSignalBus::AddListener<OnContainerAddedToConnectorSignal>(this,
                                                               &TaskManager::OnContainerAddedToConnector);
    KSignalBus::AddListener<OnNextStageSignal>(this, &TaskManager::StageChanged);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &TaskManager::LevelEnd);
}

// Mirrors Start: a listener added there needs its removal here, or the bus would keep a callback
// into a destroyed object.
void TaskManager::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &TaskManager::Init);
    KSignalBus::RemoveListener<OnTopLineMovedSignal>(this, &TaskManager::TopLineMoved);
    KSignalBus::RemoveListener<OnContainerAddedToConnectorSignal>(this,
                                                                  &TaskManager::OnContainerAddedToConnector);
    KSignalBus::RemoveListener<OnNextStageSignal>(this, &TaskManager::StageChanged);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &TaskManager::LevelEnd);
}

namespace {

constexpr int kFullBox = ContainerObject::MAX_LEAF_COUNT;
constexpr int kSlots = ConnectorController::kSlotCount;
// Delays before the next pass, the first for a connector without boxes.
constexpr float kEmptyConnectorRearm = 0.01f;
constexpr float kRearm = 0.02f;
constexpr int kSettleBeforeSweepMs = 50;

bool IsFull(const ContainerObject& box) {
    return box.LeafCount() >= kFullBox;
}

// Wider than the idle test in RunPass, which still serves a box that moves or carries. Here such a
// box means the board is not at rest.
bool IsBusy(const ContainerObject& box) {
    return box.IsMoving() || box.IsJumping() || box.IsCarrying() || box._isOut || box.IsBoxTask ||
           box.IsAnimating();
}

// Null both for a single box and for a couple whose other half is gone.
ContainerObject* PartnerOf(const ContainerObject& box) {
    const ContainerCouple* couple = box.couple.Get();
    return couple ? couple->otherObject.Get() : nullptr;
}

// A full box that leaves, or one that waits for a partner that is full too: either way it moves on.
bool FullAndLeaving(const ContainerObject& box) {
    if (!IsFull(box)) return false;
    if (!box.couple) return true;
    // Taking 6 leaves as full, a full half whose partner has 4 gives false: it stands still until
    // the partner fills, so it must not hold back a loss.
    const ContainerObject* partner = PartnerOf(box);
    return partner && partner->LeafCount() > kFullBox - 1;
}

// Up to N tasks in place: a rule pass and a box's fill start a handful of tasks each, every few
// frames, and a vector of them would be a heap call each time.
// More than N go to a list beside them (never so in play).
template <size_t N> struct TaskList {
    std::array<engine::Task<>, N> items;
    size_t count = 0;
    std::vector<engine::Task<>> more;
    void push_back(engine::Task<> t) {
        if (count < N)
            items[count++] = std::move(t);
        else
            more.push_back(std::move(t));
    }
};

// Awaits every task of the list in turn. The list is the caller's own (a local of its frame), so no
// temporary outlives the wait.
template <size_t N> engine::Task<> AllOf(TaskList<N>& tasks) {
    // The tasks are already running when they are listed, so waiting for them in turn takes as
    // long as the slowest one.
    for (size_t i = 0; i < tasks.count; i++)
        co_await tasks.items[i];
    for (size_t i = 0; i < tasks.more.size(); i++)
        co_await tasks.more[i];
}

// Colour sets as bits (colour ids are small; an id outside 0..63 counts as no colour).
uint64_t ColorBit(int color) {
    // Colour 3 becomes 8 (bit 3), while -1 and 64 become 0. The range check is needed because
    // shifting a 64-bit value by 64 or more is undefined.
    return color >= 0 && color < 64 ? uint64_t{1} << color : 0;
}

// Leaves of colours 1, 1 and 3 give 2 | 8 = 10; duplicates and empty entries add nothing.
uint64_t ColorsOf(const BucketObject& bucket) {
    uint64_t colors = 0;
    for (const auto& leaf : bucket.Leaves)
        if (leaf) colors |= ColorBit(leaf->Color());
    return colors;
}

bool OwnActive(const engine::Component* c) {
    return c && c->gameObject().activeSelf();
}

} // namespace

// No pass starts here: the signal is fired before LevelManager sets the playing flag, so a pass
// would return at once. The first one comes with a board signal.
void TaskManager::Init(const OnLevelInitSignal& signal) {
    BindStage(signal.StageIndex);
    _canTask = true;
}

// An ordinary move ends play-on mode, so playOn is cleared before the pass reads it.
void TaskManager::TopLineMoved(const OnTopLineMovedSignal&) {
    playOn = false;
    Task();
}

void TaskManager::OnContainerAddedToConnector(const OnContainerAddedToConnectorSignal&) {
    playOn = false;
    Task();
}

// Rebinds to the next table at once; Init binds the same stage again when its board is built.
void TaskManager::StageChanged(const OnNextStageSignal& signal) {
    BindStage(signal.StageIndex);
}

void TaskManager::LevelEnd(const OnLevelEndSignal&) {
    engine::Log::Info("Hear");
    CancelInvoke("Task");
    // Passes and transfers that are suspended now test this flag when they resume and stop there.
    // Init or PlayOnTest sets it again.
    _canTask = false;
}

// The counters start afresh for the new table. Without a StageManager the controllers become null,
// and then passes return early and neither a win nor a loss is found.
void TaskManager::BindStage(int stageIndex) {
    _collectTask = 0;
    _taskCount = 0;
    _stageIndex = stageIndex;
    StageManager* stages = StageManager::Instance();
    _topController = stages ? stages->GetBucketController(stageIndex) : nullptr;
    _bottomController = stages ? stages->GetContainerController(stageIndex) : nullptr;
    _connector = stages ? stages->GetConnectorController(stageIndex) : nullptr;
}

// The order matters: _canTask and the playing flag must be set before Task, because RunPass
// returns at once without them.
void TaskManager::PlayOnTest() {
    SDKEventHandler::PlayOn(SaveController::LevelTotal());
    _canTask = true;
    playOn = true;
    if (LevelManager* level = LevelManager::Instance()) level->PlayOn();
    if (ClickManager* clicks = ClickManager::Instance()) clicks->PlayOn();
    if (ConnectorController* connector = _connector.Get()) connector->PlayOn();
    Task();
    // The pass reads playOn while it starts its box tasks, before its first wait, and each BoxTask
    // keeps its own copy. Clearing it here therefore leaves this pass in play-on mode and makes
    // later ones ordinary.
    playOn = false;
}

void TaskManager::HardMovePlayOn() {
    if (!LevelManager::IsPlaying() || !_canTask) return;
    PlayOnTest();
}

// Unlike PlayOnTest it leaves playOn set, so timed passes keep using it until a board signal
// clears it.
void TaskManager::TopLineMovedPlayOn() {
    playOn = true;
    Task();
}

void TaskManager::Task() {
    RunPass().Forget();
}

engine::Task<> TaskManager::RunPass() {
    if (!LevelManager::IsPlaying() || !_canTask) co_return;
    // Drops the timer armed by an earlier pass, so a pass started by a signal does not leave a
    // second timer running beside its own.
    CancelInvoke("Task");
    ConnectorController* connector = _connector.Get();
    if (!connector) co_return;
    const bool hasObject = connector->HasObject();
    _taskCount++;
    const engine::Ref<TaskManager> self(this);

    // With no box to fill there is still a judgement to make, since a win requires an empty
    // connector.
    if (!hasObject) {
        engine::Task<> judged = CheckGameOver(nullptr);
        co_await judged;
        if (!self) co_return;
        _taskCount--;
        // If the judgement ended the level, the pass armed here stops at its first check.
        Invoke("Task", kEmptyConnectorRearm);
        co_return;
    }

    // Idle boxes in slot order, then most leaves first; the stable sort keeps the lower slot first
    // among equals. A box that moves or carries is still served.
    // In place, one per connector slot; an insertion sort is stable, as the order asks.
    std::array<engine::Ref<ContainerObject>, kSlots> idle;
    size_t idleCount = 0;
    for (const auto& slot : connector->objects) {
        ContainerObject* box = slot.Get();
        if (box && !box->_isOut && !box->IsJumping() && !box->IsBoxTask && !box->IsAnimating() &&
            idleCount < idle.size()) {
            // Slots holding 2, 5, 2 and 4 leaves end up as 5, 4, 2, 2 with the lower slot's 2
            // first. The strict comparison keeps that order: a box moves past smaller counts only,
            // not equal ones.
            size_t at = idleCount++;
            for (; at > 0 && idle[at - 1]->LeafCount() < box->LeafCount(); at--)
                idle[at] = std::move(idle[at - 1]);
            idle[at] = box;
        }
    }
    // Started in sorted order, so the box nearest to full asks for leaves first.
    TaskList<kSlots> fills;
    for (size_t i = 0; i < idleCount; i++)
        fills.push_back(BoxTask(idle[i], playOn));
    engine::Task<> served = AllOf(fills);
    // The next timed pass is armed only after the slowest fill. A signal can start another pass
    // meanwhile; IsBoxTask keeps that one from serving the same box twice.
    co_await served;
    if (!self) co_return;
    engine::Task<> judged = CheckGameOver(nullptr);
    co_await judged;
    if (!self) co_return;
    _taskCount--;
    Invoke("Task", kRearm);
}

// Fills one box from as many buckets as needed, one request after another, until it is full or no
// bucket gives leaves. The playOn parameter hides the member, so a later change of the member does
// not reach this task.
engine::Task<> TaskManager::BoxTask(engine::Ref<ContainerObject> item, bool playOn) {
    ContainerObject* box = item.Get();
    if (!box || box->IsJumping() || box->_isOut) co_return;
    const engine::Ref<TaskManager> self(this);
    const engine::CancellationToken token = engine::GetCancellationTokenOnDestroy(*this);
    // Set before the first wait, so that an overlapping pass sees the box as taken.
    box->IsBoxTask = true;
    int neededCount = kFullBox - box->LeafCount();
    // Each request takes at least one leaf, so a box needs at most a full box of transfers.
    TaskList<kFullBox> transfers;
    while (neededCount > 0) {
        // Looked up again for each request, because the wait below can outlast the bound
        // controller or the box.
        BucketController* top = _topController.Get();
        if (!top || !item) break;
        BucketController::LeafRequest request = top->GetLeafObject(item->assignedColor, neededCount, playOn);
        if (request.leaves.empty()) break;
        // Counts promised leaves, not landed ones, so leaves still on their way are not requested
        // again. A box with 4 of 6 leaves needs 2; if a bucket gives 1, the next request asks for
        // 1.
        neededCount -= static_cast<int>(request.leaves.size());
        // Shared because the transfer's callback and the wait's condition both use it, and either
        // may outlive this turn of the loop.
        auto handedOver = engine::MakeShared<bool>(false);
        engine::Task<> transfer = TransactionToBox(item, std::move(request.leaves), request.bucket,
                                                   [handedOver] { *handedOver = true; });
        transfers.push_back(transfer);
        // The next request waits until this bucket has handed every promised leaf over. A transfer
        // that ended without saying so (its bucket or box was cleared) does not hold the box for ever.
        // Named first: GCC 12 destroys a lambda temporary in a co_await operand twice.
        engine::FrameWait done = engine::Tasks::WaitUntil(
            [handedOver, transfer, item] { return *handedOver || transfer.IsCompleted() || !item; }, token);
        co_await done;
        if (!self) co_return;
    }
    // The box stays marked until its transfers are complete, including the landing of the leaves
    // and, for a full box, its way out.
    engine::Task<> handedOver = AllOf(transfers);
    co_await handedOver;
    if (ContainerObject* served = item.Get()) served->IsBoxTask = false;
}

engine::Task<> TaskManager::TransactionToBox(engine::Ref<ContainerObject> bottomObject,
                                             engine::PoolVector<engine::Ref<LeafObject>> leafs,
                                             engine::Ref<BucketObject> topObject,
                                             engine::InplaceFunction<void()> onLeavesRemoved) {
    const engine::Ref<TaskManager> self(this);
    const engine::CancellationToken token = engine::GetCancellationTokenOnDestroy(*this);
    // Filled by the hand-over callback, which runs inside the bucket's spin; a box takes at most a
    // full box of leaves. A local of this frame, which stays suspended on the spin for as long as the
    // spin can call back; captured as one pointer, so the callback needs no heap either.
    struct LeafAdds {
        engine::Ref<ContainerObject> box;
        TaskList<kFullBox> tasks;
    } leafAdds{bottomObject, {}};
    if (BucketObject* bucket = topObject.Get()) {
        LeafAdds* adds = &leafAdds;
        engine::Task<> spin =
            bucket->RemoveLeaves(std::move(leafs), bottomObject, _topController, [adds](LeafObject* leaf) {
                if (ContainerObject* box = adds->box.Get()) adds->tasks.push_back(box->AddLeaf(leaf));
                if (LevelFrameUi* bar = LevelFrameUi::Instance()) bar->AddSlider();
            });
        co_await spin;
    }
    // Called before the leaves have landed, so BoxTask can ask the next bucket while these are in
    // flight. It is also called when the bucket is gone, so the wait there ends.
    if (onLeavesRemoved) onLeavesRemoved();
    engine::Task<> landed = AllOf(leafAdds.tasks);
    co_await landed;
    // The level may have ended while the leaves landed; then neither the sweep nor the way out may
    // start.
    if (!self || !_canTask) co_return;
    co_await engine::Tasks::Delay(kSettleBeforeSweepMs, token);
    if (BucketController* top = _topController.Get()) top->CheckEmptyBuckets();
    ContainerObject* box = bottomObject.Get();
    // A box that is not yet full ends here and is judged by the pass that is waiting for it.
    if (!box || box->LeafCount() != kFullBox) co_return;
    if (box->couple) {
        ContainerObject* partner = PartnerOf(*box);
        if (partner && partner->LeafCount() == kFullBox) {
            // The partner leaves without touching the slots; this half frees both.
            partner->GoOut(nullptr).Forget();
        } else {
            // The full half waits in the connector for its partner.
            engine::Task<> judged = CheckGameOver(bottomObject);
            // A full half that keeps its slot can be what blocks the connector, so the board is
            // judged here too.
            co_await judged;
            co_return;
        }
    }
    if (!_canTask) co_return;
    engine::Task<> goingOut = box->GoOut(_connector);
    // Judged only after the box has left: until its slot is free, IsWin sees an object in the
    // connector.
    co_await goingOut;
    if (!self || !_canTask) co_return;
    engine::Task<> judged = CheckGameOver(bottomObject);
    co_await judged;
}

// The box is the one just served, or null from a pass. A win waits until that box is switched off;
// a loss is reported without waiting. LevelEnded ignores calls while play is closed, so when
// several tasks judge the same moment the first result counts.
engine::Task<> TaskManager::CheckGameOver(engine::Ref<ContainerObject> box) {
    if (!_canTask || !LevelManager::IsPlaying()) co_return;
    if (IsWin()) {
        if (box && box->gameObject().activeSelf()) {
            const engine::Ref<TaskManager> self(this);
            // Named first: GCC 12 destroys a lambda temporary in a co_await operand twice.
            engine::FrameWait gone =
                engine::Tasks::WaitUntil([box] { return !box || !box->gameObject().activeSelf(); },
                                         engine::GetCancellationTokenOnDestroy(*this));
            co_await gone;
            if (!self) co_return;
        }
        // Tested again because another task may have ended the level during the wait.
        if (_canTask)
            if (LevelManager* level = LevelManager::Instance()) level->LevelEnded(true);
    } else if (IsLose()) {
        if (LevelManager* level = LevelManager::Instance()) level->LevelEnded(false);
    }
}

// Won when the connector, the box lines and the bucket lines are all empty. A missing controller
// gives false, so an unbound stage does not pass as an empty one.
bool TaskManager::IsWin() const {
    const ConnectorController* connector = _connector.Get();
    const ContainerController* bottom = _bottomController.Get();
    const BucketController* top = _topController.Get();
    if (!connector || !bottom || !top) return false;
    if (_collectTask > 0 || connector->HasObject()) return false;
    for (const auto& line : bottom->lines)
        if (line && line->HasAnyContainer()) return false;
    for (const auto& line : top->bucketLines)
        if (line && !line->IsEmpty()) return false;
    return true;
}

// False whenever something still moves or a move is left. That costs little, as a later pass
// judges again, while a loss reported too early would end the level in the middle of a move.
bool TaskManager::IsLose() const {
    const ConnectorController* connector = _connector.Get();
    const ContainerController* bottom = _bottomController.Get();
    const BucketController* top = _topController.Get();
    const LevelManager* level = LevelManager::Instance();
    if (!connector || !bottom || !top || !level) return false;
    if (IsAnyTasking() || _collectTask > 0) return false;
    const bool fifthBought = level->IsLastConnectorBought();

    for (const auto& bucketLine : top->bucketLines) {
        if (!OwnActive(bucketLine.Get())) continue;
        const BucketObject* front = bucketLine->bucketObjects[0].Get();
        if (!front) continue;
        if (front->_isTasking || front->IsMoving()) return false;
        // An emptied front bucket is still to be swept away, and what the line offers next is not
        // known yet.
        if (front->Leaves.empty()) return false;
        const uint64_t offer = ColorsOf(*front);

        for (const auto& boxLine : bottom->lines) {
            if (!OwnActive(boxLine.Get())) continue;
            if (boxLine->AnyAnimating()) return false;
            const ContainerObject* frontBox = boxLine->containerObjects[0].Get();
            if (!frontBox) continue;
            if (frontBox->IsMoving() || frontBox->IsJumping()) return false;
            if (IsFull(*frontBox) && !frontBox->couple) return false;
            // A front box that still fits into the connector is a move left to the player.
            if (connector->HasSpot(static_cast<bool>(frontBox->couple))) return false;
        }
        for (int j = 0; j < kSlots; j++) {
            // The last slot counts only once it has been bought.
            if (j == kSlots - 1 && !fifthBought) continue;
            const ContainerObject* box = connector->objects[j].Get();
            if (!box) continue;
            if (IsBusy(*box) || FullAndLeaving(*box)) return false;
            // The box has room and this front bucket holds its colour, so the next pass can still
            // fill it.
            if (box->LeafCount() <= kFullBox - 1 && (offer & ColorBit(box->assignedColor))) return false;
        }
    }

    if (connector->AnimationCount > 0) return false;
    engine::Log::Info("13");
    for (int settle : connector->animatingObjects)
        if (settle > 0) return false;
    engine::Log::Info("14");
    // Needed besides the test in the loop, which is reached only when a line has both a front
    // bucket and a front box.
    if (connector->HasSpot(false)) return false;
    engine::Log::Info("15");
    // Here the whole queues are checked, not just the front buckets, since a bucket moving up can
    // still change what is offered.
    for (const auto& bucketLine : top->bucketLines) {
        if (!bucketLine) continue;
        for (const auto& slot : bucketLine->bucketObjects) {
            const BucketObject* bucket = slot.Get();
            if (bucket && (bucket->IsMoving() || bucket->_isTasking || bucket->Leaves.empty())) return false;
        }
    }
    engine::Log::Info("16");

    // Boxes with room wanting colours 1 and 3 give 2 | 8 = 10. Front buckets offering only colour
    // 2 give 4, and 10 & 4 = 0 means lost; offering colour 3 gives 8, and play goes on. With only
    // full halves waiting, wanted is 0 and the stage is lost as well.
    uint64_t wanted = 0, offered = 0;
    for (const auto& slot : connector->objects)
        if (const ContainerObject* box = slot.Get(); box && box->LeafCount() < kFullBox)
            wanted |= ColorBit(box->assignedColor);
    for (const auto& bucketLine : top->bucketLines)
        if (bucketLine)
            if (const BucketObject* front = bucketLine->bucketObjects[0].Get()) offered |= ColorsOf(*front);
    engine::Log::Info("17");
    return (wanted & offered) == 0;
}

// Tells LevelManager whether a restart or a cheat may clear the board. It asks only for rest, not
// whether moves are left, and a missing controller is passed over, so an unbound stage counts as
// at rest.
bool TaskManager::CanEnd() const {
    if (IsAnyTasking() || _collectTask > 0) return false;
    if (const BucketController* top = _topController.Get()) {
        for (const auto& bucketLine : top->bucketLines) {
            if (!OwnActive(bucketLine.Get())) continue;
            const BucketObject* front = bucketLine->bucketObjects[0].Get();
            if (front && (front->_isTasking || front->IsMoving())) return false;
        }
    }
    if (const ConnectorController* connector = _connector.Get()) {
        if (connector->AnimationCount > 0) return false;
        for (int settle : connector->animatingObjects)
            if (settle > 0) return false;
        // A full box about to leave counts as movement even before its flags are set; clearing the
        // table then would cut off its way out.
        for (const auto& slot : connector->objects)
            if (const ContainerObject* box = slot.Get(); box && (IsBusy(*box) || FullAndLeaving(*box)))
                return false;
    }
    if (const ContainerController* bottom = _bottomController.Get()) {
        for (const auto& boxLine : bottom->lines) {
            if (!OwnActive(boxLine.Get())) continue;
            if (boxLine->AnyAnimating()) return false;
            const ContainerObject* front = boxLine->containerObjects[0].Get();
            if (front && (front->IsMoving() || front->IsJumping() || front->IsAnimating())) return false;
        }
    }
    return true;
}
