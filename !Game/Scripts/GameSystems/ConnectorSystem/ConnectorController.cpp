/*
 * Keeps the boxes waiting in a row of slots. HasSpot tells whether a box or a linked pair fits,
 * and AddContainer claims slots, plays the jump and announces the arrival on the signal bus. While
 * _active is set, Update closes gaps by shifting boxes one slot down and glides each box towards
 * its slot. The objects array says who owns a slot, and animatingObjects counts the settling waits
 * on it; a slot is free for HasSpot or a shift only when it has neither. Starting this stage's
 * level empties the row, and a level end stops Update.
 */
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Signals/Level Signals/OnContainerAddedToConnectorSignal.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace {

// The landing: a jump onto the slot, then a squash when it lands.
constexpr float kJumpPower = 8.0f;
constexpr float kJumpTime = 0.3f;
constexpr float kPunchTime = 0.3f;
constexpr int kPunchVibrato = 3;
constexpr float kPunchElasticity = 0.65f;
// The rule engine hears of a box this long after its jump began.
constexpr double kAnnounceDelay = 0.25;
// A slot that a box slid into stays settling this long.
constexpr float kSettleTime = 0.3f;
// Boxes glide to their slots at this many world units per second.
constexpr float kGlideSpeed = 14.0f;

// Without a level manager the slot counts as not bought.
bool FifthSlotBought() {
    const LevelManager* levelManager = LevelManager::Instance();
    return levelManager && levelManager->IsLastConnectorBought();
}

} // namespace

void ConnectorController::Start() {
    // Room for a box in every slot: the boxes that jump in become children of the connector.
    transform().ReserveChildren(transform().children().size() + kSlotCount);
    KSignalBus::AddListener<OnLevelStartSignal>(this, &ConnectorController::LevelStarted);
    KSignalBus::AddListener<OnLevelEndSignal>(this, &ConnectorController::LevelEnded);
}

void ConnectorController::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelStartSignal>(this, &ConnectorController::LevelStarted);
    KSignalBus::RemoveListener<OnLevelEndSignal>(this, &ConnectorController::LevelEnded);
}

bool ConnectorController::HasObject() const {
    for (const auto& box : objects)
        if (box) return true;
    return false;
}

bool ConnectorController::HasSpot(bool isCouple) const {
    const bool bought = FifthSlotBought();
    if (isCouple) {
        // A pair needs two neighbouring slots that are both empty and settled; two single gaps
        // with a box between them do not count. The pair that includes the last slot is open only
        // once that slot is bought.
        for (int i = 0; i < kSlotCount - 1; i++) {
            if (objects[i] || objects[i + 1] || animatingObjects[i] != 0 || animatingObjects[i + 1] != 0)
                continue;
            if (i == kSlotCount - 2 && !bought) continue;
            return true;
        }
        return false;
    }
    int n = 0;
    for (int i = 0; i < kSlotCount; i++)
        if (!objects[i] && animatingObjects[i] < 1) n++;
    // The loop above also counted the last slot, which may not be used unless it is bought. With
    // that slot and two others free, n goes from 3 to 2 and any single box fits.
    if (!bought) n--;
    if (n <= 0) return false;
    if (n >= 2) return true;
    // One usable slot left: only for a single box that stands in front of a line of this stage.
    const StageManager* stages = StageManager::Instance();
    const ContainerController* board = stages ? stages->GetContainerController(StageIndex) : nullptr;
    if (!board) return false;
    for (const auto& line : board->lines) {
        const ContainerObject* front = line ? line->containerObjects[0].Get() : nullptr;
        if (front && !front->IsCouple) return true;
    }
    return false;
}

engine::Task<> ConnectorController::AddContainer(engine::Ref<ContainerObject> containerObject) {
    engine::Ref<ConnectorController> self(this);
    ContainerObject* box = containerObject.Get();
    if (!box) co_return;
    if (ContainerCouple* link = box->couple.Get()) {
        int pair = -1;
        // Looks only at which slots hold boxes; the purchase and the settling slots are weighed in
        // HasSpot, not here.
        for (int i = 0; i < kSlotCount - 1 && pair < 0; i++)
            if (!objects[i] && !objects[i + 1]) pair = i;
        if (pair < 0) co_return;
        engine::Ref<ContainerObject> left = link->isLeft ? containerObject : link->otherObject;
        engine::Ref<ContainerObject> right = link->isLeft ? link->otherObject : containerObject;
        // The left box takes the lower slot of the two. Passing true keeps both jumps from
        // announcing themselves, so the pair is announced by one signal after both have ended.
        engine::Task<> rightJump = AddContainer(right, pair + 1, true);
        engine::Task<> leftJump = AddContainer(left, pair, true);
        co_await rightJump;
        co_await leftJump;
        if (!self) co_return;
        OnContainerAddedToConnectorSignal signal;
        signal.ContainerObject = containerObject;
        KSignalBus::Fire(signal);
        co_return;
    }
    for (int i = 0; i < kSlotCount; i++) {
        if (objects[i]) continue;
        // Named first: GCC 12 may destroy a coroutine temporary in a co_await operand twice.
        engine::Task<> jump = AddContainer(containerObject, i, false);
        co_await jump;
        co_return;
    }
}

