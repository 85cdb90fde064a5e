/*
 * Runs one queue of boxes: Init fills the slots from the front, and when a box is removed the
 * others move up and the next record is drawn for the last slot. FixPositions only changes who
 * stands in which slot; UpdatePositions calls it, adds a box if it can and then starts the moves
 * on screen. Couples tie two lines together, so a change here can reach into the partner's line
 * and come back through its link.
 */
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"

#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/Managers/BoardPool.h"
#include "Scripts/Managers/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace {
// Boxes move forward in their line at this many world units per second.
constexpr float kMoveSpeed = 12.0f;
} // namespace

void ContainerLine::Init(int index, const LevelData::StageData& levelData) {
    Clear();
    _data = nullptr;
    if (index < 0 || index >= static_cast<int>(levelData.boxLines.size())) {
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    _spawnIndex = 0;
    // Points into the stage data instead of copying it, so that data has to live as long as the
    // line draws from it.
    _data = &levelData.boxLines[static_cast<size_t>(index)];
    // With 3 records this fills slots 0 to 2, and the last two calls do nothing.
    for (int i = 0; i < MAX_OBJECTS; i++)
        AddNewItem(true);
}

void ContainerLine::AddNewItem(bool isInit) {
    int target = MAX_OBJECTS - 1;
    if (isInit) {
        target = -1;
        for (int i = 0; i < MAX_OBJECTS && target < 0; i++)
            if (!containerObjects[static_cast<size_t>(i)]) target = i;
        if (target < 0) return;
    }
    // Tested before a record is drawn, because each draw moves _spawnIndex on.
    if (containerObjects[static_cast<size_t>(target)]) return;
    const ContainerObjectData* record = GetBucketObjectData();
    if (!record) return;
    ContainerObject* box = GetObject();
    if (!box) return;
    box->transform().SetParent(&transform(), true);
    box->Clear(false);
    const engine::Vector3 position = transform().position() + POS_OFFSET * static_cast<float>(target);
    box->Init(this, position, *record).Forget();
    // Must be set before the next frame: the second part of the box's Init gives up when the line
    // does not hold it.
    containerObjects[static_cast<size_t>(target)] = box;
}

const ContainerObjectData* ContainerLine::GetBucketObjectData() {
    if (!_data || _spawnIndex >= static_cast<int>(_data->Datas.size())) return nullptr;
    return &_data->Datas[static_cast<size_t>(_spawnIndex++)];
}

ContainerObject* ContainerLine::GetObject() {
    LevelManager* levelManager = LevelManager::Instance();
    const ItemParams* items = levelManager ? levelManager->itemParams.Get() : nullptr;
    return items ? BoardPool::Take<ContainerObject>(items->containerObjectTemplate) : nullptr;
}

void ContainerLine::RemoveContainer(ContainerObject* containerObject, bool couple) {
    const int index = IndexOf(containerObject);
    if (index < 0) return;
    // Emptied before positions are updated: the leaving box then keeps its jump, which
    // UpdatePositions would kill, and a couple behind it finds this slot free.
    containerObjects[static_cast<size_t>(index)] = nullptr;
    // couple is true on the call for the partner, which stops it from calling back here.
    if (!couple) {
        if (ContainerCouple* link = containerObject->couple.Get()) {
            ContainerLine* partnerLine = link->otherLine.Get();
            ContainerObject* partner = link->otherObject.Get();
            if (partnerLine && partner) partnerLine->RemoveContainer(partner, true);
        }
    }
    UpdatePositions();
}

void ContainerLine::UpdatePositions() {
    FixPositions();
    // At most one new box joins per call, and only at the back.
    if (!containerObjects[MAX_OBJECTS - 1]) AddNewItem(false);
    const engine::Vector3 origin = transform().position();
    for (int i = 0; i < MAX_OBJECTS; i++) {
        ContainerObject* box = containerObjects[static_cast<size_t>(i)].Get();
        if (!box) continue;
        engine::Tweens::Kill(box->transform());
        // With the offset at (0, 0, -1) one slot is 1 unit, about 0.083 s at this speed.
        engine::Tween move =
            engine::Tweens::Move(box->transform(), origin + POS_OFFSET * static_cast<float>(i), kMoveSpeed)
                .SetSpeedBased();
        if (i != 0) continue;
        // Slot 0 is read again on arrival, because it may hold another box by then.
        move.OnComplete([line = engine::Ref<ContainerLine>(this)] {
            if (!line) return;
            if (ContainerObject* front = line->containerObjects[0].Get()) front->Front();
        });
        box->Unhidden();
    }
}

// Each hole takes the nearest box behind it if that box may move: (-, A, -, B, C) becomes (A, B,
// C, -, -).
void ContainerLine::FixPositions() {
    for (int i = 0; i < MAX_OBJECTS; i++) {
        if (containerObjects[static_cast<size_t>(i)]) continue;
        int k = i + 1;
        while (k < MAX_OBJECTS && !containerObjects[static_cast<size_t>(k)])
            k++;
        if (k >= MAX_OBJECTS) return;
        ContainerObject* box = containerObjects[static_cast<size_t>(k)].Get();
        if (!box->CanMoveForward()) {
            // Boxes never pass each other: the holes in front of this one stay; go on behind it.
            i = k;
            continue;
        }
        containerObjects[static_cast<size_t>(i)] = box;
        containerObjects[static_cast<size_t>(k)] = nullptr;
        if (ContainerCouple* link = box->couple.Get()) link->FixPartnerIndex();
    }
}

bool ContainerLine::CanClick(const ContainerObject* containerObject) const {
    if (!HasAnyContainer()) return false;
    // A tap is refused while any box of the line is still tweening, even if the front box stands
    // still.
    for (const auto& box : containerObjects)
        if (box && engine::Tweens::IsTweening(box->gameObject())) return false;
    return containerObject && containerObjects[0].Get() == containerObject;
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
    for (const auto& box : containerObjects) {
        const ContainerObject* b = box.Get();
        if (b && (b->IsMoving() || b->IsJumping() || engine::Tweens::IsTweening(b->gameObject())))
            return true;
    }
    return false;
}

void ContainerLine::Clear() {
    for (auto& slot : containerObjects) {
        if (ContainerObject* box = slot.Get()) box->Clear(true);
        slot = nullptr;
    }
}

int ContainerLine::IndexOf(const ContainerObject* containerObject) const {
    // Needed because empty slots also give null and would match.
    if (!containerObject) return -1;
    for (int i = 0; i < MAX_OBJECTS; i++)
        if (containerObjects[static_cast<size_t>(i)].Get() == containerObject) return i;
    return -1;
}

ContainerController* ContainerLine::controller() const {
    return gameObject().GetComponentInParent<ContainerController>();
}
