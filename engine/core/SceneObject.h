#pragma once
// Scene objects, their transforms and components, and the component lifecycle.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Component;
class Runtime;
struct CancelState;
// Incomplete here, which is enough to declare StartCoroutine; code that calls it needs the full
// type.
struct Routine;
class RoutineHandle;

// Where an object lives: a template (no scene), the outlive-loads area, or a loaded scene (its build index).
enum SceneSlot : int { kNoScene = -1, kPersistentScene = -2 };

class Transform {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}

    SceneObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Room for `n` children, for a holder that will fill up in play (the list keeps its room).
    void ReserveChildren(size_t n) { children_.reserve(n); }
    Transform* root();
    // First direct child of that name; a "a/b" path walks down.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;

    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Relies on the clamp in SetSiblingIndex: among three siblings, two remain after the removal,
    // so the index becomes 2, the end.
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    // A plain store is enough, since no world pose is cached that would have to be refreshed, here
    // or in the children.
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    // Computed back from the quaternion, so the angles may differ from those passed to
    // SetLocalEulerAngles while describing the same rotation.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    // World scale as far as a product of axis scales can say it.
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Applies rotation only; position and scale have no effect, unlike in TransformPoint.
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    // The offset is along world axes, whatever the rotation of this transform or its parents.
    void Translate(Vector3 d) { SetPosition(position() + d); }

private:
    friend class SceneObject;
    friend class Runtime;
    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool pruning_ = false; // listed once among the parents that lose children in a destruction
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

class Component : public Object, public detail::Pooled {
public:
    Component() : Object(PooledLife{}) {}
    ~Component() override;
    std::string_view TypeName() const override { return "Component"; }

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    // A behaviour's own switch; the per-frame step and the enable notices follow it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Delayed calls by method name: a name must be bound before it can be called.
    void BindInvokable(std::string name, std::function<void()> method);
    void Invoke(std::string_view methodName, float delaySeconds);
    void InvokeRepeating(std::string_view methodName, float delaySeconds, float repeatSeconds);
    void CancelInvoke(std::string_view methodName);
    void CancelInvoke();
    bool IsInvoking(std::string_view methodName) const;
    bool IsInvoking() const;

    // Per-frame routines, stopped when the object is deactivated and not resumed (defined with the
    // routines, engine/tasks).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

protected:
    // The lifecycle, called by the runtime.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class Runtime;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false; // OnEnable ran and OnDisable has not yet
    bool destroyRequested_ = false;
    size_t slot_ = ~size_t{0}; // index in the runtime's component list (none for a template's)
    std::vector<std::pair<std::string, std::function<void()>>> invokables_;

public:
    // Used by the runtime's invoke table.
    const std::function<void()>* FindInvokable(std::string_view name) const;
};

class SceneObject : public Object, public detail::Pooled {
    KELO_TYPE(SceneObject)
public:
    // A new object starts with scene_ at kNoScene and so counts as a template; components added
    // before it gets a scene slot are not registered by AttachComponent.
    explicit SceneObject(std::string name = "New Object");
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    int scene() const { return scene_; }
    // Whether the object belongs to a loaded scene (the outlive-loads area counts; a template does not).
    bool IsInLoadedScene() const { return scene_ != kNoScene; }
    bool IsTemplate() const { return scene_ == kNoScene; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : transform_.children_)
            if (auto* t = child->owner_->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent_)
            if (auto* c = t->owner_->GetComponent<T>()) return c;
        return nullptr;
    }
    const PoolVector<std::unique_ptr<Component>>& components() const { return components_; }

    // Cancelled when this object is really destroyed; made on first use.
    const std::shared_ptr<CancelState>& DestroyCancelState();

private:
    friend class Runtime;
    friend class Transform;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> component);
    // Appends to one shared vector throughout the recursion, so an object's matches come before
    // those of its children, in sibling order.
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* child : transform_.children_)
            child->owner_->CollectInChildren<T>(out, includeInactive);
    }
    // The caller supplies the parent's state, because a top-level object has no parent to read and
    // passes true.
    void RefreshActive(bool parentActive);

    std::string name_;
    Transform transform_{this};
    PoolVector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ combined with the parent's state; RefreshActive keeps it
    // current, so reading it needs no walk up the tree.
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool tearingDown_ = false; // being freed by the runtime right now
    int scene_ = kNoScene;
    size_t slot_ = 0; // index in the runtime's object list
    // Created on the first request for a token, so objects nobody waits on carry just a null
    // pointer.
    std::shared_ptr<CancelState> destroyCancel_;
};

// These forwarders stand below SceneObject because their bodies need its complete type.
template <class T> T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

} // namespace engine
