/*
 * Switches one leaf between its plain, secret and down looks by toggling child objects and
 * swapping materials, and flies it into a box. Init or SetColor has to set the colour before
 * SetDownLeaf, which paints the closed mesh from it. SetDownLeaf hands over to SetSecretLeaf for a
 * secret leaf, and the isDown flag picks which cover that call shows. The timed changes are tasks
 * that wait on a token tied to this leaf. An empty scene reference is skipped, so a leaf may lack
 * some of the parts.
 */
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"

#include "Scripts/Cloth/ClothManager.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/Managers/LevelManager.h"
#include "engine/tween/Tween.h"

namespace {

constexpr float kDissolveDuration = 0.5f;
constexpr double kCoverGoneWait = 1.0;
// With a cover to dissolve, 0.5 s plus this 0.05 s makes 0.55 s, the same as kOpenWait, so secret
// and plain leaves swap to the open look after the same time.
constexpr double kOpenAfterDissolve = 0.05;
constexpr double kOpenWait = 0.55;
constexpr int kAnimateStaggerMs = 25;
constexpr float kAnimateSpinSpeed = 480.0f;
constexpr float kAnimateGlide = 0.5f;
constexpr int kAnimateSettleMs = 500;

void SetShown(const engine::Ref<engine::SceneObject>& obj, bool on) {
    if (engine::SceneObject* o = obj.Get()) o->SetActive(on);
}
void SetShown(const engine::Ref<engine::Renderer>& r, bool on) {
    if (engine::Renderer* renderer = r.Get()) renderer->gameObject().SetActive(on);
}
void Trigger(const engine::Ref<engine::Animator>& a, std::string_view name) {
    if (engine::Animator* animator = a.Get()) animator->SetTrigger(name);
}

// Null means there is no level manager or no material for the colour; callers then leave the
// renderer's current material in place.
const engine::MaterialPtr* PaletteLeafMaterial(int color) {
    const LevelManager* level = LevelManager::Instance();
    if (!level) return nullptr;
    const engine::MaterialPtr& m = level->LeafMaterial(color);
    return m ? &m : nullptr;
}

// The cover's own material instance (only this leaf's cover dissolves), tweened to fully gone.
engine::Tween DissolveCover(engine::Renderer& cover, const engine::Object& owner) {
    return engine::Tweens::MaterialFloat(*cover.material(), LeafObject::kDissolve, 1.0f, kDissolveDuration,
                                         owner);
}

} // namespace

void LeafObject::Init(int color) {
    gameObject().SetActive(true);
    color_ = color;
    if (const engine::MaterialPtr* m = PaletteLeafMaterial(color))
        if (engine::Renderer* r = meshRenderer.Get()) r->SetSharedMaterial(*m);
}

void LeafObject::SetSecretLeaf() {
    isSecret = true;
    if (isDown) {
        SetShown(downSecretLeafMaterial, true);
        return;
    }
    SetShown(secretLeafMaterial, true);
    SetShown(mainLeaf, false);
}

void LeafObject::SetDownLeaf(bool iSecret) {
    SetShown(mainLeaf, false);
    SetShown(mainAnimatorObject, true);
    Trigger(mainAnimator, "Close");
    Trigger(secretAnimator, "Close");
    isSecret = iSecret;
    // Must be set before SetSecretLeaf runs below, or that call would show the cover of the open
    // leaf instead of the closed one.
    isDown = true;
    if (const engine::MaterialPtr* m = PaletteLeafMaterial(color_))
        if (engine::Renderer* r = downCloseObjectMesh.Get()) r->SetSharedMaterial(*m);
    if (isSecret)
        SetSecretLeaf();
    else
        SetShown(downSecretLeafMaterial, false);
}

engine::Task<> LeafObject::SetNormalLeaf() {
    const auto token = engine::GetCancellationTokenOnDestroy(*this);
    SetShown(secretParticleEffect, true);
    // The leaf goes on under the cover first, so that it is already there as the cover dissolves.
    SetShown(mainLeaf, true);
    if (engine::Renderer* cover = secretLeafMaterial.Get())
        co_await DissolveCover(*cover, gameObject()).Await(token);
    co_await engine::Tasks::DelaySeconds(kCoverGoneWait, token);
    SetShown(secretLeafMaterial, false);
}

engine::Task<> LeafObject::SetNormalAndAnimate() {
    // Every wait ends with the leaf: a leaf handed back meanwhile is never touched again.
    const auto token = engine::GetCancellationTokenOnDestroy(*this);
    if (isSecret) {
        // Cleared before the first wait, so the leaf already counts as not secret while its cover
        // is still dissolving.
        isSecret = false;
        Trigger(secretAnimator, "Open");
        Trigger(mainAnimator, "Open");
        if (engine::SceneObject* effect = secretParticleEffect.Get()) {
            effect->transform().SetParent(&transform(), true);
            effect->SetActive(true);
        }
        if (engine::Renderer* cover = downSecretLeafMaterial.Get())
            co_await DissolveCover(*cover, gameObject()).Await(token);
        co_await engine::Tasks::DelaySeconds(kOpenAfterDissolve, token);
        SetShown(mainAnimatorObject, false);
        SetShown(mainLeaf, true);
        co_return;
    }
    Trigger(mainAnimator, "Open");
    co_await engine::Tasks::DelaySeconds(kOpenWait, token);
    SetShown(mainLeaf, true);
    SetShown(mainAnimatorObject, false);
}

// Staggered by delayIndex: index 3 starts after 75 ms. A half turn at 480 degrees per second then
// takes 0.375 s before the glide into ring slot index.
engine::Task<> LeafObject::AnimateTo(engine::Ref<ContainerObject> containerObject, int index,
                                     int delayIndex) {
    const auto token = engine::GetCancellationTokenOnDestroy(*this);
    co_await engine::Tasks::Delay(delayIndex * kAnimateStaggerMs, token);
    co_await engine::Tweens::LocalRotate(transform(), {0, 0, 180}, kAnimateSpinSpeed)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .Await(token);
    // Looked up only after the waits, since the box may be gone by then; the leaf then stays under
    // its present parent.
    ContainerObject* box = containerObject.Get();
    if (!box || !box->leafParent) co_return;
    transform().SetParent(&box->leafParent->transform(), true);
    // The glide and the turn are not awaited, so they run together; the 500 ms delay below covers
    // their 0.5 s.
    engine::Tweens::LocalMove(transform(), {0, 0, 0}, kAnimateGlide).SetEase(engine::Ease::Linear);
    engine::Tweens::LocalRotate(transform(), GetRotation(index), kAnimateGlide).SetEase(engine::Ease::Linear);
    co_await engine::Tasks::Delay(kAnimateSettleMs, token);
}
