/*
 * Runs the first-level tutorial in two steps: Start schedules InitTutorial by name, and
 * CloseTutorial undoes what the set-up did. The set-up looks up the front pieces through the stage
 * manager and keeps references to them, and the closing step uses the kept collider to make the
 * box tappable again. The _closed flag ties the two together, so a close that comes first also
 * stops the set-up.
 */
#include "Scripts/Tutorial/TutorialManager.h"

#include <string>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "engine/core/Log.h"

namespace {

void Missing(const std::string& what) {
    engine::Log::Error("TutorialManager: stage 0 has no " + what);
}

// The front bucket of bucket line `line` of stage 0, or null (logged).
BucketObject* FrontBucket(StageManager& stages, size_t line) {
    BucketController* board = stages.GetBucketController(0);
    const BucketLine* bucketLine =
        board && line < board->bucketLines.size() ? board->bucketLines[line].Get() : nullptr;
    BucketObject* front = bucketLine ? bucketLine->bucketObjects[0].Get() : nullptr;
    if (!front) Missing("front bucket in bucket line " + std::to_string(line));
    return front;
}

// The front box of box line `line` of stage 0, or null (logged).
ContainerObject* FrontBox(StageManager& stages, size_t line) {
    ContainerController* board = stages.GetContainerController(0);
    const ContainerLine* boxLine = board && line < board->lines.size() ? board->lines[line].Get() : nullptr;
    ContainerObject* front = boxLine ? boxLine->containerObjects[0].Get() : nullptr;
    if (!front) Missing("front box in box line " + std::to_string(line));
    return front;
}

} // namespace

void TutorialManager::Start() {
    if (SaveController::Level() != 0) {
        gameObject().SetActive(false);
        return;
    }
    // Bound under a name so that CloseTutorial can cancel the pending call by the same name.
    BindInvokable("InitTutorial", [this] { InitTutorial(); });
    Invoke("InitTutorial", kInitDelay);
}

void TutorialManager::InitTutorial() {
    if (_closed) return;
    // The play moved past the first stage before the set-up fell due: its pieces are gone, and a
    // tutorial over a later stage would point at nothing.
    if (const LevelManager* level = LevelManager::Registered(); level && level->CurrentStage() != 0) {
        CloseTutorial();
        return;
    }
    StageManager* stages = StageManager::Instance();
    BucketObject* bucket = stages ? FrontBucket(*stages, 0) : nullptr;
    ContainerObject* pointed = stages ? FrontBox(*stages, 0) : nullptr;
    ContainerObject* blocked = stages ? FrontBox(*stages, 1) : nullptr;
    // Only the pointed box is essential. Without the bucket or the second box, the steps that use
    // them are skipped and the hand still appears.
    if (!pointed) {
        gameObject().SetActive(false);
        return;
    }

    plane_up = bucket ? &bucket->gameObject() : nullptr;
    plane_down = &pointed->gameObject();
    containerObject = blocked ? blocked->GetComponent<engine::SphereCollider>() : nullptr;
    // The collider stays referenced in containerObject, since CloseTutorial needs it to switch the
    // box back on.
    if (engine::SphereCollider* collider = containerObject.Get()) collider->SetEnabled(false);
    if (engine::SceneObject* up = plane_up.Get()) up->transform().SetLocalPosition(upPos);
    plane_down->transform().SetLocalPosition(downPos);

    if (SaveController::Level() != 0) {
        gameObject().SetActive(false);
        return;
    }
    if (TutorialFinger* hand = finger.Get()) {
        hand->gameObject().SetActive(true);
        hand->Play(&plane_down->transform(), &plane_down->transform());
    }
    if (engine::SceneObject* p = panel.Get()) p->SetActive(true);
}

void TutorialManager::CloseTutorial() {
    // Set before anything else and never cleared here, so a later InitTutorial returns at its
    // first line.
    _closed = true;
    CancelInvoke("InitTutorial");
    // Empty when the set-up has not run or found no second box; then there is nothing to restore.
    if (engine::SphereCollider* collider = containerObject.Get()) collider->SetEnabled(true);
    if (engine::SceneObject* p = panel.Get()) p->SetActive(false);
    gameObject().SetActive(false);
}
