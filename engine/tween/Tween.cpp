#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/tween/Interpolate.h"

namespace engine {

namespace {

// Selects what Start reads, what Apply writes each step and what ApplyEnd writes last, so a new
// kind needs a case in all three.
enum class Kind : uint8_t { Move, MoveY, LocalMove, LocalRotate, Scale, Punch, Jump, Float };

// A tween whose clock is this close to its end counts as ended, so that sums of frame times that
// fall a rounding error short of the length (60 frames of 1/60 s for 1 s) end on the due frame.
constexpr double kEndEpsilon = 1e-6;

// One hop per unit of x: a parabola from 0 up to 1 and back to 0.
float Hop(float x) {
    // The whole part is dropped, so each hop repeats the first: x = 0.5 gives the peak 1, and x =
    // 1.25 gives 4 * 0.25 * 0.75 = 0.75.
    const float f = x - std::floor(x);
    return 4 * f * (1 - f);
}

// Called from catch handlers, while the exception is still the current one.
void Report(const char* what) {
    ReportException(std::string("a tween ") + what);
}

} // namespace

// Per-runtime: every tween lives in a slot of fixed chunks (so a slot stays put while its own
// callbacks run and make new tweens); `order_` keeps the live ones in creation order, so of two
// tweens on one value the newer writes last. Killed slots are recycled only after a tick.
class TweenSystem : public FrameSystem {
public:
    struct Slot {
        uint32_t generation = 0;
        bool live = false;
        Kind kind = Kind::Float;
        bool bound = false; // has a target whose destruction kills the tween
        bool started = false;
        bool paused = false;
        bool speedBased = false;
        bool relative = false;
        bool unscaled = false;
        bool useCurve = false;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        int loops = 1; // -1: forever
        int count = 1; // hops of a jump, swings of a punch
        float power = 0;
        float elasticity = 1;
        float duration = 0; // a speed until the start when speed-based
        double delay = 0;
        double elapsed = 0;
        int createdFrame = 0;
        Ref<const Object> target;
        Transform* transform = nullptr; // valid while the target lives
        Vector3 from, to;               // floats and heights use the x / y component
        Quaternion qFrom, qTo;
        AnimationCurve curve;
        std::function<float()> getter;
        std::function<void(float)> setter;
        InplaceFunction<void()> onUpdate;
        InplaceFunction<void()> onComplete;
        TweenAwaiter* waiters = nullptr;
    };

    static TweenSystem& Get() {
        Runtime& rt = Runtime::Current();
        TweenSystem& s = rt.State<TweenSystem>();
        // First use in this runtime. The clocks start from the present, so the first tick does not
        // count the time that passed before the system existed.
        if (!s.runtime_) {
            s.runtime_ = &rt;
            s.lastScaled_ = rt.time().time;
            s.lastUnscaled_ = rt.time().unscaledTime;
            rt.AddSystem(Phase::Tweens, &s);
        }
        return s;
    }
    // The system a handle was made by, while its runtime is the current one.
    static TweenSystem* Find(uint32_t serial) {
        Runtime* rt = Runtime::CurrentOrNull();
        // Serials are handed out from 1, so 0 stands for no system.
        if (!rt || serial == 0) return nullptr;
        TweenSystem& s = rt->State<TweenSystem>();
        return s.serial_ == serial ? &s : nullptr;
    }
    // The check behind every handle call: same system, a slot that exists, still live and of the
    // same generation. It does not look at the target, so a tween whose target has just died still
    // passes until the next tick; callers that care also ask TargetAlive.
    static Slot* Live(const Tween& t) {
        TweenSystem* s = Find(t.system_);
        if (!s || t.index_ >= s->count_) return nullptr;
        Slot& slot = s->At(t.index_);
        return slot.live && slot.generation == t.generation_ ? &slot : nullptr;
    }

