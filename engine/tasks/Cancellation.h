#pragma once
// Cancellation: a shared flag that waits check. Scene objects give one that trips on their destruction.
#include <memory>

#include "engine/core/Cancel.h"

namespace engine {

class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<CancelState> s) : state_(std::move(s)) {}
    bool IsCancellationRequested() const { return state_ && state_->cancelled; }
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceledException();
    }
    static CancellationToken None() { return {}; }

private:
    std::shared_ptr<CancelState> state_;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : state_(std::make_shared<CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    void Cancel() { state_->cancelled = true; }
    bool IsCancellationRequested() const { return state_->cancelled; }

private:
    std::shared_ptr<CancelState> state_;
};

class SceneObject;
class Component;
// Trips when the object (or the component's object) is really destroyed.
CancellationToken GetCancellationTokenOnDestroy(SceneObject& obj);
CancellationToken GetCancellationTokenOnDestroy(const Component& c);

} // namespace engine
