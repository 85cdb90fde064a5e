#pragma once
// The runtime: owns every scene object, runs the frame loop in a fixed phase order, keeps the
// clocks, the delayed calls, the scenes and templates, the store, and per-runtime state of the
// services above it. It knows nothing of those services: each hooks into the loop through the
// phase interface below (a FrameSystem added for its phase, in SystemOrder), and what keeps work
// per object (routines, tasks) hears of objects' lives through ObjectHooks. engine/core is the
// engine's ground floor: nothing in it includes another engine folder (the build refuses it).
//
// One frame (Runtime::Step), in this order:
//  1. clocks advance; the Input frame systems: feeders (pointer scripts) run and queued pointer
//     events apply, web transfers are polled and their completions run, then the event system and
//     the analytics notice.
//  2. starts of components not yet started, then every per-frame step, in creation order.
//  3. the Tasks frame system: task resumptions due this frame (next frame, frame counts, delays,
//     wait-until), in registration order. A resumed task runs to its next wait; a task that
//     finishes resumes its awaiters at once, inside this phase.
//  4. delayed calls by name that are due, in due order (RunInvokes).
//  5. the Routines frame system: per-frame routines.
//  6. tweens (frame system): values, then callbacks; a tween that ends resumes its awaiters at once.
//     Then layouts (frame system).
//  7. timed and requested destructions: queued components go first; the queued objects hear their
//     notices in queue order, then they all go at once; then a requested scene load; the LateFrame frame
//     systems; the store is written if it changed.
//  8. drawing (the Draw frame system), outside the frame: a scene load asked for here is at once.
// Frame systems of one phase run in SystemOrder, not in the order of first use; a process-wide one
// (AddProcessSystem, for a service with process-wide state) runs in every runtime's phase.
// Every callback the loop calls (component steps, feeders, web completions, frame systems, tween
// callbacks, delayed calls) is guarded: what it throws is logged with where it came from and the
// frame goes on. Signals rethrow to the firer. phaseDepth() is non-zero only inside steps 1-7.
// Coroutines: a task's waits go to the scheduler of the runtime current at the wait; its frame
// belongs to the runtime current when it started and is freed with it. A member task of a
// component ends as cancelled at its first wait after the component is destroyed.
// Memory: scene objects, components, their life tokens and coroutine frames come from the block pool
// (BlockPool.h), topped up after each scene load and on KeepRoom(), so that a frame of play makes no
// heap call.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Store.h"

namespace engine {

class TaskScheduler;
class RoutineScheduler;

struct TimeState {
    float deltaTime = 0;         // scaled
    float unscaledDeltaTime = 0; // frame time without the time scale
    double time = 0;             // scaled game time since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    int frameCount = 0;
    int targetFrameRate = -1;
    float maximumDeltaTime = 1.0f / 3.0f;
};

// A service that the frame loop ticks in one of its phases.
enum class Phase { Input, Tasks, Routines, Tweens, Layouts, LateFrame, Draw };

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void Tick(Phase phase) = 0;
};

// A service that keeps work per object hears when an object stops (deactivated or destroyed), when
// a component is destroyed, and at teardown: before the objects go, when nothing may resume any
// more, and after, when what outlived them can be freed.
class ObjectHooks {
public:
    virtual ~ObjectHooks() = default;
    virtual void ObjectStopped(SceneObject& /*obj*/) {}
    virtual void ComponentDestroyed(Component& /*c*/) {}
    virtual void BeforeTeardown() {}
    virtual void AfterObjectsGone() {}
};

// Where a frame system runs within its phase: lower first, whatever order they were first used in.
namespace SystemOrder {
inline constexpr int InputFeed = -20; // feeders and queued pointer events
inline constexpr int Web = -10;       // web completions see this frame's input
inline constexpr int EventSystem = 0; // pointer presses reach widgets first
inline constexpr int Analytics = 10;  // then a due "initialization finished" is raised
inline constexpr int Default = 100;   // the only one of its phase (tweens, layouts, drawing)
} // namespace SystemOrder

struct RuntimeOptions {
    // Manual clock: every frame advances all clocks by fixedDelta (tests, headless runs).
    bool manualClock = true;
    float fixedDelta = 1.0f / 60.0f;
    // Null gives an in-memory store.
    std::unique_ptr<KeyValueStore> store;
    uint64_t seed = 0x6b656c6fULL;
    // Phone platform flag (off on desktop).
    bool mobilePlatform = false;
};

