#include "Scripts/GameSystems/BucketSystem/BucketObject.h"

#include <cmath>

#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/Managers/BoardPool.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "engine/tween/Tween.h"

namespace {

constexpr float kMoveSpeed = 14.0f;
// Degrees per second of the spin at speed factor 1; a single leaf spins at factor 3.
constexpr float kSpinSpeed = 320.0f;
constexpr float kSingleLeafFactor = 3.0f;
constexpr float kFactorGrowth = 4.0f;
// A leaf is handed over once its up axis points this closely at the receiving box.
constexpr float kHandOverDot = 0.9f;

bool AnyBelow180(const BucketObject::LeafList& leaves) {
    for (const auto& ref : leaves)
        if (const LeafObject* leaf = ref.Get()) {
            const float a = BucketObject::LeafAngle(*leaf);
            if (a > 0 && a < 180) return true;
        }
    return false;
}

} // namespace

const ItemParams* BucketObject::itemParams() const {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->itemParams.Get() : nullptr;
}

float BucketObject::LeafAngle(const LeafObject& leaf) {
    float z = std::fmod(leaf.transform().localEulerAngles().z, 360.0f);
    if (z < 0) z += 360.0f;
    return z;
}

void BucketObject::Init(engine::Vector3 targetPosition, const Data& data) {
    isMoving_ = false;
    gameObject().SetActive(true);
    Leaves.clear();

    transform().SetPosition(targetPosition);
    const ItemParams* items = itemParams();
    if (items)
        if (const engine::SceneObject* templ =
                engine::Runtime::Current().GetTemplate(items->bucketObjectTemplate))
            transform().SetLocalScale(templ->transform().localScale());

    // Every pot wears the one neutral look of the template: a pot's colour would suggest leaves it
    // may not hold (the palette's pot colours stay in the data, unread here).
    isSecret = data.isSecret;
    if (engine::Renderer* r = skin.Get()) r->SetSharedMaterial(0, isSecret ? secretMaterial : normalMaterial);

    if (items && leafParent) {
        for (size_t i = 0; i < data.Colors.size(); i++) {
            LeafObject* leaf = BoardPool::Take<LeafObject>(items->leafObjectTemplate);
            if (!leaf) break;
            leaf->Init(data.Colors[i]);
            leaf->transform().SetParent(&leafParent->transform(), true);
            leaf->transform().SetLocalPosition({0, 0, 0});
            leaf->transform().SetLocalEulerAngles(LeafObject::GetRotation(static_cast<int>(i)));
            Leaves.emplace_back(leaf);
        }
    }
    if (isSecret)
        for (auto& leaf : Leaves)
            if (leaf) leaf->SetSecretLeaf();
}

void BucketObject::Unhidden() {
    if (!isSecret) return;
    isSecret = false;
    if (engine::Renderer* r = skin.Get()) r->SetSharedMaterial(0, normalMaterial);
    for (auto& leaf : Leaves)
        if (leaf) leaf->SetNormalLeaf().Forget();
}

engine::Task<> BucketObject::Move(engine::Vector3 position, int /*i*/) {
    TaskManagerExtensions::AddTask(&gameObject());
    openSteps_++;
    isMoving_ = true;
    engine::Tweens::Kill(transform());
    const engine::Tween move =
        engine::Tweens::Move(transform(), position, kMoveSpeed).SetSpeedBased().SetEase(engine::Ease::Linear);
    // Bound to the bucket: a destroyed bucket ends its move as cancelled here (its counter went with
    // OnDestroy); the line that awaits it takes that as the end of this bucket's part.
    while (move.IsActive())
        co_await engine::Tasks::NextFrame();
    isMoving_ = false;
    openSteps_--;
    TaskManagerExtensions::RemoveTask(&gameObject());
}

void BucketObject::RemoveLeaves() {
    for (auto& leaf : Leaves)
        if (leaf) PoolManagerExtensions::ReturnToPool(&leaf->gameObject());
    Leaves.clear();
}