engine::Task<> ConnectorController::AddContainer(engine::Ref<ContainerObject> containerObject, int index,
                                                 bool couple) {
    ContainerObject* box = containerObject.Get();
    if (!box || index < 0 || index >= kSlotCount) co_return;
    engine::Ref<ConnectorController> self(this);

    TaskManagerExtensions::AddTask(&gameObject());
    box->SetIsAnimating(true);
    AnimationCount++;
    // Claimed before the first wait, so the slot already counts as taken while the box is still in
    // the air.
    objects[index] = containerObject;
    box->transform().SetParent(&transform(), true);

    const engine::SceneObject* slot =
        static_cast<size_t>(index) < slots.size() ? slots[static_cast<size_t>(index)].Get() : nullptr;
    // With no slot object for this index, the box jumps on the spot.
    const engine::Vector3 target = slot ? slot->transform().position() : box->transform().position();
    // The callback holds a handle instead of the raw pointer, because the box may be gone by the
    // time it lands.
    engine::Tweens::Jump(box->transform(), target, kJumpPower, 1, kJumpTime).OnComplete([containerObject] {
        if (ContainerObject* landed = containerObject.Get())
            engine::Tweens::PunchScale(landed->transform(), engine::Vector3{0, -0.4f, 0}, kPunchTime,
                                       kPunchVibrato, kPunchElasticity);
    });

    // The wait is 0.25 seconds against a jump of 0.3, so listeners hear of the box about 0.05
    // seconds before it lands.
    co_await engine::Tasks::DelaySeconds(kAnnounceDelay);
    if (!self) co_return;

    if (ContainerObject* landed = containerObject.Get()) landed->SetIsAnimating(false);
    TaskManagerExtensions::RemoveTask(&gameObject());
    // A slot that is empty by now, for instance after Clear, is not announced.
    if (objects[index] && !couple) {
        OnContainerAddedToConnectorSignal signal;
        signal.ContainerObject = containerObject;
        KSignalBus::Fire(signal);
    }
    // Checked again because a listener of the signal may have destroyed the connector.
    if (self) AnimationCount--;
}

void ConnectorController::Clear() {
    for (int i = 0; i < kSlotCount; i++) {
        ContainerObject* box = objects[i].Get();
        if (!box) continue;
        box->Clear(true);
        objects[i] = nullptr;
        animatingObjects[i] = 0;
    }
}

void ConnectorController::PlayOn() {
    _active = true;
}

void ConnectorController::Update() {
    if (!_active) return;
    for (int i = 0; i < kSlotCount - 1; i++) {
        // Only an empty, settled slot can be filled, and at most one box or pair is shifted per
        // frame. A box with gaps at 1 and 2 below it goes from 3 to 2 first, then to 1 once slot 2
        // has settled.
        if (objects[i] || animatingObjects[i] != 0) continue;
        ContainerObject* b = objects[i + 1].Get();
        if (!b || animatingObjects[i + 1] != 0 || b->isBusy) continue;
        // A box in the middle of something is waited for: the pass ends here, and no later gap is
        // tried this frame.
        if (b->IsCarrying() || b->_isOut || b->IsJumping()) return;
        if (ContainerCouple* link = b->couple.Get()) {
            ContainerObject* p = link->otherObject.Get();
            if (p && (p->IsJumping() || p->_isOut || p->IsCarrying())) return;
            // The lower box has to move first. Its Move empties slot i + 1, which the partner then
            // takes; in the other order that step would wipe out the partner's new entry.
            Move(b, i, i + 1);
            // The partner stands in the slot above; the pair slides as one.
            if (p && i + 2 < kSlotCount && objects[i + 2].Get() == p) Move(p, i + 1, i + 2);
            return;
        }
        Move(b, i, i + 1);
        return;
    }
    // The distance allowed this frame: at 0.02 seconds per frame a box covers 14 x 0.02 = 0.28
    // units, and MoveTowards stops at the slot without overshooting.
    const float step = kGlideSpeed * engine::Time::deltaTime();
    for (int i = 0; i < kSlotCount; i++) {
        ContainerObject* box = objects[i].Get();
        const engine::SceneObject* slot = static_cast<size_t>(i) < slots.size() ? slots[i].Get() : nullptr;
        if (!box || !slot) continue;
        engine::Transform& t = box->transform();
        t.SetPosition(engine::Vector3::MoveTowards(t.position(), slot->transform().position(), step));
    }
}

// Changes the ownership at once but not the box's position; the glide in Update carries it over in
// later frames. currentIndex is the new slot and oldIndex the one being left.
void ConnectorController::Move(ContainerObject* containerObject, int currentIndex, int oldIndex) {
    objects[currentIndex] = containerObject;
    objects[oldIndex] = nullptr;
    containerObject->transform().SetParent(&transform(), true);
    for (int k = currentIndex; k < oldIndex; k++)
        AddAnimatingObject(k, kSettleTime).Forget();
}

engine::Task<> ConnectorController::AddAnimatingObject(int index, float time) {
    engine::Ref<ConnectorController> self(this);
    // A count rather than a flag, so that with overlapping waits the slot is settled only when the
    // last of them has run out.
    animatingObjects[index]++;
    co_await engine::Tasks::DelaySeconds(time);
    if (!self) co_return;
    // Clear may have set the count to 0 while this wait was running; the floor keeps it from
    // dropping to -1, which would make the slot look unsettled to Update.
    if (--animatingObjects[index] < 0) animatingObjects[index] = 0;
}

void ConnectorController::LevelStarted(const OnLevelStartSignal& signal) {
    if (signal.Stage != StageIndex) return;
    Clear();
    _active = true;
}

// Unlike the start, the end is not matched against the stage, so any level end stops the row until
// LevelStarted or PlayOn sets it going again.
void ConnectorController::LevelEnded(const OnLevelEndSignal& /*signal*/) {
    _active = false;
}
