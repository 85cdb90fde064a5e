/*
 * Tests the runtime's core: component lifecycle order, deferred destruction, transforms,
 * templates, scene loads and delayed calls. Recorder components append tagged entries to a vector
 * owned by the fixture, and tests compare that list with the exact expected sequence. Many
 * operations wait for the end of a frame, so the pattern is to request, check that nothing has
 * changed yet, run a frame and check again. Frames last about 1/60 s, which the delayed-call tests
 * rely on. The later tests destroy objects or load scenes from inside notices, updates and scene
 * builders, where pending requests can outlive their targets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// Points at the running fixture's list, and is null outside a CoreTest. Components write through
// it because the runtime creates them and they have no reference to the fixture.
std::vector<std::string>* g_calls = nullptr;

// Logs its lifecycle calls as "tag:step". The tag is read when the step happens, so changing it
// affects later entries but not those already logged.
struct Recorder : Component {
    KELO_TYPE(Recorder)
    std::string tag = "r";
    void Rec(const char* what) {
        if (g_calls) g_calls->push_back(tag + ":" + what);
    }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void Update() override { Rec("Update"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
    void OnApplicationPause(bool p) override { Rec(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Rec(f ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Rec("Quit"); }
};

class CoreTest : public RuntimeTest {
protected:
    CoreTest() { g_calls = &calls; }
    // Runs before the calls vector and the base fixture are destroyed, so a recorder torn down
    // after this point finds null and does not write into a dead vector.
    ~CoreTest() override { g_calls = nullptr; }
    Recorder* AddRecorder(SceneObject* o, std::string tag) {
        // Inside a batch the new component does not wake yet. Without it, Awake would be logged
        // under the default tag, because AddComponent would wake the component before the tag is
        // set.
        runtime().BeginBatch();
        auto* r = o->AddComponent<Recorder>();
        r->tag = std::move(tag);
        runtime().EndBatch();
        return r;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(CoreTest, LifecycleRunsInOrderAcrossFrames) {
    auto* a = Make("A");
    AddRecorder(a, "a");
    // Waking happens as the batch closes; Start waits for the first frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    Frames(2);
    // Start runs once, just before the first Update, so two frames give one Start and two Updates.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));
    calls.clear();
    a->SetActive(false);
    Frames(1);
    a->SetActive(true);
    Frames(1);
    runtime().Destroy(a);
    // Switching off and on repeats the enable and disable notices but not Awake or Start. The
    // inactive frame adds no Update, and the destroy request has logged nothing yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:OnDisable", "a:OnEnable", "a:Update"}));
    Frames(1); // the destruction takes effect at the end of this frame, after its update
    EXPECT_EQ(calls, (std::vector<std::string>{"a:OnDisable", "a:OnEnable", "a:Update", "a:Update",
                                               "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(CoreTest, BatchWakesInCreationOrderAndStartsBeforeFirstUpdate) {
    runtime().BeginBatch();
    auto* a = Make("A")->AddComponent<Recorder>();
    a->tag = "a";
    auto* b = Make("B")->AddComponent<Recorder>();
    b->tag = "b";
    EXPECT_TRUE(calls.empty());
    runtime().EndBatch();
    Frames(1);
    // Awake and OnEnable run as a pair per object, but both Starts come before the first Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "a:Start",
                                               "b:Start", "a:Update", "b:Update"}));
}

TEST_F(CoreTest, InactiveObjectWakesOnFirstActivation) {
    auto* o = Make("O");
    o->SetActive(false);
    AddRecorder(o, "o");
    Frames(1);
    // A component added to an inactive object does not wake, even after a frame has passed.
    EXPECT_TRUE(calls.empty());
    o->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"o:Awake", "o:OnEnable"}));
    // Destroying an object that never woke runs no destroy notice.
    auto* never = Make("N");
    never->SetActive(false);
    AddRecorder(never, "n");
    runtime().Destroy(never);
    Frames(1);
    // The destroy notice is paired with Awake: an object that never woke gets none.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "n:OnDestroy"), 0);
}

TEST_F(CoreTest, HandlesEmptyAfterDeferredDestroyAndDoubleDestroyIsHarmless) {
    auto* o = Make("O");
    auto* child = Make("Child", &o->transform());
    auto* r = child->AddComponent<Recorder>();
    // These handles read as empty once their target is freed, while the raw pointers o, child and
    // r would dangle.
    Ref<SceneObject> ho(o), hc(child);
    Ref<Recorder> hr(r);
    // Three requests cover one subtree: the parent twice, and a child that goes with it anyway.
    // The destruction must still run once, as the single OnDestroy entry below shows.
    runtime().Destroy(o);
    runtime().Destroy(o);
    runtime().Destroy(child);
    EXPECT_TRUE(ho) << "alive until the end of the frame";
    EXPECT_TRUE(hr);
    r->tag = "still usable";
    Frames(1);
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_EQ(hr.Get(), nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "r:OnDestroy"), 0) << "tag changed before";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "still usable:OnDestroy"), 1);
}

TEST_F(CoreTest, ComponentRemovalIsDeferred) {
    auto* o = Make("O");
    auto* r = AddRecorder(o, "r");
    // Removes just the component; its object must outlive the frame that serves the request.
    runtime().Destroy(r);
    EXPECT_EQ(o->GetComponent<Recorder>(), r);
    Frames(1);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(o->IsAlive());
}

TEST_F(CoreTest, TransformsReparentKeepingOrNotTheWorldPose) {
    auto* p = Make("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetLocalScale({2, 2, 2});
    p->transform().SetLocalEulerAngles({0, 0, 90});
    auto* c = Make("C");
    // World (10, 2) is (0, 2) away from the parent. Turned by -90 degrees that is (2, 0), and
    // divided by the scale of 2 it becomes local (1, 0). The local scale becomes 1 / 2.
    c->transform().SetPosition({10, 2, 0});
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(c->transform().position().y, 2, 1e-4);
    EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4); // rotated by -90 and halved
    EXPECT_NEAR(c->transform().localScale().x, 0.5f, 1e-5);
    auto* d = Make("D");
    d->transform().SetLocalPosition({1, 0, 0});
    // Without keeping the world pose, local (1, 0) is scaled to (2, 0), turned to (0, 2) and moved
    // to world (10, 2), the reverse of the case above.
    d->transform().SetParent(&p->transform(), false);
    EXPECT_NEAR(d->transform().position().x, 10, 1e-4);
    EXPECT_NEAR(d->transform().position().y, 2, 1e-4);
    // C was attached first and holds index 0, so D follows at 1 until it is moved to the front.
    EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
    d->transform().SetAsFirstSibling();
    EXPECT_EQ(p->transform().GetChild(0), &d->transform());
    EXPECT_EQ(p->transform().Find("C"), &c->transform());
}

TEST(MathTest, EulerRoundTripsInTheFixedConvention) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 270}, {10, 20, 30}, {350, 100, 5}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        // Compares rotations rather than angles, because different Euler triples can describe the
        // same turn, such as 350 and -10 degrees.
        Quaternion q1 = Quaternion::Euler(e), q2 = Quaternion::Euler(back);
        EXPECT_LT(Quaternion::Angle(q1, q2), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
    // Z turn of 90 maps x onto y.
    Vector3 v = Quaternion::Euler(0, 0, 90) * Vector3{1, 0, 0};
    EXPECT_NEAR(v.y, 1, 1e-5);
}

TEST_F(CoreTest, FindObjectsHonoursTheInactiveSwitchAndSkipsTemplates) {
    auto* on = Make("On");
    on->AddComponent<Recorder>();
    auto* off = Make("Off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    runtime().RegisterTemplate("T", [](SceneObject& root) { root.AddComponent<Recorder>(); });
    EXPECT_EQ(runtime().FindObjectsOfType<Recorder>().size(), 1u);
    // Three recorders exist, but the one in the template stays out even when inactive objects are
    // asked for, so the count is 2.
    EXPECT_EQ(runtime().FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(&runtime().FindObjectOfType<Recorder>()->gameObject(), on);
}

TEST_F(CoreTest, TemplatesCopyByRecipeIntoTheActiveSceneOnly) {
    // The recipe sets the tag and builds the child. The copy later logs "leaf:Awake", so the
    // recipe has finished its work on the copy before the copy wakes.
    SceneObject* t = runtime().RegisterTemplate("Leaf", [](SceneObject& root) {
        root.AddComponent<Recorder>()->tag = "leaf";
        Runtime::Current().CreateObject("Stem", &root.transform());
    });
    EXPECT_FALSE(t->IsInLoadedScene());
    // The recipe has already put a recorder on the template by now, so an empty list means that
    // component did not wake.
    EXPECT_TRUE(calls.empty()) << "a template never wakes";
    auto* parent = Make("Parent");
    SceneObject* copy = runtime().Instantiate(t, &parent->transform());
    EXPECT_EQ(copy->name(), "Leaf");
    EXPECT_TRUE(copy->IsInLoadedScene());
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    ASSERT_NE(copy->transform().Find("Stem"), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"leaf:Awake", "leaf:OnEnable"}));
}

TEST_F(CoreTest, SceneLoadKeepsPersistentTopLevelObjects) {
    int built = 0;
    runtime().RegisterScene(0, "Boot", [&] { AddRecorder(Make("BootThing"), "boot"); });
    runtime().RegisterScene(1, "Game", [&] {
        built++;
        AddRecorder(Make("GameThing"), "game");
    });
    runtime().LoadSceneNow(0);
    auto* keep = Make("Keep");
    auto* child = Make("Child", &keep->transform());
    // The child survives the load all the same, because it hangs under Keep, which is made
    // persistent below.
    runtime().DontDestroyOnLoad(child); // refused: not top-level
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "DontDestroyOnLoad"));
    runtime().DontDestroyOnLoad(keep);
    // A handle rather than a pointer, since the object is freed by the scene load and the check
    // afterwards must not touch it.
    Ref<SceneObject> boot(runtime().Find("BootThing"));
    runtime().LoadScene(1);
    EXPECT_TRUE(boot) << "the load happens at the end of the frame";
    Frames(1);
    EXPECT_FALSE(boot);
    EXPECT_TRUE(keep->IsAlive());
    EXPECT_TRUE(child->IsAlive());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(runtime().activeScene(), 1);
    EXPECT_NE(runtime().Find("GameThing"), nullptr);
}

// ---------------------------------------------------------------- delayed calls

namespace {
// Makes "Tick" callable by name. Invoke and its relatives look up the names bound here, so binding
// in Awake has it ready before a test schedules anything.
struct Caller : Component {
    KELO_TYPE(Caller)
    int ticks = 0;
    std::vector<double> at;
    void Awake() override {
        BindInvokable("Tick", [this] {
            ticks++;
            at.push_back(Time::time());
        });
    }
};
} // namespace

TEST_F(CoreTest, DelayedCallsRunWhileInactiveAndCancelByName) {
    // Announced up front because the unbound name "Nope" further down makes the runtime log an
    // error.
    log.ExpectError("couldn't be called");
    auto* o = Make("O");
    auto* c = o->AddComponent<Caller>();
    c->Invoke("Tick", 0.1f);
    // Inactivity stops updates but not delayed calls: the pending one stays scheduled and still
    // runs on time.
    o->SetActive(false);
    EXPECT_TRUE(c->IsInvoking("Tick"));
    Frames(5);
    EXPECT_EQ(c->ticks, 0);
    Frames(1); // frame 6 reaches 0.1 s
    EXPECT_EQ(c->ticks, 1);
    EXPECT_FALSE(c->IsInvoking("Tick"));

    c->InvokeRepeating("Tick", 0.0f, 0.05f);
    // Calls are due 0, 0.05 and 0.1 s after scheduling. Seven frames cover about 0.117 s, so three
    // run and the next, at 0.15 s, does not.
    Frames(7);
    EXPECT_EQ(c->ticks, 1 + 3);
    c->CancelInvoke("Tick");
    Frames(10);
    EXPECT_EQ(c->ticks, 4);

    // Scheduling an unbound name is accepted; the error comes when the call falls due, naming the
    // component type and the method.
    c->Invoke("Nope", 0);
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Caller.Nope"));

    // Destroying the owner must drop its pending call too, otherwise the count below stays above
    // zero.
    c->Invoke("Tick", 0.02f);
    runtime().Destroy(o);
    Frames(5);
    EXPECT_EQ(runtime().pendingInvokeCount(), 0u);
}

namespace {
// Records the order its calls run in; "Cancel" cancels "B", "Again" schedules "A" at once.
struct Sequencer : Component {
    KELO_TYPE(Sequencer)
    std::string ran;
    void Awake() override {
        // The lambda copies the pointer, not the text. That holds because the names are string
        // literals, which live as long as the program.
        for (const char* name : {"A", "B", "C"})
            BindInvokable(name, [this, name] { ran += name; });
        BindInvokable("Cancel", [this] {
            ran += "x";
            CancelInvoke("B");
        });
        // A delay of 0 means due at once, yet the new call must not join the frame that is already
        // running its calls.
        BindInvokable("Again", [this] {
            ran += "+";
            Invoke("A", 0);
        });
    }
};
} // namespace

// Calls due in one frame run soonest first, equal times in the order they were scheduled; what they
// cancel does not run, and what they schedule waits for a later frame, however many are pending.
TEST_F(CoreTest, DelayedCallsDueTogetherRunInOrderAndSeeEachOthersChanges) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, float>> calls; // name, delay
        int frames;
        const char* ran;
    };
    // With frames of about 0.0167 s, the first row runs A and B in frame 1 and C, due at 0.03 s,
    // in frame 2. In the cancel row the first call removes B before its turn, leaving "xC". The
    // last two rows differ only in frame count: A is absent after one frame and comes last after
    // two.
    const Case cases[] = {
        {"by time, then by scheduling", {{"C", 0.03f}, {"A", 0.01f}, {"B", 0.01f}}, 3, "ABC"},
        {"all due in one frame", {{"C", 0.005f}, {"A", 0.001f}, {"B", 0.001f}}, 1, "ABC"},
        {"a cancelled call does not run", {{"Cancel", 0.001f}, {"B", 0.002f}, {"C", 0.003f}}, 1, "xC"},
        {"a call scheduled by a call waits a frame", {{"Again", 0}, {"B", 0}}, 1, "+B"},
        {"and runs in the next", {{"Again", 0}, {"B", 0}}, 2, "+BA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* seq = Make("Sequencer")->AddComponent<Sequencer>();
        // Many pending calls of another component that are not due must not disturb the order.
        auto* bystander = Make("Bystander")->AddComponent<Caller>();
        // Due 100 to 299 seconds from now, far beyond the few frames run here, but they share the
        // schedule with the calls being tested.
        for (int i = 0; i < 200; i++)
            bystander->Invoke("Tick", 100.0f + static_cast<float>(i));
        for (const auto& [name, delay] : c.calls)
            seq->Invoke(name, delay);
        Frames(c.frames);
        EXPECT_EQ(seq->ran, c.ran);
        EXPECT_EQ(bystander->ticks, 0);
        // Without a name this cancels the component's whole set of calls, so the 200 waiting ones
        // do not pile up over the cases or spoil the final count of zero.
        bystander->CancelInvoke();
        runtime().Destroy(&seq->gameObject());
        Frames(1);
    }
    EXPECT_EQ(runtime().pendingInvokeCount(), 0u);
}

// Repeating calls survive many cancelled neighbours; cancelled slots are reused.
TEST_F(CoreTest, RepeatingDelayedCallsKeepTheirRhythmAmongCancelledOnes) {
    auto* c = Make("O")->AddComponent<Caller>();
    auto* other = Make("P")->AddComponent<Caller>();
    // A period of two frames gives about 30 calls in 60 frames. The check allows one either way,
    // since rounding can move a call across a frame edge.
    c->InvokeRepeating("Tick", 0.0f, 1.0f / 30);
    for (int frame = 0; frame < 60; frame++) {
        // Over the whole loop 1200 calls are scheduled and cancelled around the repeating one,
        // which must neither be cancelled with them nor lose its place.
        for (int i = 0; i < 20; i++)
            other->Invoke("Tick", 10.0f);
        other->CancelInvoke("Tick");
        Frames(1);
    }
    EXPECT_EQ(other->ticks, 0);
    EXPECT_NEAR(c->ticks, 30, 1);
    // The repeating call itself is the one left; cancelled calls do not count as pending.
    EXPECT_EQ(runtime().pendingInvokeCount(), 1u);
}

namespace {
// Requests its own destruction while waking. That is deferred, so the object outlives its Awake,
// but Start must not follow.
struct SelfDestroyer : Component {
    KELO_TYPE(SelfDestroyer)
    void Awake() override {
        Rec("Awake");
        Runtime::Current().Destroy(&gameObject());
    }
    void Start() override { Rec("Start"); }
    void Rec(const char* w) {
        if (g_calls) g_calls->push_back(std::string("d:") + w);
    }
};
} // namespace

TEST_F(CoreTest, ObjectDestroyedWhileItsSceneIsBuiltNeverStarts) {
    runtime().RegisterScene(1, "Game", [&] { Make("Dup")->AddComponent<SelfDestroyer>(); });
    runtime().LoadScene(1);
    // The scene is built at the end of the first frame; the two that follow would give the object
    // a chance to start if it were still there.
    Frames(3);
    EXPECT_EQ(calls, std::vector<std::string>{"d:Awake"});
    EXPECT_EQ(runtime().Find("Dup"), nullptr);
}

TEST_F(CoreTest, CopyOfAnInactiveTemplateStartsInactive) {
    SceneObject* t = runtime().RegisterTemplate("Hidden", [](SceneObject& root) {
        // Set inside the recipe, so the copy is inactive as well and its recorder does not wake
        // until SetActive(true).
        root.SetActive(false);
        root.AddComponent<Recorder>()->tag = "h";
    });
    SceneObject* copy = runtime().Instantiate(t);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(calls.empty());
    copy->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"h:Awake", "h:OnEnable"}));
}

// ---------------------------------------------------------------- teardown edge cases

namespace {
// Runs what a test hangs on its steps; hooks set after AddComponent apply from the next call on.
struct Hooks : Component {
    // An empty std::function throws when called, so the hooks are tested first and a test sets
    // just those it needs.
    KELO_TYPE(Hooks)
    std::function<void()> update, onDisable, onDestroy;
    int updates = 0;
    void Update() override {
        updates++;
        if (update) update();
    }
    void OnDisable() override {
        if (onDisable) onDisable();
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy();
    }
};
} // namespace

TEST_F(CoreTest, DestroyRequestsWhoseTargetIsFreedFirstAreHarmless) {
    // Each case leaves a destroy request whose target is freed before the request is served;
    // the request must then read as empty (under ASan a freed target would be touched).
    runtime().RegisterScene(1, "Next", [] {});
    struct Case {
        const char* name;
        std::function<void(SceneObject* o)> arrange; // o carries a Hooks and a Recorder
    } cases[] = {
        {"an object and a component pending, then the scene is loaded at once",
         [&](SceneObject* o) {
             // Both requests are still queued when the immediate load frees their targets, so the
             // next frame finds requests for objects that are gone.
             runtime().Destroy(Make("Pending"));
             runtime().Destroy(o->GetComponent<Recorder>());
             runtime().LoadSceneNow(1);
         }},
        {"a destroy notice asks to remove a sibling component",
         [&](SceneObject* o) {
             auto* rec = o->GetComponent<Recorder>();
             // At this moment rec still exists as part of o, but it is freed together with o,
             // before the new request can be served.
             o->GetComponent<Hooks>()->onDestroy = [rec] { Runtime::Current().Destroy(rec); };
             runtime().Destroy(o);
             Frames(1);
         }},
        {"a destroy notice at a scene load asks to destroy another root",
         [&](SceneObject* o) {
             Ref<SceneObject> other(Make("Other")); // made after o, so torn down after it
             // The handle is resolved when the notice runs, while Other is still alive; the load
             // then frees it ahead of the request.
             o->GetComponent<Hooks>()->onDestroy = [other] { Runtime::Current().Destroy(other.Get()); };
             runtime().LoadScene(1);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime().LoadSceneNow(1); // a clean scene each time
        SceneObject* o = Make("O");
        o->AddComponent<Hooks>();
        AddRecorder(o, "x");
        // Taken before arrange runs, because o may be freed inside it and must not be used
        // afterwards.
        Ref<SceneObject> ho(o);
        c.arrange(o);
        // More frames give leftover requests a chance to be served; one that still pointed at its
        // freed target would show up here.
        Frames(2);
        EXPECT_FALSE(ho);
        EXPECT_EQ(runtime().objectCount(), 0u);
    }
}

TEST_F(CoreTest, ObjectsHungUnderADyingObjectByItsNoticesGoWithIt) {
    auto* p = Make("P");
    auto* keep = Make("Keep");
    auto* moved = Make("Moved", &p->transform());
    auto* hooks = p->AddComponent<Hooks>();
    Ref<SceneObject> spark;
    // A child made in the destroy notice, and one moved out to a surviving parent in the disable notice.
    hooks->onDestroy = [&] {
        spark = Ref<SceneObject>(Runtime::Current().CreateObject("Spark", &p->transform()));
    };
    // Moving out at this point is too late: what the destruction takes was settled before the
    // notices ran.
    hooks->onDisable = [&] { moved->transform().SetParent(&keep->transform()); };
    Ref<SceneObject> hp(p), hm(moved);
    runtime().Destroy(p);
    Frames(1);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(spark) << "a child made under a dying parent goes with it";
    EXPECT_FALSE(hm) << "it was in the subtree when the destruction took effect";
    // Moved was attached to Keep when it was freed, so Keep's child list has to let go of it.
    EXPECT_EQ(keep->transform().childCount(), 0) << "no freed child is left in a surviving parent";
    EXPECT_EQ(runtime().objectCount(), 1u);
}

TEST_F(CoreTest, LoadSceneNowInsideAFrameOrASceneBuildWaitsForTheEndOfTheFrame) {
    int builtTwo = 0;
    // Lets just the first build of scene 1 ask for scene 2. When scene 1 is loaded again further
    // down, the builder must not chain a second time.
    bool chain = true;
    runtime().RegisterScene(1, "One", [&] {
        SceneObject* o = Make("One");
        if (std::exchange(chain, false)) runtime().LoadSceneNow(2); // while this scene is still being built
        // The object must still be usable here, which holds because the nested load does not
        // replace the scene under its builder.
        o->AddComponent<Recorder>()->tag = "one";
    });
    runtime().RegisterScene(2, "Two", [&] {
        builtTwo++;
        AddRecorder(Make("Two"), "two");
    });
    runtime().LoadSceneNow(1);
    // The outer load was immediate and finished its scene; the nested one is still waiting for the
    // next frame's end.
    EXPECT_EQ(runtime().activeScene(), 1);
    ASSERT_NE(runtime().Find("One"), nullptr);
    Frames(1);
    EXPECT_EQ(runtime().activeScene(), 2);
    EXPECT_EQ(builtTwo, 1);

    // From a per-frame step: the objects that follow still take this frame's step.
    SceneObject* keep = Make("Keep");
    // Keeps the component behind kept alive over the scene load, so its update count can still be
    // read at the end.
    runtime().DontDestroyOnLoad(keep);
    SceneObject* a = Make("A");
    auto* loader = a->AddComponent<Hooks>();
    int laterUpdates = 0;
    Make("B")->AddComponent<Hooks>()->update = [&] { laterUpdates++; };
    auto* kept = keep->AddComponent<Hooks>();
    // One plain frame before the hook is set, so both counters stand at 1 when the frame that
    // loads begins.
    Frames(1);
    loader->update = [&] { runtime().LoadSceneNow(1); };
    Frames(1);
    EXPECT_EQ(laterUpdates, 2) << "alive until the end of the frame";
    // A value of 3 would mean the load had stepped the surviving object a second time in the same
    // frame.
    EXPECT_EQ(kept->updates, 2) << "stepped once per frame";
    EXPECT_EQ(runtime().activeScene(), 1);
    EXPECT_EQ(runtime().Find("A"), nullptr);
}

TEST_F(CoreTest, ADestroyedTemplateReadsAsGone) {
    // Instantiating the missing template below logs this error on purpose.
    log.ExpectError("The object you want to instantiate is null.");
    SceneObject* t =
        runtime().RegisterTemplate("T", [](SceneObject& root) { root.AddComponent<Recorder>(); });
    runtime().Destroy(t);
    Frames(1);
    // The lookup reports null instead of a pointer to the freed template, and Instantiate turns
    // that null into an error and a null result.
    EXPECT_EQ(runtime().GetTemplate("T"), nullptr);
    EXPECT_EQ(runtime().Instantiate(runtime().GetTemplate("T")), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "null"));
    // Registering the name again replaces the gone one without touching it.
    SceneObject* again = runtime().RegisterTemplate("T", [](SceneObject&) {});
    // A frame passes so that anything still pending for the old template could take effect; the
    // new one must stay registered under the name.
    Frames(1);
    EXPECT_EQ(runtime().GetTemplate("T"), again);
    EXPECT_NE(runtime().Instantiate(again), nullptr);
}