    // The order and the free slots get a chunk's room now, so that play never grows them until it
    // runs more tweens at once than a chunk holds.
    TweenSystem() : serial_(++lastSerial_) {
        order_.reserve(kChunk);
        free_.reserve(kChunk);
    }
    ~TweenSystem() override {
        // Waiters are dropped without resuming: the runtime that owns their frames is going away.
        for (uint32_t i = 0; i < count_; i++)
            while (TweenAwaiter* a = At(i).waiters)
                Unlink(a);
        if (runtime_) runtime_->RemoveSystem(this);
    }
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Needs runtime_, which Get sets, so callers come through Get.
    Tween Create(Kind kind, const Object* target, Transform* transform, float duration) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            // Only a full set of chunks grows: slot 256 opens the second one. The vector may move
            // its pointers, but the slots themselves keep their addresses.
            if (count_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
            index = count_++;
        }
        Slot& s = At(index);
        s.live = true;
        s.kind = kind;
        s.bound = target != nullptr;
        // Getter, setter and callbacks need no reset, since Recycle emptied them before the slot
        // became free. An old curve may remain, but it is not read while useCurve is false.
        s.started = s.paused = s.speedBased = s.relative = s.unscaled = s.useCurve = false;
        s.ease = kDefaultEase;
        s.loopType = LoopType::Restart;
        s.loops = 1;
        s.count = 1;
        s.power = 0;
        s.elasticity = 1;
        s.duration = duration;
        s.delay = 0;
        s.elapsed = 0;
        s.createdFrame = runtime_->time().frameCount;
        s.target = Ref<const Object>(target);
        s.transform = transform;
        s.from = s.to = {};
        s.qFrom = s.qTo = {};
        order_.push_back(index);
        return Tween(serial_, index, s.generation);
    }

    void Tick(Phase) override {
        const TimeState& time = runtime_->time();
        // Both clocks are measured on every tick, so a tween can switch between them without a
        // jump.
        const double scaled = time.time - lastScaled_;
        const double unscaled = time.unscaledTime - lastUnscaled_;
        lastScaled_ = time.time;
        lastUnscaled_ = time.unscaledTime;
        // Tweens made by callbacks during the walk are appended and wait for the next frame.
        const size_t n = order_.size();
        for (size_t i = 0; i < n; i++) {
            const uint32_t index = order_[i];
            Slot& s = At(index);
            if (!s.live) continue;
            // A tween that lost its target ends without callbacks, even while paused, but its
            // waiters are still resumed.
            if (!TargetAlive(s)) {
                Finish(s, false);
                continue;
            }
            // A tween made earlier in this same frame waits too, because the measured step
            // includes time from before it existed. Made in frame 10, it first advances in frame
            // 11.
            if (s.paused || s.createdFrame >= time.frameCount) continue;
            Advance(s, s.unscaled ? unscaled : scaled);
        }
        // Done after the walk, because compacting order_ or reusing a slot during it would upset
        // the indices and references in use.
        if (dead_ > 0) Recycle();
    }

    // Ends a live tween; with `complete` on its exact end value, with its callbacks.
    void Finish(Slot& s, bool complete) {
        if (!s.live) return;
        // Cleared before any callback runs, so a callback that kills its own tween finds it ended
        // and completion cannot happen twice.
        s.live = false;
        dead_++;
        if (complete && TargetAlive(s)) {
            try {
                // A tween completed before its first step has not read its start yet. Without
                // this, a relative move by 5 from x = 2 would end at 5 instead of 7.
                if (!s.started) Start(s);
                ApplyEnd(s, EndsForward(s));
                if (s.onUpdate) s.onUpdate();
                auto done = std::move(s.onComplete);
                s.onComplete = nullptr;
                if (done) done();
            } catch (...) {
                // A failing callback is reported and goes no further, so the waiters below are
                // still resumed.
                Report("callback");
            }
        }
        // One at a time: a resumed coroutine may start or kill other tweens.
        while (TweenAwaiter* a = s.waiters) {
            // Unlinked before the resume, because the running coroutine may destroy the awaiter.
            // The head is read afresh each round, since other awaiters may have left meanwhile.
            Unlink(a);
            a->handle_.resume();
        }
    }

