#pragma once
// Base of everything the engine can destroy (scene objects, components, assets) and the handle
// that reads as empty once its target is gone.
#include <memory>
#include <string_view>

#include "engine/core/BlockPool.h"

namespace engine {

// Shared between an object and every handle to it; `alive` drops when the object is really destroyed.
struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Short type name of the run-time type, from an explicit constant (see KELO_TYPE).
    virtual std::string_view TypeName() const { return "Object"; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    // For the scene's objects and components, made and dropped in play: the token comes from the
    // block pool. Assets, made as they load, keep theirs on the heap.
    struct PooledLife {};
    explicit Object(PooledLife) : life_(MakeShared<LifeToken>()) {}
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

// A handle that owns nothing. Reads as empty (nullptr, false) once the target is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->Life() : nullptr) {}
    template <class U> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same target; an expired handle still equals a handle to the same (dead) target.
    bool operator==(const Ref& other) const { return ptr_ == other.ptr_ && life_ == other.life_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // The raw address, for identity only (never dereferenced).
    const T* Address() const { return ptr_; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

template <class T> Ref<T> MakeRef(T* target) {
    return Ref<T>(target);
}

} // namespace engine

// Gives a class its short type name (the name without namespace) as a constant and as TypeName().
#define KELO_TYPE(Name)                                                                                      \
public:                                                                                                      \
    static constexpr std::string_view kTypeName = #Name;                                                     \
    std::string_view TypeName() const override {                                                             \
        return kTypeName;                                                                                    \
    }
