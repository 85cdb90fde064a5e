/*
 * Runs one game world: it steps the clocks, calls component notices and delayed calls, creates and
 * destroys objects, and swaps scenes. Step advances time, then runs starts, updates, due calls and
 * the systems of each phase; destructions and scene loads asked for meanwhile are queued and
 * carried out near the end of the frame. Objects and components remember their own slot in flat
 * lists, so removing one needs no search. A removed component leaves a null hole until a later
 * pass closes it, which lets loops by index go on while notices run. Runtimes nest through
 * current_ and previous_, so they must end in the reverse order of their making.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

Runtime* Runtime::current_ = nullptr;

namespace {
// A fault in one component's step is logged and the frame goes on.
template <class F> void Guarded(const Component* c, const char* step, F&& f) {
    GuardedCall(c->TypeName(), std::forward<F>(f), step);
}

const char* PhaseName(Phase phase) {
    switch (phase) {
    case Phase::Input:
        return "Input";
    case Phase::Tasks:
        return "Tasks";
    case Phase::Routines:
        return "Routines";
    case Phase::Tweens:
        return "Tweens";
    case Phase::Layouts:
        return "Layouts";
    case Phase::LateFrame:
        return "LateFrame";
    case Phase::Draw:
        return "Draw";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new phase lacks its name here.
    return "?";
}

// Lends a kept list to one call, empty with its room, and takes it back after: a pass of every frame
// reuses the room of the last. A nested call finds the list lent out and starts one of its own.
template <class T> class Lent {
public:
    // Moving the vector out leaves keep_ empty and without room, so a nested Lent on the same list
    // cannot touch the elements in use here.
    explicit Lent(std::vector<T>& keep) : keep_(keep), list_(std::move(keep)) { list_.clear(); }
    ~Lent() {
        list_.clear();
        // The larger buffer wins. If a nested call has already given back room for 128 and this
        // list holds room for 64, the 128 stay and this one is freed.
        if (list_.capacity() >= keep_.capacity()) keep_ = std::move(list_);
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    std::vector<T>& operator*() { return list_; }
    std::vector<T>* operator->() { return &list_; }

private:
    std::vector<T>& keep_;
    std::vector<T> list_;
};

// Counts the frame as running for its scope, whatever way it is left.
struct InFrame {
    // A depth and not a flag, so a Step nested in another does not mark the outer frame as over
    // when it ends. LoadSceneNow reads the count to decide whether it must wait.
    explicit InFrame(int& depth) : depth_(depth) { depth_++; }
    ~InFrame() { depth_--; }
    int& depth_;
};
} // namespace

// random_ takes its seed from options_ after the argument has been moved there, so options_ has to
// be declared before random_ in the class.
Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), random_(options_.seed) {
    store_ = options_.store ? std::move(options_.store) : MakeMemoryStore();
    previous_ = current_;
    current_ = this;
    BindActiveStore(store_.get());
    realStart_ = lastReal_ = std::chrono::steady_clock::now();
    // Room for the queues a game's play fills, taken now rather than by a frame of play when they
    // first grow (a queue keeps its room once grown).
    constexpr size_t kQueueRoom = 64;
    for (auto* list : {&destroyQueue_, &objectsGoing_})
        list->reserve(kQueueRoom);
    for (auto* list : {&componentDestroyQueue_, &componentsGoing_})
        list->reserve(kQueueRoom);
    for (auto* list : {&destroyRoots_, &doomed_})
        list->reserve(kQueueRoom);
    doomedStarts_.reserve(kQueueRoom);
    prunedParents_.reserve(kQueueRoom);
    timedDestroys_.reserve(kQueueRoom);
    invokes_.reserve(kQueueRoom);
    freeInvokes_.reserve(kQueueRoom);
    // Twice the room of the slots, because a cancelled call gives its slot back at once but leaves
    // its place in the queue until it comes due or the queue is rebuilt.
    invokeQueue_.reserve(2 * kQueueRoom);
    dueScratch_.reserve(kQueueRoom);
}

// The order matters: hooks are told before and after the objects go, states outlive the objects,
// and current_ changes last, so destructors that ask for the current runtime still find this one.
Runtime::~Runtime() {
    FlushStore();
    for (size_t i = 0; i < objectHooks_.size(); i++)
        objectHooks_[i]->BeforeTeardown();
    // No notices at teardown: objects just go (a quit is Quit()).
    while (!objects_.empty()) {
        // The list is swapped out before it is freed, so an object created by a destructor lands
        // in the fresh objects_ and the next round takes it. components_ holds bare pointers and
        // is emptied before their owners go.
        std::vector<std::unique_ptr<SceneObject>> doomed;
        doomed.swap(objects_);
        components_.clear();
        doomed.clear();
    }
    for (size_t i = 0; i < objectHooks_.size(); i++)
        objectHooks_[i]->AfterObjectsGone();
    // The newest state goes first, since it may have been built on older ones. Each is reset in
    // place, so the older entries can still be reached while a younger one is destroyed.
    for (auto it = states_.rbegin(); it != states_.rend(); ++it)
        it->reset();
    states_.clear();
    BindActiveStore(previous_ ? &previous_->store() : nullptr);
    current_ = previous_;
}

Runtime& Runtime::Current() {
    // No safe default exists for a missing runtime: the misuse is named, then the program stops.
    if (!KELO_CHECK(current_, "Runtime::Current", "No engine runtime is running.")) std::terminate();
    return *current_;
}

size_t Runtime::NextStateId() {
    // One counter for the whole process, so an id handed out once means the same thing in each
    // runtime.
    static size_t next = 0;
    return next++;
}

// ---------------------------------------------------------------- frame loop

void Runtime::AdvanceClocks(double delta) {
    double d;
    const auto now = std::chrono::steady_clock::now();
    if (options_.manualClock) {
        // A negative delta means that none was given. The manual clock ignores the wall clock for
        // its deltas and has no upper limit, so a run repeats with the same steps.
        d = delta >= 0 ? delta : options_.fixedDelta;
        time_.realtimeSinceStartup += d;
    } else {
        d = delta >= 0 ? delta : std::chrono::duration<double>(now - lastReal_).count();
        time_.realtimeSinceStartup = std::chrono::duration<double>(now - realStart_).count();
        // The limit holds back game time but not realtimeSinceStartup. With a maximum of 0.1, a
        // stall of 2 seconds moves unscaledTime by 0.1 while the real time shows all 2.
        d = std::min(d, static_cast<double>(time_.maximumDeltaTime));
    }
    lastReal_ = now;
    time_.unscaledDeltaTime = static_cast<float>(d);
    time_.deltaTime = static_cast<float>(d * time_.timeScale);
    time_.unscaledTime += d;
    // At a time scale of 0.5 a delta of 0.02 adds 0.01 here and 0.02 to unscaledTime. At scale 0
    // this clock stands still, and delayed calls and timed destroys that are not yet due wait with
    // it.
    time_.time += d * time_.timeScale;
    time_.frameCount++;
}

void Runtime::Step(double delta) {
    {
        InFrame frame(inFrame_);
        StepInFrame(delta);
    }
    // Drawing happens after the InFrame scope has closed, so unless Step is nested, a LoadSceneNow
    // from a draw system does not count as being inside the frame.
    Tick(Phase::Draw);
}

void Runtime::StepInFrame(double delta) {
    AdvanceClocks(delta);
    Tick(Phase::Input);
    RunStartsAndUpdates();
    Tick(Phase::Tasks);
    RunInvokes();
    Tick(Phase::Routines);
    Tick(Phase::Tweens);
    Tick(Phase::Layouts);
    // Due timed destroys are only queued by this call, so it has to come before ProcessDestroys
    // for them to go in the same frame.
    RunTimedDestroys();
    ProcessDestroys();
    if (pendingScene_ >= 0) {
        // The request is cleared before the load begins, so a LoadScene made by the new scene's
        // recipe survives and is served in the next frame.
        const int index = std::exchange(pendingScene_, -1);
        DoSceneLoad(index);
    }
    Tick(Phase::LateFrame);
    // Flushed last, so what the LateFrame systems wrote goes out with this frame.
    FlushStore();
}

void Runtime::StepSeconds(double seconds) {
    // The small margin absorbs rounding: ten steps of 0.1 from zero add up to 0.9999999999999999,
    // which without it would cause an eleventh step. The loop counts unscaled time, so a time
    // scale of 0 does not keep it from ending.
    const double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end)
        Step();
}

std::vector<Runtime::SystemEntry>& Runtime::ProcessSystems() {
    // Built on first use, so a system can be registered from a static initializer in another file
    // whatever the order of initialization.
    static std::vector<SystemEntry> systems;
    return systems;
}

void Runtime::Tick(Phase phase) {
    // This runtime's systems and the process-wide ones, merged by order (a tie goes to this runtime's).
    const std::vector<SystemEntry>& shared = ProcessSystems();
    // Two cursors walk lists that are each sorted by order. With own orders 0 and 10 and shared
    // orders 5 and 10, the run is own 0, shared 5, own 10, shared 10.
    size_t i = 0, k = 0;
    for (;;) {
        while (i < systems_.size() && systems_[i].phase != phase)
            i++;
        while (k < shared.size() && shared[k].phase != phase)
            k++;
        const bool own = i < systems_.size(), process = k < shared.size();
        if (!own && !process) return;
        const bool takeOwn = own && (!process || systems_[i].order <= shared[k].order);
        // The cursor moves on before the call, so afterwards at - 1 is where the system that ran
        // should still be.
        FrameSystem* system = takeOwn ? systems_[i++].system : shared[k++].system;
        GuardedCall(
            "frame system", [&] { system->Tick(phase); }, PhaseName(phase));
        // A system added during the tick (a service made on first use) may have moved this one; go on
        // after where it is now, so that none runs twice.
        const std::vector<SystemEntry>& list = takeOwn ? systems_ : shared;
        size_t& at = takeOwn ? i : k;
        // With A, B and the cursor at 1 after A, an insert in front gives X, A, B. Place 0 is no
        // longer A, so the cursor goes to 2 and B is next. The size test comes first, so a list
        // that shrank is not read past its end.
        if (at > list.size() || list[at - 1].system != system)
            for (size_t n = 0; n < list.size(); n++)
                if (list[n].system == system && list[n].phase == phase) {
                    at = n + 1;
                    break;
                }
    }
}

void Runtime::InsertSystem(std::vector<SystemEntry>& systems, SystemEntry entry) {
    // upper_bound puts the entry behind those of equal order, so ties run in the order they were
    // added. All phases share the list, which is sorted by order alone; Tick skips entries of
    // other phases.
    auto at = std::upper_bound(systems.begin(), systems.end(), entry.order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    systems.insert(at, entry);
}

void Runtime::AddSystem(Phase phase, FrameSystem* system, int order) {
    InsertSystem(systems_, {phase, order, system});
}

void Runtime::AddProcessSystem(Phase phase, FrameSystem* system, int order) {
    InsertSystem(ProcessSystems(), {phase, order, system});
}

void Runtime::RemoveProcessSystem(FrameSystem* system) {
    // Drops the system from each phase it was listed for, not just one.
    std::erase_if(ProcessSystems(), [&](const SystemEntry& e) { return e.system == system; });
}

void Runtime::AddObjectHooks(ObjectHooks* hooks) {
    // Held as a bare pointer and called up to AfterObjectsGone in the destructor, so the hooks
    // must live at least that long.
    objectHooks_.push_back(hooks);
}

void Runtime::RemoveSystem(FrameSystem* system) {
    std::erase_if(systems_, [&](const SystemEntry& e) { return e.system == system; });
}

void Runtime::RunStartsAndUpdates() {
    // The count is fixed for both passes, so a component added by a Start or an Update waits for
    // the next frame. Access goes by index because such an addition can move the vector's storage.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; i++) {
        Component* c = components_[i];
        // An object already asked to go (a duplicate singleton) never starts.
        if (c && c->awoken_ && !c->started_ && c->enabled_ && c->owner_->activeInHierarchy_ &&
            !c->destroyRequested_ && !c->owner_->destroyRequested_) {
            // Set before the call, so a Start that fails is logged once and not tried again each
            // frame.
            c->started_ = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
    // A second pass, so all Starts of this frame come before its first Update. A component enabled
    // too late for the pass above still has started_ false and is left out here.
    for (size_t i = 0; i < n; i++) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabled_ && c->owner_->activeInHierarchy_)
            Guarded(c, "Update", [&] { c->Update(); });
    }
}

// ---------------------------------------------------------------- objects

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(std::move(name));
    SceneObject* obj = owned.get();
    obj->slot_ = objects_.size();
    // A child takes its parent's scene and not the active one, so what is hung under a persistent
    // object or a template belongs with it.
    obj->scene_ = parent ? parent->owner_->scene_ : activeScene_;
    objects_.push_back(std::move(owned));
    if (parent) {
        obj->transform_.parent_ = parent;
        parent->children_.push_back(&obj->transform_);
        // Set directly and without notices, as the new object has no components yet that could
        // hear them.
        obj->activeInHierarchy_ = parent->owner_->activeInHierarchy_;
    }
    return obj;
}

SceneObject* Runtime::Find(std::string_view name) const {
    // The first match in list order wins. DestroyNow fills gaps with the last object, so after
    // destructions this need not be the oldest of that name. An object already asked to go is
    // still found until it is destroyed.
    for (const auto& o : objects_)
        if (!o->IsTemplate() && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

void Runtime::RegisterComponent(Component* c) {
    c->slot_ = components_.size();
    components_.push_back(c);
    // On an inactive object the component stays asleep; OnActivated wakes it when the object is
    // turned on.
    if (!c->owner_->activeInHierarchy_) return;
    if (batchDepth_ > 0)
        pendingWake_.emplace_back(c);
    else
        Wake(c);
}

void Runtime::Wake(Component* c) {
    // Awake runs once in a component's life, even when it is disabled; OnEnable also needs it to
    // be enabled.
    if (!c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have disabled the component, turned its object off or asked for its destruction,
    // so all of this is read after the call. enableNotified_ keeps OnEnable and OnDisable in
    // pairs.
    if (c->IsAlive() && c->enabled_ && !c->enableNotified_ && c->owner_->activeInHierarchy_ &&
        !c->destroyRequested_) {
        c->enableNotified_ = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
    }
}

void Runtime::EndBatch() {
    // Batches nest, and only the outermost end wakes anything. The Instantiate with a position
    // relies on this: the batch of the inner Instantiate ends without effect.
    if (--batchDepth_ > 0) return;
    // Waking can create more objects; those wake at once (the batch is over).
    auto pending = std::move(pendingWake_);
    pendingWake_.clear();
    // Handles are needed here, since waking one component can lead to the end of another further
    // down the list.
    for (auto& ref : pending)
        if (Component* c = ref.Get())
            if (c->owner_->activeInHierarchy_ && !c->destroyRequested_) Wake(c);
}

void Runtime::OnActivated(SceneObject* obj) {
    // Notices may change the list; walk a snapshot by index.
    for (size_t i = 0; i < obj->components_.size(); i++) {
        // The size is read afresh each turn, so a component added by a notice is visited too. If
        // Wake has already handled it, its flags make the second visit do nothing.
        Component* c = obj->components_[i].get();
        if (!obj->activeInHierarchy_) return;
        if (c->destroyRequested_) continue;
        // Only a first Awake waits for the end of the batch. A component that has been awake
        // before gets its OnEnable right away.
        if (batchDepth_ > 0 && !c->awoken_)
            pendingWake_.emplace_back(c);
        else
            Wake(c);
    }
}

void Runtime::OnDeactivated(SceneObject* obj) {
    for (size_t i = 0; i < objectHooks_.size(); i++)
        objectHooks_[i]->ObjectStopped(*obj);
    for (size_t i = 0; i < obj->components_.size(); i++) {
        NotifyDisabled(obj->components_[i].get());
    }
}

// The one place a component hears it is disabled: once per enable.
void Runtime::NotifyDisabled(Component* c) {
    if (!c->enableNotified_) return;
    // Cleared before the call, so an OnDisable that turns things off again does not hear a second
    // notice.
    c->enableNotified_ = false;
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

void Runtime::SetSceneRecursive(SceneObject* obj, int scene) {
    // An object already in the target scene ends the walk there and its children are not looked
    // at. This relies on children sharing their parent's scene.
    if (obj->scene_ == scene) return;
    obj->scene_ = scene;
    for (Transform* child : obj->transform_.children_)
        SetSceneRecursive(child->owner_, scene);
}

void Runtime::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyRequested_ || !obj->IsAlive()) return;
    // The object stays alive and usable until ProcessDestroys; the flag makes further requests do
    // nothing and keeps components from starting.
    obj->destroyRequested_ = true;
    destroyQueue_.emplace_back(obj);
}

void Runtime::Destroy(SceneObject* obj, float delaySeconds) {
    if (!obj) return;
    if (delaySeconds <= 0) return Destroy(obj);
    // destroyRequested_ stays false while the delay runs, so the object lives on as normal and a
    // plain Destroy can still take it sooner. The delay counts in scaled time.
    timedDestroys_.push_back({Ref<SceneObject>(obj), time_.time + delaySeconds});
}

void Runtime::Destroy(Component* c) {
    if (!c || c->destroyRequested_ || !c->IsAlive()) return;
    c->destroyRequested_ = true;
    componentDestroyQueue_.emplace_back(c);
}

void Runtime::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj || obj->IsTemplate()) return;
    if (obj->transform_.parent_) {
        Log::Warning("DontDestroyOnLoad only works for top-level objects.");
        return;
    }
    SetSceneRecursive(obj, kPersistentScene);
}

void Runtime::RunTimedDestroys() {
    if (timedDestroys_.empty()) return;
    for (auto& t : timedDestroys_)
        if (t.target && time_.time >= t.due - 1e-9) {
            Destroy(t.target.Get());
            // An emptied handle marks the entry as done. The sweep below drops these together with
            // entries whose target went by other means.
            t.target.Reset();
        }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });
}

void Runtime::ProcessDestroys() {
    // Notices may ask for more destructions; they happen in this frame too. The queues swap with
    // kept lists, so both keep their room.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        {
            // Component requests go first, in a block of their own, so the borrowed list is back
            // before the objects are handled. The swap leaves the queue empty, and requests made
            // by notices collect there for the next round.
            Lent<Ref<Component>> comps(componentsGoing_);
            comps->swap(componentDestroyQueue_);
            for (auto& r : *comps)
                if (Component* c = r.Get()) DestroyComponentNow(c);
        }
        Lent<Ref<SceneObject>> objs(objectsGoing_);
        objs->swap(destroyQueue_);
        Lent<SceneObject*> roots(destroyRoots_);
        // Bare pointers are made only now, after the component notices have run, and nothing is
        // freed between here and DestroyNow.
        for (auto& r : *objs)
            if (SceneObject* o = r.Get()) roots->push_back(o);
        DestroyNow(*roots);
    }
    // DestroyNow and DestroyComponentNow leave holes; they are closed once, after all rounds.
    CompactComponents();
}

void Runtime::UnlistComponent(Component* c) {
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        // A hole and not an erase, so the slots of the other components and any loop by index stay
        // right.
        components_[c->slot_] = nullptr;
        deadComponents_++;
    }
    // No list reaches this index, so a second call for the same component changes nothing.
    c->slot_ = ~size_t{0};
}

// One pass closes every hole, however many components went.
void Runtime::CompactComponents() {
    if (deadComponents_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < components_.size(); r++)
        if (Component* c = components_[r]) {
            // Slots follow the move and the order is kept: A, hole, B, hole, C becomes A, B, C,
            // with B going from slot 2 to 1 and C from 4 to 2.
            c->slot_ = w;
            components_[w++] = c;
        }
    components_.resize(w);
    deadComponents_ = 0;
}

void Runtime::DestroyComponentNow(Component* c) {
    SceneObject* obj = c->owner_;
    for (size_t i = 0; i < objectHooks_.size(); i++)
        objectHooks_[i]->ComponentDestroyed(*c);
    NotifyDisabled(c);
    // OnDestroy answers Awake: a component that was not woken goes without it.
    if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    UnlistComponent(c);
    auto& owned = obj->components_;
    // Searched for after the notices, as they may have changed the owner's list. The erase frees
    // the component, so nothing may touch c after it.
    auto oit = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == c; });
    if (oit != owned.end()) owned.erase(oit);
}

void Runtime::DestroyNow(const std::vector<SceneObject*>& roots) {
    // Everything under each root goes, also what its notices hang under it. Those newcomers get no
    // notices of their own, so a notice that makes a child each time cannot keep this going.
    // The roots hear their notices in order; then all of them go at once, so a parent that stays
    // is pruned once however many of its children go.
    Lent<SceneObject*> lentDoomed(doomed_);
    Lent<size_t> lentStarts(doomedStarts_); // where each root's subtree begins in `doomed`
    Lent<Transform*> lentParents(prunedParents_);
    std::vector<SceneObject*>& doomed = *lentDoomed;
    std::vector<size_t>& starts = *lentStarts;
    std::vector<Transform*>& parents = *lentParents;
    // The list is its own work queue: it grows while it is walked, so a root R with children A and
    // B and a grandchild C under A gives R, A, B, C. The tearingDown_ flag lets each object in
    // once.
    auto collect = [&doomed](size_t from) {
        for (size_t i = from; i < doomed.size(); i++)
            for (Transform* child : doomed[i]->transform_.children_)
                if (!child->owner_->tearingDown_) {
                    child->owner_->tearingDown_ = true;
                    doomed.push_back(child->owner_);
                }
    };
    for (SceneObject* root : roots) {
        if (root->tearingDown_) continue; // already under a root that goes
        const size_t from = doomed.size();
        starts.push_back(from);
        root->tearingDown_ = true;
        doomed.push_back(root);
        collect(from);
        // Fixed before any notice runs; objects added later lie behind it and are freed without
        // being told.
        const size_t end = doomed.size();
        for (size_t i = from; i < end; i++) {
            doomed[i]->destroyRequested_ = true;
            for (size_t h = 0; h < objectHooks_.size(); h++)
                objectHooks_[h]->ObjectStopped(*doomed[i]);
        }
        // Each step covers the whole subtree before the next begins, so all OnDisable calls come
        // before the first OnDestroy. Nothing is freed yet, and a notice can still reach the
        // objects around it.
        for (size_t i = from; i < end; i++)
            for (size_t k = 0; k < doomed[i]->components_.size(); k++)
                NotifyDisabled(doomed[i]->components_[k].get());
        for (size_t i = from; i < end; i++)
            for (size_t k = 0; k < doomed[i]->components_.size(); k++) {
                Component* c = doomed[i]->components_[k].get();
                if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        // Starts at the root again, since newcomers may hang under any object of the subtree. They
        // join this root's stretch of the list, before the next root begins.
        collect(from);
    }
    // No parent that stays keeps a child that goes.
    for (SceneObject* o : doomed)
        if (Transform* p = o->transform_.parent_; p && !p->owner_->tearingDown_) {
            // The flag lists each parent once, so a hundred children leaving one parent cost a
            // single pass over its children.
            if (!p->pruning_) {
                p->pruning_ = true;
                parents.push_back(p);
            }
            o->transform_.parent_ = nullptr;
        }
    for (Transform* p : parents) {
        std::erase_if(p->children_, [](const Transform* t) { return t->owner_->tearingDown_; });
        p->pruning_ = false;
    }
    // Children first, so no freed child is reached through its parent.
    starts.push_back(doomed.size());
    // The total size pushed above closes the last stretch. With starts 0, 3, 5 the order is 2, 1,
    // 0, then 4, 3. The test reads i before lowering it, so the unsigned index can reach 0 without
    // wrapping.
    for (size_t s = 0; s + 1 < starts.size(); s++)
        for (size_t i = starts[s + 1]; i-- > starts[s];) {
            SceneObject* o = doomed[i];
            // components_ holds bare pointers to what this object owns, so they must leave the
            // list before it is freed.
            for (auto& c : o->components_)
                UnlistComponent(c.get());
            const size_t slot = o->slot_;
            if (slot < objects_.size() && objects_[slot].get() == o) {
                std::unique_ptr<SceneObject> gone = std::move(objects_[slot]);
                // The last object fills the gap and learns its new slot: A, B, C, D without B
                // becomes A, D, C, with D at slot 1. The object itself is freed only once the list
                // is whole again.
                if (slot + 1 != objects_.size()) {
                    objects_[slot] = std::move(objects_.back());
                    objects_[slot]->slot_ = slot;
                }
                objects_.pop_back();
                gone.reset();
            }
        }
}

// ---------------------------------------------------------------- templates

SceneObject* Runtime::RegisterTemplate(const std::string& name, Recipe recipe) {
    auto owned = std::make_unique<SceneObject>(name);
    SceneObject* obj = owned.get();
    // Set before the recipe runs, so children the recipe creates under this object get the same
    // scene.
    obj->scene_ = kNoScene;
    obj->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
    recipes_[name] = recipe;
    recipe(*obj);
    auto old = templates_.find(name);
    // A name registered again replaces its template. The old one is only queued for destruction,
    // while GetTemplate gives the new one from here on.
    if (old != templates_.end()) Destroy(old->second.Get());
    templates_[name] = Ref<SceneObject>(obj);
    return obj;
}

SceneObject* Runtime::GetTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.Get();
}

SceneObject* Runtime::Instantiate(const SceneObject* templ, Transform* parent) {
    if (!KELO_CHECK(templ && templ->IsAlive(), "Instantiate", "The object you want to instantiate is null."))
        return nullptr;
    // A copy is made by running the recipe again, not by cloning components. Changes made to the
    // template's components since then do not carry over; only its active flag and local transform
    // do.
    auto it = recipes_.find(templ->name_);
    if (!KELO_CHECK(templ->IsTemplate() && it != recipes_.end(), "Instantiate",
                    "Only templates can be copied: " + templ->name_))
        return nullptr;
    BeginBatch();
    SceneObject* obj = CreateObject(templ->name_, parent);
    // A copy is as active as its template; the recipe then fills it.
    if (!templ->activeSelf_) obj->SetActive(false);
    // Copied before the recipe runs, so a recipe that sets the transform itself has the last word.
    obj->transform_.localPosition_ = templ->transform_.localPosition_;
    obj->transform_.localRotation_ = templ->transform_.localRotation_;
    obj->transform_.localScale_ = templ->transform_.localScale_;
    Recipe recipe = it->second; // the recipe may register templates
    recipe(*obj);
    EndBatch();
    return obj;
}

SceneObject* Runtime::Instantiate(const SceneObject* templ, Vector3 position, Quaternion rotation,
                                  Transform* parent) {
    // This outer batch holds back Awake until position and rotation are set. It must also be
    // closed when the inner call gives null, or later components would stay asleep.
    BeginBatch();
    SceneObject* obj = Instantiate(templ, parent);
    if (obj) {
        obj->transform_.SetPosition(position);
        obj->transform_.SetRotation(rotation);
    }
    EndBatch();
    return obj;
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(int buildIndex, std::string name, std::function<void()> recipe) {
    scenes_[buildIndex] = {std::move(name), std::move(recipe)};
}

void Runtime::LoadScene(int buildIndex) {
    if (!KELO_CHECK(scenes_.count(buildIndex), "LoadScene",
                    "Scene with build index " + std::to_string(buildIndex) + " is not registered."))
        return;
    // Only noted here and served after the frame's destructions. A second request in the same
    // frame replaces the first.
    pendingScene_ = buildIndex;
}

void Runtime::LoadSceneNow(int buildIndex) {
    if (!KELO_CHECK(scenes_.count(buildIndex), "LoadSceneNow",
                    "Scene with build index " + std::to_string(buildIndex) + " is not registered."))
        return;
    // A load destroys objects on the spot, which a running frame, an open batch or another load
    // may still be using. The request then waits for the next check in StepInFrame.
    if (inFrame_ > 0 || batchDepth_ > 0 || loadingScene_) {
        pendingScene_ = buildIndex;
        return;
    }
    DoSceneLoad(buildIndex);
}

const std::string& Runtime::activeSceneName() const {
    // The function returns a reference, so the empty result needs storage that outlives the call.
    static const std::string none;
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? none : it->second.name;
}

void Runtime::KeepRoom() {
    pool().KeepRoom();
}

void Runtime::DoSceneLoad(int buildIndex) {
    loadingScene_ = true;
    std::vector<Ref<SceneObject>> roots;
    for (const auto& o : objects_)
        if (o->scene_ >= 0 && !o->transform_.parent_) roots.emplace_back(o.get());
    std::vector<SceneObject*> live;
    for (auto& r : roots)
        if (SceneObject* o = r.Get()) live.push_back(o);
    DestroyNow(live);
    // Serves what the notices of the old scene asked to destroy, before anything new exists, and
    // closes the component holes DestroyNow left.
    ProcessDestroys();
    // Changed between teardown and recipe: CreateObject stamps new top-level objects with this
    // value.
    activeScene_ = buildIndex;
    // No component wakes until the whole scene stands, so an Awake can find objects the recipe
    // makes later.
    BeginBatch();
    scenes_.at(buildIndex).recipe();
    EndBatch();
    KeepRoom();
    loadingScene_ = false;
}

// ---------------------------------------------------------------- notices

void Runtime::NotifyFocus(bool hasFocus) {
    // Disabled and inactive components hear this too, as long as they have been awake. The size is
    // read each turn, so components added by a notice are included.
    for (size_t i = 0; i < components_.size(); i++)
        if (Component* c = components_[i]; c && c->awoken_)
            Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
    if (!hasFocus) FlushStore();
}

void Runtime::NotifyPause(bool paused) {
    for (size_t i = 0; i < components_.size(); i++)
        if (Component* c = components_[i]; c && c->awoken_)
            Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    // Written out on the way into the pause, since the platform may end a paused program without
    // another notice.
    if (paused) FlushStore();
}

void Runtime::Quit() {
    if (quitting_) return;
    // Set first, so an OnApplicationQuit that calls Quit again does not start a second round.
    // Nothing is destroyed here; that is left to the destructor.
    quitting_ = true;
    for (size_t i = 0; i < components_.size(); i++)
        if (Component* c = components_[i]; c && c->awoken_)
            Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    FlushStore();
}

void Runtime::FlushStore() {
    store_->Flush();
}

// ---------------------------------------------------------------- delayed calls

namespace {
// Heap order: the soonest call on top; equal times in the order they were scheduled.
struct InvokeLater {
    template <class D> bool operator()(const D& a, const D& b) const {
        // The standard heap keeps its greatest element on top, so the comparison is turned round.
        // Of two calls due at 1.0 with seq 4 and 5, the one with 4 comes out first.
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};
} // namespace

void Runtime::ScheduleInvoke(Component* c, std::string_view name, float delay, float repeat) {
    uint32_t slot;
    if (!freeInvokes_.empty()) {
        slot = freeInvokes_.back();
        freeInvokes_.pop_back();
    } else {
        slot = static_cast<uint32_t>(invokes_.size());
        invokes_.emplace_back();
    }
    InvokeEntry& e = invokes_[slot];
    e.target = Ref<Component>(c);
    e.name.assign(name); // a reused slot keeps its text's room
    // A negative delay counts as zero. A call scheduled from Start or Update with no delay runs in
    // the same frame, as RunInvokes comes after them.
    e.due = time_.time + std::max(delay, 0.0f);
    e.repeat = repeat;
    // The number is copied into the queue and tells this use of the slot from later ones. A
    // negative repeat means the call runs once.
    e.seq = invokeSeq_++;
    liveInvokes_++;
    invokeQueue_.push_back({e.due, e.seq, slot});
    std::push_heap(invokeQueue_.begin(), invokeQueue_.end(), InvokeLater{});
}

void Runtime::FreeInvoke(uint32_t slot) {
    InvokeEntry& e = invokes_[slot];
    e.target.Reset();
    // The place in the queue stays behind. If slot 3 is freed with seq 10 and reused with seq 15,
    // the old place still says 10 and RunInvokes passes over it.
    e.seq = kFreeInvoke;
    freeInvokes_.push_back(slot);
    liveInvokes_--;
}

void Runtime::CancelInvoke(const Component* c, std::string_view name, bool all) {
    for (uint32_t i = 0; i < invokes_.size(); i++) {
        const InvokeEntry& e = invokes_[i];
        if (e.seq != kFreeInvoke && e.target.Address() == c && (all || e.name == name)) FreeInvoke(i);
    }
}

bool Runtime::IsInvoking(const Component* c, std::string_view name, bool all) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        // The address alone could match a new component built where a destroyed one stood, so the
        // handle must be alive too.
        return e.seq != kFreeInvoke && e.target && e.target.Address() == c && (all || e.name == name);
    });
}

size_t Runtime::pendingInvokeCount() const {
    return static_cast<size_t>(std::count_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) {
        // Calls whose component is gone are left out, so the result can be lower than
        // liveInvokes_, which counts them until their slots are freed.
        return e.seq != kFreeInvoke && e.target;
    }));
}

void Runtime::RunInvokes() {
    const double now = time_.time + 1e-9;
    // Everything due this frame, in order, taken before any runs: calls scheduled or repeated by
    // these wait for a later frame.
    dueScratch_.clear();
    while (!invokeQueue_.empty() && invokeQueue_.front().due <= now) {
        std::pop_heap(invokeQueue_.begin(), invokeQueue_.end(), InvokeLater{});
        dueScratch_.push_back(invokeQueue_.back());
        invokeQueue_.pop_back();
    }
    for (const InvokeDue& d : dueScratch_) {
        InvokeEntry& e = invokes_[d.slot];
        if (e.seq != d.seq) continue; // cancelled since
        Component* c = e.target.Get();
        if (!c) { // its component is gone
            FreeInvoke(d.slot);
            continue;
        }
        // Copied out because the call may schedule others, which can move invokes_ or reuse a slot
        // freed below. For the same reason e must not be used after the call.
        invokeName_.assign(e.name);
        if (e.repeat < 0) {
            // Freed before the call, so inside it this entry no longer counts as pending and the
            // method can schedule itself anew.
            FreeInvoke(d.slot);
        } else {
            // Counted from the planned time and not from now, so lateness does not add up: a call
            // due at 2.0 with repeat 0.5 that runs at 2.03 is next due at 2.5. The minimum makes a
            // repeat of 0 still move forward.
            e.due += std::max(e.repeat, 1e-6f);
            invokeQueue_.push_back({e.due, e.seq, d.slot});
            std::push_heap(invokeQueue_.begin(), invokeQueue_.end(), InvokeLater{});
        }
        const std::function<void()>* method = c->FindInvokable(invokeName_);
        if (!method) {
            Log::Error("Trying to Invoke method: " + std::string(c->TypeName()) + "." + invokeName_ +
                       " couldn't be called.");
            // The name is looked up at call time, so a missing method shows only here. A repeating
            // entry stays queued and logs again at its next turn.
            continue;
        }
        // A copy: the call may bind its name again.
        auto call = *method;
        Guarded(c, invokeName_.c_str(), call);
    }
    // Calls of destroyed components are found a few slots a frame, so they do not wait for their time
    // to give their slots back.
    for (int k = 0; k < 16 && !invokes_.empty(); k++) {
        // The cursor carries on from frame to frame and wraps round, so with 160 slots each one is
        // looked at about every ten frames.
        const uint32_t i = static_cast<uint32_t>(invokeSweep_++ % invokes_.size());
        if (invokes_[i].seq != kFreeInvoke && !invokes_[i].target) FreeInvoke(i);
    }
    // Cancelled calls leave stale places in the queue; once they outnumber the live ones, it is
    // rebuilt from the slots (calls of destroyed components go then too).
    if (invokeQueue_.size() > 2 * liveInvokes_ + 64) {
        invokeQueue_.clear();
        for (uint32_t i = 0; i < invokes_.size(); i++) {
            const InvokeEntry& e = invokes_[i];
            if (e.seq == kFreeInvoke) continue;
            if (!e.target)
                FreeInvoke(i);
            else
                invokeQueue_.push_back({e.due, e.seq, i});
        }
        std::make_heap(invokeQueue_.begin(), invokeQueue_.end(), InvokeLater{});
    }
}

// ---------------------------------------------------------------- time

namespace Time {
float deltaTime() {
    return Runtime::Current().time().deltaTime;
}
float unscaledDeltaTime() {
    return Runtime::Current().time().unscaledDeltaTime;
}
float time() {
    // The sum is kept in double and narrowed only for the caller, so long runs do not gather float
    // error in the clock itself.
    return static_cast<float>(Runtime::Current().time().time);
}
float unscaledTime() {
    return static_cast<float>(Runtime::Current().time().unscaledTime);
}
float realtimeSinceStartup() {
    return static_cast<float>(Runtime::Current().time().realtimeSinceStartup);
}
float timeScale() {
    return Runtime::Current().time().timeScale;
}
void SetTimeScale(float scale) {
    // Negative scales become 0, so scaled time set through here can stop but not run backwards
    // past the due times of waiting calls.
    Runtime::Current().time().timeScale = std::max(scale, 0.0f);
}
int frameCount() {
    return Runtime::Current().time().frameCount;
}
int targetFrameRate() {
    return Runtime::Current().time().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    Runtime::Current().time().targetFrameRate = fps;
}
} // namespace Time

RandomSource& Random::Source() {
    if (Runtime* rt = Runtime::CurrentOrNull()) return rt->random();
    // Made on first use with the default seed, so without a runtime each program run draws the
    // same sequence until Seed is called.
    static RandomSource fallback;
    return fallback;
}

int RandomSource::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2. The
    // check above keeps the upper end from falling below min.
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(gen_);
}

float RandomSource::Range(float min, float max) {
    if (max <= min) return min;
    // The distribution leaves out its upper end, so that end is moved one float past max to let
    // max itself come up. The clamp below catches a result that lands beyond it.
    std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
    return std::min(d(gen_), max);
}

} // namespace engine