    // Parks an awaiter on its tween; false (resume at once) when the tween is not live.
    static bool Suspend(TweenAwaiter* a) {
        Slot* s = Live(a->tween_);
        if (!s) return false;
        // Live has just succeeded, so Find returns a system here.
        Find(a->tween_.system_)->Link(a, *s);
        return true;
    }
    void Link(TweenAwaiter* a, Slot& s) {
        // A set system pointer marks the awaiter as linked; its destructor goes by that.
        a->system_ = this;
        a->prev_ = nullptr;
        a->next_ = s.waiters;
        if (s.waiters) s.waiters->prev_ = a;
        s.waiters = a;
    }
    void Unlink(TweenAwaiter* a) {
        // The index needs no generation check: Finish empties the list before the slot can be
        // recycled, so a linked awaiter belongs to the slot's present tween.
        Slot& s = At(a->tween_.index_);
        if (a->prev_)
            a->prev_->next_ = a->next_;
        else
            s.waiters = a->next_;
        if (a->next_) a->next_->prev_ = a->prev_;
        a->prev_ = a->next_ = nullptr;
        a->system_ = nullptr;
    }

    static bool TargetAlive(const Slot& s) { return !s.bound || s.target.Get() != nullptr; }

    // Calls `fn` on every live tween of the target that was live when the call began.
    template <class F> int ForTarget(const Object& target, F&& fn) {
        int found = 0;
        // Fixed up front, because `fn` may run callbacks that append tweens. Entries do not shift
        // meanwhile, as only Tick compacts the list.
        const size_t n = order_.size();
        for (size_t i = 0; i < n; i++) {
            Slot& s = At(order_[i]);
            // The address picks the target, and the liveness test leaves out tweens of a destroyed
            // object that had the same address.
            if (s.live && s.bound && s.target.Address() == &target && TargetAlive(s)) {
                found++;
                fn(s);
            }
        }
        return found;
    }
    // Counts paused and delayed tweens too, but not those whose target is gone and which the next
    // tick will end.
    int ActiveCount() const {
        int found = 0;
        for (uint32_t index : order_)
            if (At(index).live && TargetAlive(At(index))) found++;
        return found;
    }

private:
    // Reads the start value and settles relative ends and speed-based lengths.
    static void Start(Slot& s) {
        // From here on the handle ignores changes to speed mode, relative mode and delay, as their
        // effects are settled below.
        s.started = true;
        Transform* t = s.transform;
        switch (s.kind) {
        case Kind::Move:
        case Kind::Jump:
            s.from = t->position();
            break;
        case Kind::MoveY:
            // The other axes stay 0, so a speed-based length measures height alone.
            s.from = {0, t->position().y, 0};
            break;
        case Kind::LocalMove:
            s.from = t->localPosition();
            break;
        case Kind::LocalRotate:
            s.qFrom = t->localRotation();
            // Kept as Euler angles too, so that a relative turn can be added per axis before the
            // end becomes a quaternion.
            s.from = s.qFrom.eulerAngles();
            break;
        case Kind::Scale:
        case Kind::Punch:
            s.from = t->localScale();
            break;
        case Kind::Float:
            // Without a getter the start value given at creation stands.
            if (s.getter) s.from = {s.getter(), 0, 0};
            break;
        }
        // A punch's `to` is already an offset that Apply adds to the start scale, so adding the
        // start here would count it twice.
        if (s.relative && s.kind != Kind::Punch) s.to = s.from + s.to;
        if (s.kind == Kind::LocalRotate) s.qTo = Quaternion::Euler(s.to);
        if (s.speedBased) {
            float length = Vector3::Distance(s.from, s.to);
            if (s.kind == Kind::LocalRotate) length = Quaternion::Angle(s.qFrom, s.qTo);
            if (s.kind == Kind::Punch) length = s.to.magnitude();
            // Turns speed into time: 10 units at 5 per second take 2 seconds. A speed of 0 or less
            // gives length 0, which ends the tween at once.
            s.duration = s.duration > 0 ? length / s.duration : 0;
        }
    }