engine::Task<> BucketObject::RemoveLeaves(LeafList leaves, engine::Ref<ContainerObject> receiverObject,
                                          engine::Ref<BucketController> controller,
                                          std::function<void(LeafObject*)> onRemove) {
    TaskManagerExtensions::AddTask(&gameObject());
    openSteps_++;
    _waitingTaskCount++;
    return Spin(this, std::move(leaves), std::move(receiverObject), std::move(controller),
                std::move(onRemove));
}

// Not bound to the bucket (its first parameter is a handle): a bucket destroyed mid-spin completes
// the spin, so whoever awaits it goes on to what follows the hand-over; OnDestroy gave the counter
// back.
engine::Task<> BucketObject::Spin(engine::Ref<BucketObject> self, LeafList leaves,
                                  engine::Ref<ContainerObject> receiverObject,
                                  engine::Ref<BucketController> controller,
                                  std::function<void(LeafObject*)> onRemove) {
    while (self->_isTasking) {
        co_await engine::Tasks::NextFrame();
        if (!self) co_return;
    }
    BucketObject* bucket = self.Get();
    bucket->_isTasking = true;
    LeafList remaining = std::move(leaves);
    bool anyObjectSmallerThan180 = AnyBelow180(remaining);
    float speedMultiplier = remaining.size() == 1 ? kSingleLeafFactor : 1.0f;

    while (!remaining.empty()) {
        ContainerObject* receiver = receiverObject.Get();
        engine::SceneObject* receiverParent = receiver ? receiver->leafParent.Get() : nullptr;
        if (!receiverParent) {
            // The box went (its board was cleared): the promised leaves have nowhere to go.
            for (auto& leaf : remaining)
                if (leaf) PoolManagerExtensions::ReturnToPool(&leaf->gameObject());
            remaining.clear();
            break;
        }
        const float dt = engine::Time::deltaTime();
        if (engine::CircleLayout* circle = bucket->circleLayout.Get()) {
            const float turn = dt * kSpinSpeed * speedMultiplier;
            circle->SetStartAtDegrees(circle->StartAtDegrees() + (anyObjectSmallerThan180 ? turn : -turn));
        }
        if (speedMultiplier < kSingleLeafFactor) speedMultiplier += dt * kFactorGrowth;

        const engine::Vector3 target = receiverParent->transform().position();
        for (size_t i = 0; i < remaining.size();) {
            LeafObject* leaf = remaining[i].Get();
            if (!leaf) {
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const engine::Vector3 to = target - leaf->transform().position();
            const float distance = to.magnitude();
            const engine::Vector3 direction = distance <= 0.00001f ? engine::Vector3{} : to / distance;
            if (engine::Vector3::Dot(leaf->transform().up(), direction) > kHandOverDot) {
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
                if (onRemove) onRemove(leaf);
                if (!self) co_return;
                anyObjectSmallerThan180 = AnyBelow180(remaining);
                continue;
            }
            i++;
        }
        co_await engine::Tasks::NextFrame();
        if (!self) co_return;
        bucket = self.Get();
    }

    bucket->_isTasking = false;
    bucket->_waitingTaskCount--;
    bucket->openSteps_--;
    TaskManagerExtensions::RemoveTask(&bucket->gameObject());
    if (bucket->_waitingTaskCount == 0)
        if (BucketController* c = controller.Get()) c->CheckEmptyBuckets();
}

void BucketObject::Clear(bool addToPool) {
    RemoveLeaves();
    if (addToPool) PoolManagerExtensions::ReturnToPool(&gameObject());
}

void BucketObject::OnDestroy() {
    // With the scene torn down after the rule engine there is no counter left to lower.
    if (!TaskManager::Registered()) return;
    // Steps cut short by the destruction give their counters back here, while the object exists.
    for (; openSteps_ > 0; openSteps_--)
        TaskManagerExtensions::RemoveTask(&gameObject());
    TaskManagerExtensions::RemoveTask(&gameObject());
}
