/*
 * Keeps scene objects in a tree of transforms and carries changes through it. A transform stores
 * its pose relative to its parent; world values are worked out by climbing the parents at each
 * call, so nothing cached can go stale. A new parent or a changed active flag leads to
 * RefreshActive, which walks down the subtree and tells the current runtime of objects whose
 * effective state flipped. Components hold their flags and named methods here and pass delayed
 * calls on to the runtime.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Cancel.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// ---------------------------------------------------------------- Transform

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// The first path part is matched against direct children only. Same-named siblings are tried in
// turn: for "a/b", a first "a" without a "b" does not end the search.
Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_)
        if (c->owner_->name() == head) {
            if (slash == std::string_view::npos) return c;
            if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
        }
    return nullptr;
}

// A transform counts as its own child here, which is how SetParent also refuses an object as its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the removal, so the index is the final place: among four siblings, 3 or more
    // means last, and a negative index means first.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale, then rotation, then offset. Unrotated, with scale 2 and position x = 10, a point at x
    // = 1 lands at 12; the inverse takes (12 - 10) / 2 = 1.
    Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 v = localRotation_.Inverse() * (inParent - localPosition_);
    // An axis scaled to zero has lost its coordinate, so it comes back as 0 instead of infinity.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    // From world = parent * local. The inverse must stand on the left, as quaternion products do
    // not commute.
    localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot make an object a child of its own descendant.");
        return;
    }
    // Read before relinking, since all three climb through parent_.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            // World scale 2 under a parent of scale 4 gives 0.5; under a parent of scale 0 the 2
            // is kept as the local scale.
            auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
            localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        } else {
            localScale_ = ws;
        }
    }
    // A child lives where its parent lives; an object made top-level stays where it was.
    if (parent_)
        if (Runtime* rt = Runtime::CurrentOrNull()) rt->SetSceneRecursive(owner_, parent_->owner_->scene_);
    // Comes last, so that notices see the new links, pose and scene. Top-level objects count as
    // having an active parent.
    owner_->RefreshActive(parent_ ? parent_->owner_->activeInHierarchy_ : true);
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}

// A template's components are data: never active, whatever their flags say.
bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !owner_->IsTemplate() && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_ || owner_->IsTemplate() || !owner_->activeInHierarchy() || !awoken_) return;
    if (on && !enableNotified_) {
        // Marked before the call, so code reached from OnEnable already finds the component
        // notified.
        enableNotified_ = true;
        GuardedCall(
            TypeName(), [&] { OnEnable(); }, "OnEnable");
    } else if (!on) {
        Runtime::Current().NotifyDisabled(this);
    }
}

void Component::BindInvokable(std::string name, std::function<void()> method) {
    for (auto& [n, m] : invokables_)
        if (n == name) {
            m = std::move(method);
            return;
        }
    invokables_.emplace_back(std::move(name), std::move(method));
}

// The pointer leads into this component's own table: don't keep it across a later BindInvokable or
// past the component's life.
const std::function<void()>* Component::FindInvokable(std::string_view name) const {
    for (auto& [n, m] : invokables_)
        if (n == name) return &m;
    return nullptr;
}

void Component::Invoke(std::string_view methodName, float delaySeconds) {
    // A negative repeat means the call runs once.
    Runtime::Current().ScheduleInvoke(this, methodName, delaySeconds, -1.0f);
}
void Component::InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatSeconds) {
    // Clamped because a negative interval would turn the repeating call into a single one.
    Runtime::Current().ScheduleInvoke(this, methodName, delaySeconds, std::max(repeatSeconds, 0.0f));
}
void Component::CancelInvoke(std::string_view methodName) {
    Runtime::Current().CancelInvoke(this, methodName, false);
}
void Component::CancelInvoke() {
    Runtime::Current().CancelInvoke(this, {}, true);
}
bool Component::IsInvoking(std::string_view methodName) const {
    return Runtime::Current().IsInvoking(this, methodName, false);
}
bool Component::IsInvoking() const {
    return Runtime::Current().IsInvoking(this, {}, true);
}

// ---------------------------------------------------------------- SceneObject

SceneObject::SceneObject(std::string name) : Object(PooledLife{}), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Components go first so that they can still see their object while they are torn down.
    components_.clear();
    // Done after the components are gone, so a state first asked for during their teardown is
    // marked too. Holders that share it can read the flag after the object has died.
    if (destroyCancel_) destroyCancel_->cancelled = true;
}

const std::shared_ptr<CancelState>& SceneObject::DestroyCancelState() {
    // From the pool: a piece made in play takes its first token in a frame of play.
    if (!destroyCancel_) destroyCancel_ = MakeShared<CancelState>();
    return destroyCancel_;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    // Registered last, when owner and list are already set, because registering may wake the
    // component. An object outside any scene registers nothing.
    if (scene_ != kNoScene)
        if (Runtime* rt = Runtime::CurrentOrNull()) rt->RegisterComponent(c);
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshActive(transform_.parent_ ? transform_.parent_->owner_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through this value, so if it is unchanged the walk
    // can stop. Switching on a child of an inactive parent just stores its flag; the child becomes
    // active when the parent does.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Runtime* rt = Runtime::CurrentOrNull();
    if (rt && scene_ != kNoScene) {
        if (now)
            rt->OnActivated(this);
        else
            rt->OnDeactivated(this);
    }
    // Children may be re-parented or destroyed by the notices; walk a copy. The copies are kept, one
    // per depth of the walk (main thread only), so switching a piece on or off in play is no heap call.
    static std::vector<std::unique_ptr<std::vector<Transform*>>> copies;
    static size_t depth = 0;
    // Each list sits behind its own pointer, so the reference below stays valid when a deeper call
    // grows the outer vector.
    if (copies.size() <= depth) copies.push_back(std::make_unique<std::vector<Transform*>>());
    std::vector<Transform*>& kids = *copies[depth];
    kids.assign(transform_.children_.begin(), transform_.children_.end());
    // Restores the depth even when an exception leaves the loop.
    struct Descend {
        Descend() { depth++; }
        ~Descend() { depth--; }
    } descend;
    // A child that a notice moved elsewhere is skipped, as SetParent has already refreshed it. The
    // member is passed, not the value worked out above, because a notice may have switched this
    // object again.
    for (size_t i = 0; i < kids.size(); i++)
        if (Transform* child = kids[i]; child->parent_ == &transform_)
            child->owner_->RefreshActive(activeInHierarchy_);
}

} // namespace engine