    void Advance(Slot& s, double dt) {
        if (s.delay > 0) {
            // What is left of the step after the delay goes into the tween: with 0.5 s to wait and
            // a step of 0.75 s, it advances by 0.25 s.
            if (dt < s.delay) {
                s.delay -= dt;
                return;
            }
            dt -= s.delay;
            s.delay = 0;
        }
        try {
            // Reading the start only after the delay picks up the value the target has by then,
            // including what older tweens wrote.
            if (!s.started) Start(s);
            s.elapsed += dt;
            const double d = s.duration;
            const bool forever = s.loops < 0;
            // The length covers all loops: 3 loops of 2 s end at 6 s. A length of 0 ends even an
            // endless tween, and keeps the division below valid.
            if (d <= 0 || (!forever && s.elapsed >= d * s.loops - kEndEpsilon)) {
                Finish(s, true);
                return;
            }
            // Endless loops keep only the phase (two loops, so a yoyo keeps its direction).
            if (forever && s.elapsed >= 2 * d) s.elapsed = std::fmod(s.elapsed, 2 * d);
            // With a length of 2 s, 3.5 s elapsed gives x = 1.75: loop 1, u = 0.75. A yoyo runs
            // odd loops backwards, so its progress is 0.25.
            const double x = s.elapsed / d;
            const double loop = std::floor(x);
            const float u = static_cast<float>(x - loop);
            const bool backwards = s.loopType == LoopType::Yoyo && (static_cast<int64_t>(loop) & 1);
            // The mirrored progress goes through the ease, so the way back retraces the same
            // values in reverse.
            Apply(s, Eased(s, backwards ? 1 - u : u));
            if (s.onUpdate) s.onUpdate();
        } catch (...) {
            Report("step");
            // A getter, setter or update callback that throws ends its tween where it stands,
            // without the end value or onComplete, instead of failing again every frame.
            Finish(s, false);
        }
    }

    static float Eased(const Slot& s, float p) {
        return s.useCurve ? s.curve.Evaluate(p) : EaseValue(s.ease, p);
    }

    // Whether the end state is the end value (false: a yoyo whose last loop runs back to the start).
    static bool EndsForward(const Slot& s) {
        if (s.loopType != LoopType::Yoyo) return true;
        // Loops count from 0 and even ones run forward, so a yoyo of 2 loops ends at its start
        // value. A finite tween killed early still lands where its last loop would; an endless one
        // goes by the loop it is in.
        const int64_t last =
            s.loops < 0 ? static_cast<int64_t>(s.duration > 0 ? std::floor(s.elapsed / s.duration) : 0)
                        : s.loops - 1;
        return (last & 1) == 0;
    }

    static float PunchOffset(const Slot& s, float e) {
        // `count` full sine waves, fading linearly to nothing. For one wave and elasticity 0.5, e
        // = 0.25 gives 0.75 and e = 0.75 gives -0.125.
        const float wave = std::sin(2 * kPi * static_cast<float>(s.count) * e);
        return (1 - e) * (wave >= 0 ? wave : wave * s.elasticity);
    }

    static void Apply(Slot& s, float e) {
        Transform* t = s.transform; // null for floats
        switch (s.kind) {
        case Kind::Move:
            // Unclamped here and below, so eases and curves that leave 0..1 can overshoot the
            // ends.
            t->SetPosition(Vector3::LerpUnclamped(s.from, s.to, e));
            break;
        case Kind::MoveY: {
            // Reads the current position each step, so x and z stay free for other code or tweens
            // to move.
            Vector3 p = t->position();
            p.y = LerpUnclamped(s.from.y, s.to.y, e);
            t->SetPosition(p);
            break;
        }
        case Kind::LocalMove:
            t->SetLocalPosition(Vector3::LerpUnclamped(s.from, s.to, e));
            break;
        case Kind::LocalRotate:
            t->SetLocalRotation(Slerp(s.qFrom, s.qTo, e));
            break;
        case Kind::Scale:
            t->SetLocalScale(Vector3::LerpUnclamped(s.from, s.to, e));
            break;
        case Kind::Punch:
            t->SetLocalScale(s.from + s.to * PunchOffset(s, e));
            break;
        case Kind::Jump: {
            Vector3 p = Vector3::LerpUnclamped(s.from, s.to, e);
            // The hops follow the eased progress, not time: two hops peak at e = 0.25 and 0.75 and
            // touch the straight path at 0, 0.5 and 1.
            p.y += s.power * Hop(e * static_cast<float>(s.count));
            t->SetPosition(p);
            break;
        }
        case Kind::Float:
            s.setter(LerpUnclamped(s.from.x, s.to.x, e));
            break;
        }
    }

