#pragma once
// Tweens: timed changes of a scene object's transform, or of any float through a setter, stepped
// by the frame loop's tween phase (after routines, before layouts) of the current runtime.
//
// Timing: a tween counts time from the moment it is made. One made during a frame takes its first
// step in the next frame; one made between frames takes the whole next frame. Each step consumes
// the frame's time, and a tween ends in the first frame whose clock reaches its start + its
// length, on its exact end value; time left over inside a loop runs on into the next loop, so a
// long frame is never lost. Scaled game time unless SetIgnoreTimeScale.
//
// A tween that has a target dies silently (no on-complete) once the target is destroyed, and it
// does not count as live from then on.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tasks/Cancellation.h"
#include "engine/tasks/InplaceFunction.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace engine {

class Material;
class Transform;
class TweenSystem;
class TweenAwaiter;

enum class LoopType : uint8_t {
    Restart, // each loop starts again from the start value
    Yoyo,    // every second loop plays backwards
};

// Handle to a tween. It reads as dead once the tween has completed or has been killed (or its
// target is gone); a dead handle is safe to use and every call on it does nothing.
class Tween {
public:
    Tween() = default;

    // Live: playing, paused or waiting out its delay.
    bool IsActive() const;
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    // Options. Set them right after making the tween: ease, loops and callbacks act at once, the
    // rest when the tween starts (its first step after the delay), which is also when the start
    // value is read.
    Tween& SetEase(Ease ease);
    // The curve maps progress 0..1 to the fraction of the way (0..1, may overshoot).
    Tween& SetEase(const AnimationCurve& curve);
    // The duration given is read as a speed: units per second (degrees per second for rotations).
    Tween& SetSpeedBased(bool on = true);
    // The end given is an offset from the start value.
    Tween& SetRelative(bool on = true);
    Tween& SetDelay(float seconds);
    // -1 loops forever. A yoyo played twice goes out and comes back.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetIgnoreTimeScale(bool on = true);
    // Kept in place (a handle and a pointer or two), larger captures in the block pool: a tween's
    // callbacks are made in frames of play.
    Tween& OnUpdate(InplaceFunction<void()> callback);
    Tween& OnComplete(InplaceFunction<void()> callback);

    void Pause();
    void Play();
    // Ends the tween where it is. With `complete` it first jumps to its end value (the end of the
    // last loop; of the current loop when looping forever) and runs its on-complete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    // `co_await tween` from a Task: the wait ends when the tween completes or is killed (also by
    // the destruction of its target). With a token, the wait throws OperationCanceledException
    // when the token has been cancelled by the time it ends.
    TweenAwaiter Await(CancellationToken token = {}) const;
    TweenAwaiter operator co_await() const;

    bool operator==(const Tween&) const = default;

private:
    friend class TweenSystem;
    Tween(uint32_t system, uint32_t index, uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}
    uint32_t system_ = 0; // which runtime's tween system (0: none)
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Lives in the awaiting coroutine's frame while it waits; never copied or moved.
class TweenAwaiter {
public:
    TweenAwaiter(Tween tween, CancellationToken token) : tween_(tween), token_(std::move(token)) {}
    TweenAwaiter(const TweenAwaiter&) = delete;
    TweenAwaiter& operator=(const TweenAwaiter&) = delete;
    ~TweenAwaiter();

    bool await_ready() const { return !tween_.IsActive() || token_.IsCancellationRequested(); }
    bool await_suspend(std::coroutine_handle<> handle);
    void await_resume() const { token_.ThrowIfCancellationRequested(); }

private:
    friend class TweenSystem;
    Tween tween_;
    CancellationToken token_;
    std::coroutine_handle<> handle_;
    TweenSystem* system_ = nullptr; // set while waiting
    TweenAwaiter* prev_ = nullptr;
    TweenAwaiter* next_ = nullptr;
};

inline TweenAwaiter Tween::Await(CancellationToken token) const {
    return TweenAwaiter(*this, std::move(token));
}
inline TweenAwaiter Tween::operator co_await() const {
    return TweenAwaiter(*this, {});
}

namespace Tweens {

// Transform tweens; the target is the transform's scene object.
Tween Move(Transform& target, Vector3 to, float duration);
Tween MoveY(Transform& target, float y, float duration);
Tween LocalMove(Transform& target, Vector3 to, float duration);
// To local Euler angles in degrees, the short way round.
Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration);
Tween Scale(Transform& target, Vector3 to, float duration);
Tween Scale(Transform& target, float to, float duration);
// Shakes the local scale out by `punch` and back, `vibrato` times, each swing back past the rest
// scale `elasticity` (0..1) times as far as the swing out; ends exactly on the scale it had.
Tween PunchScale(Transform& target, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
// Travels to the world point `to` while hopping `numJumps` times, each hop `jumpPower` high.
Tween Jump(Transform& target, Vector3 to, float jumpPower, int numJumps, float duration);

// A float from `from` to `to`, each value handed to `setter`. With a target, the tween dies with it
// (so a setter that writes into the target never runs after it is gone).
Tween Float(float from, float to, float duration, std::function<void(float)> setter,
            const Object* target = nullptr);
// The same, starting from `getter()` read when the tween starts: the form for a property such as a
// material's float, a canvas group's alpha or a slider's value, bound to the object that owns it.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
         const Object* target = nullptr);

// A material's float property (such as "_DissolveValue") from its current value, bound to the
// scene object (or component) that owns the material: the tween dies with the owner, and it
// writes nothing once the material itself is gone.
Tween MaterialFloat(Material& material, std::string_view property, float to, float duration,
                    const Object& owner);

// Kills every live tween of the target; with `complete` each first jumps to its end and runs its
// on-complete. Returns how many were live.
int Kill(const Object& target, bool complete = false);
int Kill(const Transform& target, bool complete = false);
inline int Complete(const Object& target) {
    return Kill(target, true);
}
inline int Complete(const Transform& target) {
    return Kill(target, true);
}
// Whether the target has a live tween (playing or paused).
bool IsTweening(const Object& target);
bool IsTweening(const Transform& target);
// Live tweens of the current runtime.
int ActiveCount();

} // namespace Tweens

} // namespace engine