using Recipe = std::function<void(SceneObject& root)>;

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull() { return current_; }

    // --- frame loop
    // Runs one frame. With a manual clock the frame lasts fixedDelta unless `delta` is given.
    void Step(double delta = -1);
    void StepFrames(int frames) {
        for (int i = 0; i < frames; i++)
            Step();
    }
    void StepSeconds(double seconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    bool manualClock() const { return options_.manualClock; }
    bool mobilePlatform() const { return options_.mobilePlatform; }
    void SetMobilePlatform(bool on) { options_.mobilePlatform = on; }
    int phaseDepth() const { return inFrame_; }

    // --- objects
    // A new top-level object in the active scene. Its components wake as they are added.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(SceneObject* obj);
    void Destroy(SceneObject* obj, float delaySeconds);
    void Destroy(Component* component);
    void DontDestroyOnLoad(SceneObject* obj);
    const std::vector<Component*>& components() const { return components_; }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && Visible(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && Visible(c, includeInactive))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    SceneObject* Find(std::string_view name) const;
    size_t objectCount() const { return objects_.size(); }

    // Objects built inside a batch wake together when the outermost batch ends, in creation order.
    void BeginBatch() { batchDepth_++; }
    void EndBatch();

    // --- templates
    SceneObject* RegisterTemplate(const std::string& name, Recipe recipe);
    SceneObject* GetTemplate(std::string_view name) const;
    // Runs the template's recipe again for a new object under `parent` (the active scene when null).
    SceneObject* Instantiate(const SceneObject* templ, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject* templ, Vector3 position, Quaternion rotation,
                             Transform* parent = nullptr);
    template <class T> T* Instantiate(const T* templComponent, Transform* parent = nullptr) {
        SceneObject* copy = Instantiate(&templComponent->gameObject(), parent);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    // --- scenes
    // A scene is a recipe that creates its objects; it runs inside one batch.
    void RegisterScene(int buildIndex, std::string name, std::function<void()> recipe);
    // Requested: happens at the end of the current frame (or of the next one when no frame runs).
    void LoadScene(int buildIndex);
    // At once between frames; inside a frame or a scene build it is a request like LoadScene, since
    // the objects being stepped or built cannot be freed under their callers.
    void LoadSceneNow(int buildIndex);
    int activeScene() const { return activeScene_; }
    const std::string& activeSceneName() const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    bool HasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }

    // --- notices
    void NotifyFocus(bool hasFocus);
    void NotifyPause(bool paused);
    void Quit();
    bool quitting() const { return quitting_; }

    // --- services
    KeyValueStore& store() { return *store_; }
    RandomSource& random() { return random_; }
    // Where scene objects, components, coroutine frames and task states come from (the thread's).
    detail::BlockPool& pool() { return detail::BlockPool::Local(); }
    // Tops the pool's free room up (see BlockPool): done after every scene load, and for a game to do
    // once what play runs on is built, when that takes frames after the load.
    void KeepRoom();
    // The schedulers live with the tasks (engine/tasks), made on first use.
    TaskScheduler& tasks();
    RoutineScheduler& routines();
    void AddSystem(Phase phase, FrameSystem* system, int order = SystemOrder::Default);
    void RemoveSystem(FrameSystem* system);
    // Runs in the phase of every runtime, for a service whose state is process-wide.
    static void AddProcessSystem(Phase phase, FrameSystem* system, int order = SystemOrder::Default);
    static void RemoveProcessSystem(FrameSystem* system);
    // For a service whose state lives as long as this runtime (its per-runtime State).
    void AddObjectHooks(ObjectHooks* hooks);

    // Per-runtime state of a static service, made on first use and dropped with the runtime.
    template <class T> T& State() {
        const size_t id = StateId<T>();
        if (id >= states_.size()) states_.resize(id + 1);
        if (!states_[id]) states_[id] = std::make_unique<Holder<T>>();
        return static_cast<Holder<T>*>(states_[id].get())->value;
    }

    // Invoke table (used by Component).
    void ScheduleInvoke(Component* c, std::string_view name, float delay, float repeat);
    void CancelInvoke(const Component* c, std::string_view name, bool all);
    bool IsInvoking(const Component* c, std::string_view name, bool all) const;
    size_t pendingInvokeCount() const;

private:
    friend class Component;
    friend class SceneObject;
    friend class Transform;
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T> struct Holder : HolderBase { T value{}; };
    static size_t NextStateId();
    template <class T> static size_t StateId() {
        static const size_t id = NextStateId();
        return id;
    }
    static bool Visible(const Component* c, bool includeInactive) {
        const SceneObject& o = c->gameObject();
        return !o.IsTemplate() && (includeInactive || o.activeInHierarchy());
    }

    void StepInFrame(double delta);
    void AdvanceClocks(double delta);
    void RunStartsAndUpdates();
    void RunInvokes();
    void RunTimedDestroys();
    void ProcessDestroys();
    void DestroyNow(const std::vector<SceneObject*>& roots);
    void DestroyComponentNow(Component* c);
    void UnlistComponent(Component* c);
    void CompactComponents();
    void DoSceneLoad(int buildIndex);
    void RegisterComponent(Component* c);
    void Wake(Component* c);
    void OnActivated(SceneObject* obj);
    void OnDeactivated(SceneObject* obj);
    void NotifyDisabled(Component* c);
    void SetSceneRecursive(SceneObject* obj, int scene);
    void FlushStore();
    void Tick(Phase phase);

    static Runtime* current_;
    Runtime* previous_ = nullptr;
    RuntimeOptions options_;
    TimeState time_;
    std::chrono::steady_clock::time_point realStart_;
    std::chrono::steady_clock::time_point lastReal_;
    std::unique_ptr<KeyValueStore> store_;
    RandomSource random_;
    std::vector<ObjectHooks*> objectHooks_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_; // creation order; null where destroyed until compacted
    size_t deadComponents_ = 0;
    std::vector<Ref<Component>> pendingWake_;
    int batchDepth_ = 0;
    // Handles: a queued target may be freed before its request is served (a scene load, a parent).
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct TimedDestroy {
        Ref<SceneObject> target;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    // Kept room for the destruction passes (see Lent in Runtime.cpp).
    std::vector<Ref<SceneObject>> objectsGoing_;
    std::vector<Ref<Component>> componentsGoing_;
    std::vector<SceneObject*> destroyRoots_, doomed_;
    std::vector<size_t> doomedStarts_;
    std::vector<Transform*> prunedParents_;

    // Delayed calls: a slot per pending call, and a queue ordered by when they fall due, so a frame
    // costs what falls due in it rather than what is pending.
    struct InvokeEntry {
        Ref<Component> target;
        std::string name;
        double due;
        float repeat; // < 0: once
        uint64_t seq; // kFreeInvoke: the slot is free
    };
    struct InvokeDue {
        double due;
        uint64_t seq; // stale once its slot's call is cancelled or the slot is reused
        uint32_t slot;
    };
    static constexpr uint64_t kFreeInvoke = ~uint64_t{0};
    void FreeInvoke(uint32_t slot);
    std::vector<InvokeEntry> invokes_;
    std::vector<uint32_t> freeInvokes_;
    std::vector<InvokeDue> invokeQueue_; // a heap, soonest first
    std::vector<InvokeDue> dueScratch_;
    std::string invokeName_; // the running call's name, kept while it runs
    size_t liveInvokes_ = 0;
    size_t invokeSweep_ = 0;
    uint64_t invokeSeq_ = 0;

    std::map<std::string, Ref<SceneObject>, std::less<>> templates_;
    std::map<std::string, Recipe, std::less<>> recipes_;
    struct SceneEntry {
        std::string name;
        std::function<void()> recipe;
    };
    std::map<int, SceneEntry> scenes_;
    int activeScene_ = 0;
    int pendingScene_ = -1;
    bool loadingScene_ = false;
    int inFrame_ = 0;
    bool quitting_ = false;

    struct SystemEntry {
        Phase phase;
        int order;
        FrameSystem* system;
    };
    std::vector<SystemEntry> systems_; // sorted by order; ties keep registration order
    static std::vector<SystemEntry>& ProcessSystems();
    static void InsertSystem(std::vector<SystemEntry>& systems, SystemEntry entry);
    std::vector<std::unique_ptr<HolderBase>> states_;
};

// Per-runtime state, or one process-wide value when no runtime is running.
template <class T> T& RuntimeState() {
    if (Runtime* rt = Runtime::CurrentOrNull()) return rt->State<T>();
    static T fallback{};
    return fallback;
}

namespace Time {
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
float realtimeSinceStartup();
float timeScale();
void SetTimeScale(float scale);
int frameCount();
int targetFrameRate();
void SetTargetFrameRate(int fps);
} // namespace Time

// Free helpers over the current runtime.
inline void Destroy(SceneObject* obj) {
    Runtime::Current().Destroy(obj);
}
inline void Destroy(SceneObject* obj, float delay) {
    Runtime::Current().Destroy(obj, delay);
}
inline void Destroy(Component* c) {
    Runtime::Current().Destroy(c);
}
inline void DontDestroyOnLoad(SceneObject* obj) {
    Runtime::Current().DontDestroyOnLoad(obj);
}
inline SceneObject* Instantiate(const SceneObject* templ, Transform* parent = nullptr) {
    return Runtime::Current().Instantiate(templ, parent);
}
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectOfType<T>(includeInactive);
}
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectsOfType<T>(includeInactive);
}
inline SceneObject* CreateObject(std::string name, Transform* parent = nullptr) {
    return Runtime::Current().CreateObject(std::move(name), parent);
}

} // namespace engine