    // The exact end (or start) value, free of interpolation rounding.
    static void ApplyEnd(Slot& s, bool forward) {
        const Vector3 v = forward ? s.to : s.from;
        Transform* t = s.transform;
        switch (s.kind) {
        case Kind::Move:
        // A jump has no height left at either end, so it settles like a move.
        case Kind::Jump:
            t->SetPosition(v);
            break;
        case Kind::MoveY: {
            Vector3 p = t->position();
            p.y = v.y;
            t->SetPosition(p);
            break;
        }
        case Kind::LocalMove:
            t->SetLocalPosition(v);
            break;
        case Kind::LocalRotate:
            t->SetLocalRotation(forward ? s.qTo : s.qFrom);
            break;
        case Kind::Scale:
            t->SetLocalScale(v);
            break;
        case Kind::Punch:
            // The direction does not matter: a punch leaves the scale as it found it.
            t->SetLocalScale(s.from);
            break;
        case Kind::Float:
            s.setter(v.x);
            break;
        }
    }

    // Drops dead tweens from the walk and frees their slots; nothing of theirs runs any more.
    void Recycle() {
        size_t keep = 0;
        for (size_t i = 0; i < order_.size(); i++) {
            const uint32_t index = order_[i];
            Slot& s = At(index);
            if (s.live) {
                // Live entries slide down in place, which preserves creation order and so which
                // tween writes last.
                order_[keep++] = index;
                continue;
            }
            s.generation++;
            s.target.Reset();
            s.transform = nullptr;
            // Emptied now rather than on reuse, so whatever the functions captured is not held by
            // an idle slot.
            s.getter = nullptr;
            s.setter = nullptr;
            s.onUpdate = nullptr;
            s.onComplete = nullptr;
            s.useCurve = false;
            free_.push_back(index);
        }
        order_.resize(keep);
        dead_ = 0;
    }

    static inline uint32_t lastSerial_ = 0;
    uint32_t serial_;
    // Null until Get registers the system; the destructor unregisters only if it is set.
    Runtime* runtime_ = nullptr;
    double lastScaled_ = 0, lastUnscaled_ = 0;
    // 256 slots per chunk: index 300 is slot 44 of chunk 1.
    static constexpr uint32_t kChunkBits = 8, kChunk = 1u << kChunkBits;
    Slot& At(uint32_t index) { return chunks_[index >> kChunkBits][index & (kChunk - 1)]; }
    const Slot& At(uint32_t index) const { return chunks_[index >> kChunkBits][index & (kChunk - 1)]; }
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    uint32_t count_ = 0; // slots made so far
    size_t dead_ = 0;    // killed since the last recycle
    std::vector<uint32_t> order_;
    std::vector<uint32_t> free_;
};

// ------------------------------------------------------------------ handle

