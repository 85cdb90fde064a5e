#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

#include <algorithm>
#include <string>

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "Scripts/Cloth/ClothManager.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerCouple.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/BoardPool.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Static/KeloHaptic.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

namespace {

// The item asset's template of that name, or nullptr (logged) when the scene has none.
engine::SceneObject* ItemTemplate(const std::string& name) {
    engine::SceneObject* templ = engine::Runtime::Current().GetTemplate(name);
    if (!templ) engine::Log::Error("ContainerObject: no template named \"" + name + "\".");
    return templ;
}

const ItemParams* Items() {
    LevelManager* levelManager = LevelManager::Instance();
    return levelManager ? levelManager->itemParams.Get() : nullptr;
}

// A box leaves the board shrunk or swollen; it goes back to the pool at its template's size.
void RestoreTemplateScale(engine::Transform& t) {
    const ItemParams* items = Items();
    if (engine::SceneObject* templ = items ? ItemTemplate(items->containerObjectTemplate) : nullptr)
        t.SetLocalScale(templ->transform().localScale());
}

// The turn of a box going out lasts this long; sums of frame times that fall a rounding error short
// of it (12 frames of 1/60 s) count as having reached it.
constexpr float kTurnTime = 0.2f;
constexpr float kTurnEpsilon = 1e-5f;

} // namespace

engine::Task<> ContainerObject::Init(engine::Ref<ContainerLine> line, engine::Vector3 posOffset,
                                     const Data& bucketObjectData) {
    engine::Ref<ContainerObject> self(this);
    // The record is read now; the second part only needs its flags.
    const bool recordIsCouple = bucketObjectData.isCouple;

    SetIsAnimating(false);
    // The board comes from the line that spawned the box, whatever stage is current.
    _containerController = line ? line->controller() : nullptr;
    _isOut = false;
    RemoveLeaves();

    _line = line;
    gameObject().SetActive(true);
    transform().SetPosition(posOffset);
    if (circleLayout) circleLayout->SetStartAtDegrees(0);

    isSecret = bucketObjectData.isSecret;
    // The open look wears the stage palette's colour of the box (its last record entry).
    LevelManager* levelManager = LevelManager::Instance();
    if (levelManager && !bucketObjectData.Colors.empty())
        if (const engine::MaterialPtr& colour = levelManager->PotMaterial(bucketObjectData.Colors.back()))
            normalMaterial = colour;
    ApplySkin(isSecret ? secretMaterial : normalMaterial);

    // The room is taken with the box (a board's boxes are built by its load), not by its first leaf.
    ReserveLeafRoom();
    const ItemParams* items = Items();
    for (int c : bucketObjectData.Colors) {
        LeafObject* leaf = items ? BoardPool::Take<LeafObject>(items->leafObjectTemplate) : nullptr;
        assignedColor = c;
        if (!leaf) continue;
        leaf->Init(c);
        if (leafParent) leaf->transform().SetParent(&leafParent->transform(), false);
        leaf->transform().SetLocalPosition({0, 0, 0});
        Leaves.emplace_back(leaf);
    }

    // A colour outside the stage palette has no effect to copy (the palette lookup logs it).
    const ColorData* entry = levelManager ? levelManager->PaletteEntry(assignedColor) : nullptr;
    if (entry && completeParticleEffect && !entry->particle.empty()) {
        if (engine::SceneObject* effect = ItemTemplate(entry->particle)) {
            for (int i = 0; i < 2; i++)
                if (engine::SceneObject* copy =
                        engine::Runtime::Current().Instantiate(effect, &completeParticleEffect->transform()))
                    copy->SetActive(true);
        }
    }

    co_await engine::Tasks::NextFrame();
    if (!self) co_return;
    // A box cleared from its board during the wait sets up nothing: a restart hands it back (it is
    // destroyed only at the end of this frame), or it was taken out of its line.
    ContainerLine* myLine = _line.Get();
    if (!myLine || !myLine->HasContainer(this)) co_return;

    if (recordIsCouple) ContainerCouple::SetUp(*this);
    if (myLine->containerObjects[0].Get() != this)
        for (auto& leaf : Leaves)
            if (leaf) leaf->SetDownLeaf(isSecret);
}

void ContainerObject::Click() {
    SoundManagerExtensions::PlaySound(clickSound, 1, 0);
    ContainerLine* line = _line.Get();
    if (!line || !line->CanClick(this)) {
        KeloHaptic::ButtonClickFail();
        return;
    }
    if (ContainerController* board = _containerController.Get())
        board->ObjectClicked(this).Forget();
    else
        engine::Log::Error("ContainerObject: a tapped box has no board.");

    if (SaveController::Level() == 0) {
        // The tutorial may be missing from the scene, or already closed (its object switched off).
        if (auto* tutorial = engine::FindObjectOfType<TutorialManager>()) tutorial->CloseTutorial();
    }
}

// Room for a full box at once: the lists then never grow again (a pooled box keeps them).
void ContainerObject::ReserveLeafRoom() {
    if (Leaves.capacity() >= MAX_LEAF_COUNT) return;
    Leaves.reserve(MAX_LEAF_COUNT);
    if (engine::SceneObject* holder = leafParent.Get()) holder->transform().ReserveChildren(MAX_LEAF_COUNT);
}

engine::Task<> ContainerObject::AddLeaf(engine::Ref<LeafObject> leaf) {
    TaskManagerExtensions::AddTask(&gameObject());
    SoundManagerExtensions::PlaySound(getLeafSound, 1, 0);
    ReserveLeafRoom();
    Leaves.push_back(leaf);
    if (LeafObject* l = leaf.Get()) {
        if (leafParent) l->transform().SetParent(&leafParent->transform(), true);
        engine::Tweens::Scale(l->transform(), engine::Vector3{0.5f, 0.5f, 0.5f}, 0.25f)
            .SetRelative()
            .SetEase(engine::Ease::Linear)
            .SetLoops(2, engine::LoopType::Yoyo);
    }
    KeloHaptic::OnLeafCollect();
    TaskManagerExtensions::RemoveTask(&gameObject());
    co_return;
}

engine::Task<> ContainerObject::GoOut(engine::Ref<ConnectorController> connector) {
    if (_isOut) co_return;
    engine::Ref<ContainerObject> self(this);
    engine::Ref<engine::SceneObject> body(&gameObject());
    const engine::Ref<ConnectorController> slotsOf = connector;
    const bool withConnector = static_cast<bool>(connector);

    _isOut = true;
    TaskManagerExtensions::AddTask(body.Get());
    KeloHaptic::OnContainerComplete();
    engine::Ref<TaskManager> taskManager(TaskManager::Instance());
    if (taskManager) taskManager->SetCollectTask(taskManager->CollectTask() + 1);

    // Whatever ends the going out (its end, a Clear during the turn, the box or its board gone),
    // the count of boxes going out and the box's busy counter come down exactly once.
    struct Release {
        engine::Ref<engine::SceneObject> body;
        engine::Ref<TaskManager> taskManager;
        bool done = false;
        void operator()() {
            if (done) return;
            done = true;
            if (!taskManager) return;
            taskManager->SetCollectTask(taskManager->CollectTask() - 1);
            if (body) TaskManagerExtensions::RemoveTask(body.Get());
        }
        ~Release() { (*this)(); }
    } release{body, taskManager};

    if (spin) {
        spin->transform().SetParent(nullptr, true);
        spin->SetActive(true);
    }
    SetIsJumping(true);

    // The turn of the ring, by the curve, over 0.2 s.
    const float start = circleLayout ? circleLayout->StartAtDegrees() : 0.0f;
    const float target = start + 180.0f;
    float elapsed = 0;
    while (elapsed < kTurnTime - kTurnEpsilon) {
        if (!_isOut) co_return; // cleared meanwhile: the release lowers both counters
        const float p = std::clamp(goOutCurve.Evaluate(elapsed / kTurnTime), 0.0f, 1.0f);
        if (circleLayout) circleLayout->SetStartAtDegrees(start + (target - start) * p);
        elapsed += engine::Time::deltaTime();
        co_await engine::Tasks::NextFrame();
        if (!self) co_return;
    }

    SoundManagerExtensions::PlaySound(completeSound, 1, 0);
    co_await engine::Tasks::Delay(300);
    if (!self) co_return;

    if (circleLayout) circleLayout->SetEnabled(false);
    if (curveAnimator) curveAnimator->SetEnabled(false);

    // Tweens are named before they are awaited: GCC 12 may destroy a temporary in a co_await
    // operand twice.
    engine::Tween swell = engine::Tweens::Scale(transform(), 1.2f, 0.2f).SetEase(engine::Ease::Linear);
    co_await swell;
    if (!self) co_return;

    if (completeParticleEffect) {
        completeParticleEffect->transform().SetParent(nullptr, true);
        completeParticleEffect->SetActive(true);
    }

    engine::Tween shrink = engine::Tweens::Scale(transform(), 0.0f, 0.2f).SetEase(engine::Ease::Linear);
    co_await shrink;
    if (!self) co_return;
    co_await engine::Tasks::Delay(100);
    if (!self) co_return;

    // Free the slots of this box and of its partner; a connector that is gone has none to free.
    if (withConnector) {
        if (ConnectorController* bar = slotsOf.Get()) {
            const ContainerObject* partner = couple ? couple->otherObject.Get() : nullptr;
            for (auto& slot : bar->objects) {
                const ContainerObject* held = slot.Get();
                if (held && (held == this || (partner && held == partner))) slot = nullptr;
            }
        }
    }

    if (circleLayout) circleLayout->SetStartAtDegrees(0);
    RemoveLeaves();

    if (ContainerCouple* mine = couple.Get()) {
        if (ContainerObject* partner = mine->otherObject.Get())
            if (ContainerCouple* theirs = partner->couple.Get()) engine::Destroy(theirs);
        engine::Destroy(mine);
        if (coupleObject) coupleObject->SetActive(false);
    }

    gameObject().SetActive(false);
    RestoreTemplateScale(transform());
    if (circleLayout) circleLayout->SetEnabled(true);
    if (curveAnimator) curveAnimator->SetEnabled(true);
    SetIsJumping(false);
    _isOut = false;

    release();
    PoolManagerExtensions::ReturnToPool(this);
}