bool Tween::IsActive() const {
    const auto* s = TweenSystem::Live(*this);
    return s && TweenSystem::TargetAlive(*s);
}
bool Tween::IsPlaying() const {
    const auto* s = TweenSystem::Live(*this);
    return s && !s->paused && TweenSystem::TargetAlive(*s);
}
Tween& Tween::SetEase(Ease ease) {
    if (auto* s = TweenSystem::Live(*this)) {
        s->ease = ease;
        s->useCurve = false;
    }
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (auto* s = TweenSystem::Live(*this)) {
        s->curve = curve;
        s->useCurve = true;
    }
    return *this;
}
Tween& Tween::SetSpeedBased(bool on) {
    if (auto* s = TweenSystem::Live(*this); s && !s->started) s->speedBased = on;
    return *this;
}
Tween& Tween::SetRelative(bool on) {
    if (auto* s = TweenSystem::Live(*this); s && !s->started) s->relative = on;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (auto* s = TweenSystem::Live(*this); s && !s->started) s->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* s = TweenSystem::Live(*this)) {
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool on) {
    if (auto* s = TweenSystem::Live(*this)) s->unscaled = on;
    return *this;
}
Tween& Tween::OnUpdate(InplaceFunction<void()> callback) {
    if (auto* s = TweenSystem::Live(*this)) s->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(InplaceFunction<void()> callback) {
    if (auto* s = TweenSystem::Live(*this)) s->onComplete = std::move(callback);
    return *this;
}
void Tween::Pause() {
    if (auto* s = TweenSystem::Live(*this)) s->paused = true;
}
void Tween::Play() {
    if (auto* s = TweenSystem::Live(*this)) s->paused = false;
}
void Tween::Kill(bool complete) {
    if (auto* s = TweenSystem::Live(*this)) TweenSystem::Find(system_)->Finish(*s, complete);
}

TweenAwaiter::~TweenAwaiter() {
    // Covers a coroutine freed while it waits, whose awaiter would otherwise leave a dangling
    // entry in the list.
    if (system_) system_->Unlink(this);
}

bool TweenAwaiter::await_suspend(std::coroutine_handle<> handle) {
    // Stored before parking, because Finish resumes through it.
    handle_ = handle;
    return TweenSystem::Suspend(this);
}

// ------------------------------------------------------------------ making tweens

namespace Tweens {
namespace {

Tween MakeTransform(Kind kind, Transform& target, Vector3 to, float duration) {
    // Bound to the game object, not the transform, which is why the Transform overloads of Kill
    // and IsTweening forward to it.
    Tween t = TweenSystem::Get().Create(kind, &target.gameObject(), &target, duration);
    TweenSystem::Live(t)->to = to;
    return t;
}

} // namespace

Tween Move(Transform& target, Vector3 to, float duration) {
    return MakeTransform(Kind::Move, target, to, duration);
}
Tween MoveY(Transform& target, float y, float duration) {
    return MakeTransform(Kind::MoveY, target, {0, y, 0}, duration);
}
Tween LocalMove(Transform& target, Vector3 to, float duration) {
    return MakeTransform(Kind::LocalMove, target, to, duration);
}
Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration) {
    return MakeTransform(Kind::LocalRotate, target, eulerDegrees, duration);
}
Tween Scale(Transform& target, Vector3 to, float duration) {
    return MakeTransform(Kind::Scale, target, to, duration);
}
Tween Scale(Transform& target, float to, float duration) {
    return MakeTransform(Kind::Scale, target, {to, to, to}, duration);
}
Tween PunchScale(Transform& target, Vector3 punch, float duration, int vibrato, float elasticity) {
    Tween t = MakeTransform(Kind::Punch, target, punch, duration);
    auto* s = TweenSystem::Live(t);
    // At least one swing, as 0 would make the wave flat.
    s->count = std::max(vibrato, 1);
    s->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return t;
}
Tween Jump(Transform& target, Vector3 to, float jumpPower, int numJumps, float duration) {
    Tween t = MakeTransform(Kind::Jump, target, to, duration);
    auto* s = TweenSystem::Live(t);
    s->power = jumpPower;
    s->count = std::max(numJumps, 1);
    return t;
}

Tween Float(float from, float to, float duration, std::function<void(float)> setter, const Object* target) {
    Tween t = TweenSystem::Get().Create(Kind::Float, target, nullptr, duration);
    auto* s = TweenSystem::Live(t);
    // Final for a plain float tween; To supplies a getter that replaces it at the start.
    s->from = {from, 0, 0};
    s->to = {to, 0, 0};
    s->setter = std::move(setter);
    return t;
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
         const Object* target) {
    Tween t = Float(0, to, duration, std::move(setter), target);
    TweenSystem::Live(t)->getter = std::move(getter);
    return t;
}

Tween MaterialFloat(Material& material, std::string_view property, float to, float duration,
                    const Object& owner) {
    // The tween is bound to the owner, not the material. If the material goes first, the tween
    // runs on, reading 0 and writing nothing.
    Ref<Material> m(&material);
    // Copied because the lambdas outlive this call, and the view's characters may not.
    std::string name(property);
    return To([m, name] { return m ? m->GetFloat(name) : 0.0f; },
              [m, name](float v) {
                  if (m) m->SetFloat(name, v);
              },
              to, duration, &owner);
}

int Kill(const Object& target, bool complete) {
    TweenSystem* sys = &TweenSystem::Get();
    // Returns how many tweens were ended. Tweens that completion callbacks start on the same
    // target survive, as the walk does not reach them.
    return sys->ForTarget(target, [&](TweenSystem::Slot& s) { sys->Finish(s, complete); });
}
int Kill(const Transform& target, bool complete) {
    return Kill(target.gameObject(), complete);
}
bool IsTweening(const Object& target) {
    return TweenSystem::Get().ForTarget(target, [](TweenSystem::Slot&) {}) > 0;
}
bool IsTweening(const Transform& target) {
    return IsTweening(target.gameObject());
}
int ActiveCount() {
    return TweenSystem::Get().ActiveCount();
}

} // namespace Tweens

} // namespace engine