void ContainerObject::Clear(bool addToPool) {
    if (ContainerCouple* mine = couple.Get()) {
        engine::Destroy(mine);
        if (coupleObject) coupleObject->SetActive(false);
    }
    _isOut = false;
    SetIsJumping(false);
    if (circleLayout) circleLayout->SetStartAtDegrees(0);
    RemoveLeaves();
    engine::Tweens::Kill(transform());
    RestoreTemplateScale(transform());
    if (addToPool) PoolManagerExtensions::ReturnToPool(this);
}

void ContainerObject::RemoveLeaves() {
    for (auto& leaf : Leaves) {
        LeafObject* l = leaf.Get();
        if (!l) continue;
        if (ClothManager* cloth = l->clothManager.Get()) cloth->ClothReset();
        PoolManagerExtensions::ReturnToPool(l);
    }
    Leaves.clear();
}

void ContainerObject::Unhidden() {
    if (isSecret) {
        isSecret = false;
        ApplySkin(normalMaterial);
    }
    for (auto& leaf : Leaves)
        if (leaf) leaf->SetNormalAndAnimate().Forget();
}

void ContainerObject::Front() {
    if (!isSecret) return;
    ApplySkin(normalMaterial);
    isSecret = false;
}

void ContainerObject::ApplySkin(const engine::MaterialPtr& material) {
    if (skin) skin->SetSharedMaterial(0, material);
    for (auto& part : colorParts)
        if (part) part->SetSharedMaterial(0, material);
}

bool ContainerObject::CanMoveForward() const {
    const ContainerCouple* mine = couple.Get();
    return mine ? mine->CanMove() : true;
}

engine::Task<> ContainerObject::MoveOnTheTarget(engine::Ref<engine::SceneObject> slotPosition,
                                                float duration) {
    if (isBusy) co_return;
    engine::Ref<ContainerObject> self(this);
    isBusy = true;
    engine::Tween tilt = engine::Tweens::LocalRotate(transform(), {0, 0, 25}, 0.1f);
    co_await tilt;
    if (!self) co_return;
    if (engine::SceneObject* slot = slotPosition.Get()) {
        engine::Tween jump =
            engine::Tweens::Jump(transform(), slot->transform().position(), 0.5f, 1, duration);
        co_await jump;
    }
    if (!self) co_return;
    engine::Tween back = engine::Tweens::LocalRotate(transform(), {0, 0, -10}, 0.05f);
    co_await back;
    if (!self) co_return;
    engine::Tween rest = engine::Tweens::LocalRotate(transform(), {0, 0, 0}, 0.05f);
    co_await rest;
    if (!self) co_return;
    isBusy = false;
}
