#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/General/MonoCreatableSingleton.h"
#include "Scripts/General/MonoSingleton.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using testing_support::RuntimeTest;

namespace {

std::vector<std::string> g_trace; // "<class>:<object>" per at-creation step, base step included
int g_serial = 0;                 // tells instances apart without comparing freed addresses

struct Solo : MonoSingleton<Solo> {
    KELO_TYPE(Solo)
    int serial = ++g_serial;
    // Looks at the stored reference directly. Asking through Instance() would not do, since a
    // lookup that finds a copy registers it and so changes the answer.
    static bool Registered() { return static_cast<bool>(_instance); }
    // Work after the base step runs on a duplicate too.
    void Awake() override {
        // On a duplicate the base step requests destruction but returns normally, so the line
        // below still runs.
        MonoSingleton<Solo>::Awake();
        g_trace.push_back("Solo:" + name());
    }
};

// No test creates one, so its lookup comes up empty even while a Solo is registered.
struct Other : MonoSingleton<Other> {
    KELO_TYPE(Other)
};

// Outlives scene loads once registered, like the sound manager.
struct Keeper : MonoSingleton<Keeper> {
    KELO_TYPE(Keeper)
    void Awake() override {
        MonoSingleton<Keeper>::Awake();
        g_trace.push_back("Keeper:" + name());
        // Has to follow the base step, which settles who is registered. A duplicate fails this
        // test and is not marked to outlive loads.
        if (_instance.Get() == this) engine::DontDestroyOnLoad(&gameObject());
    }
};

// Overrides the at-creation step without running the base one.
struct NoBase : MonoSingleton<NoBase> {
    KELO_TYPE(NoBase)
    static bool Registered() { return static_cast<bool>(_instance); }
    // Without the base step a copy neither registers itself nor notices that another exists; only
    // a lookup can register it.
    void Awake() override { g_trace.push_back("NoBase:" + name()); }
};

struct Probe : Kelo::MonoCreatableSingleton<Probe> {
    KELO_TYPE(Probe)
    int serial = ++g_serial;
    static bool Registered() { return static_cast<bool>(_instance); }
};

// Looks the singleton up from its own at-creation step.
struct Asker : engine::Component {
    KELO_TYPE(Asker)
    static inline Ref<Solo> found;
    void Awake() override {
        found = Solo::Instance();
        g_trace.push_back(std::string("Asker found ") + (found ? found->name() : "nothing"));
    }
};

const char* const kSoloMissing = "Solo is not found in scene. Please add KInstance typed object to scene.";

class SingletonTest : public RuntimeTest {
protected:
    // The trace, the serial counter and Asker::found are globals that outlive a fixture. Resetting
    // them here makes the first instance of each test number 1.
    SingletonTest() {
        g_trace.clear();
        g_serial = 0;
        Asker::found.Reset();
    }
    template <class T> T* Put(const char* name) { return Make(name)->AddComponent<T>(); }
    // The recipe is stored and runs again on each load of that index, which is how a reload makes
    // fresh copies. Recipes that capture locals by reference need those locals alive at every
    // load.
    void Scene(int index, std::function<void()> recipe) {
        runtime().RegisterScene(index, "Scene" + std::to_string(index), std::move(recipe));
    }
    using Trace = std::vector<std::string>;
};

} // namespace

TEST_F(SingletonTest, FirstOfTwoToWakeIsKeptAndTheOtherObjectGoesAtTheEndOfTheFrame) {
    Ref<SceneObject> b, child;
    Scene(0, [&] {
        Put<Solo>("A");
        b = Make("B");
        b->AddComponent<Solo>();
        b->AddComponent<Asker>();
        child = Make("BChild", &b->transform());
        child->AddComponent<Asker>();
    });
    runtime().LoadSceneNow(0);
    Ref<SceneObject> a = runtime().Find("A");
    // The duplicate still ran the rest of its step; its own and its child's Asker, not yet awake
    // when it discarded itself, never wake.
    EXPECT_EQ(g_trace, (Trace{"Solo:A", "Solo:B"}));
    EXPECT_EQ(Solo::Instance(), a->GetComponent<Solo>());
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->IsDestroyRequested());
    EXPECT_FALSE(a->IsDestroyRequested());
    // Switched off at once: until it goes, nothing of it is drawn or stepped.
    EXPECT_FALSE(b->activeSelf());
    ASSERT_TRUE(child);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(a->activeSelf());

    Frames(1);
    EXPECT_FALSE(b);
    EXPECT_FALSE(child);
    ASSERT_TRUE(a);
    EXPECT_EQ(Solo::Instance(), a->GetComponent<Solo>());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SingletonTest, LookupBeforeTheInstancesOwnStepRegistersItAndItStays) {
    Scene(0, [&] {
        Put<Asker>("Asker");
        Put<Solo>("S");
    });
    runtime().LoadSceneNow(0);
    // Asker wakes first, and its lookup finds and registers S before S has woken. When S then runs
    // its own base step it meets itself as the registered instance and must not take itself for a
    // duplicate.
    EXPECT_EQ(g_trace, (Trace{"Asker found S", "Solo:S"}));
    Frames(1);
    ASSERT_TRUE(Asker::found);
    EXPECT_EQ(Solo::Instance(), Asker::found.Get());
    EXPECT_FALSE(Asker::found->gameObject().IsDestroyRequested());
}

TEST_F(SingletonTest, LookupThatFoundTheLaterWakingCopyKeepsItAndTheEarlierWakingOneGoes) {
    // Search order is creation order; wake order in a batch is activation order. "Late" is created
    // first but inactive, so it wakes after "Early" once activated.
    Scene(0, [&] {
        Put<Asker>("Asker");
        SceneObject* late = Make("Late");
        late->SetActive(false);
        late->AddComponent<Solo>();
        Put<Solo>("Early");
        late->SetActive(true);
    });
    Ref<SceneObject> early, late;
    runtime().LoadSceneNow(0);
    for (Solo* s : runtime().FindObjectsOfType<Solo>(true))
        (s->name() == "Early" ? early : late) = &s->gameObject();
    EXPECT_EQ(g_trace, (Trace{"Asker found Late", "Solo:Early", "Solo:Late"}));
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->IsDestroyRequested());
    EXPECT_FALSE(early->activeSelf());
    Frames(1);
    EXPECT_FALSE(early);
    ASSERT_TRUE(late);
    EXPECT_EQ(Solo::Instance(), late->GetComponent<Solo>());
}

TEST_F(SingletonTest, AfterAReloadTheOldInstanceCountsAsAbsent) {
    Scene(1, [&] { Put<Solo>("S"); });
    Scene(2, [&] {
        Put<Asker>("Asker");
        Put<Solo>("S");
    });
    runtime().LoadSceneNow(1);
    // A Ref and not a raw pointer, so that the check after the reload can ask whether the old copy
    // is gone.
    Ref<Solo> first = Solo::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->serial, 1);

    runtime().LoadScene(1); // reload: the new copy registers itself at creation
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(Solo::Registered());
    EXPECT_EQ(Solo::Instance()->serial, 2);

    // When Asker wakes, the registered reference still belongs to the destroyed copy 2. It has to
    // count as absent, so that the lookup searches and finds copy 3.
    runtime().LoadScene(2); // a lookup before the new copy's own step searches and finds it
    Frames(1);
    ASSERT_TRUE(Asker::found);
    EXPECT_EQ(Asker::found->serial, 3);
    EXPECT_EQ(Solo::Instance(), Asker::found.Get());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SingletonTest, InstanceThatOutlivedTheReloadStaysAndTheNewCopyDestroysItself) {
    Scene(1, [&] {
        SceneObject* k = Make("Keeper");
        k->AddComponent<Keeper>();
        Make("KeeperChild", &k->transform());
    });
    runtime().LoadSceneNow(1);
    Ref<Keeper> kept = Keeper::Instance();
    ASSERT_TRUE(kept);

    runtime().LoadScene(1);
    Frames(1); // the load happens at the end of this frame; the copy asks for its destruction
    EXPECT_EQ(g_trace, (Trace{"Keeper:Keeper", "Keeper:Keeper"}));
    auto both = runtime().FindObjectsOfType<Keeper>(true);
    ASSERT_EQ(both.size(), 2u);
    Ref<Keeper> copy = both[0] == kept.Get() ? both[1] : both[0];
    Ref<SceneObject> copyChild = &copy->transform().GetChild(0)->gameObject();
    EXPECT_TRUE(copy->gameObject().IsDestroyRequested());
    EXPECT_FALSE(copy->gameObject().activeSelf()) << "the copy is never drawn";
    EXPECT_TRUE(kept->gameObject().activeSelf());
    EXPECT_EQ(Keeper::Instance(), kept.Get());

    Frames(1);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(copyChild);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Keeper::Instance(), kept.Get());
    EXPECT_EQ(kept->gameObject().scene(), engine::kPersistentScene);
    EXPECT_EQ(kept->transform().childCount(), 1);
}

TEST_F(SingletonTest, InstanceOnAnInactiveObjectIsFoundOnlyByTheCreatableLookup) {
    log.ExpectError("is not found in scene.");
    SceneObject* holder = Make("Holder");
    holder->SetActive(false);
    // The object is inactive, so the at-creation step does not run and nothing registers the
    // component yet.
    holder->AddComponent<Solo>();
    Probe* probe = holder->AddComponent<Probe>();

    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_EQ(Solo::Instance(), nullptr); // every lookup writes the line again
    EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{kSoloMissing, kSoloMissing}));
    // A failed lookup leaves nothing registered, so the next one searches again.
    EXPECT_FALSE(Solo::Registered());

    const size_t objects = runtime().objectCount();
    // This lookup does find a component on an inactive object. If it missed the probe it would
    // create a second one, which the object count would show.
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_EQ(runtime().objectCount(), objects); // found, nothing created
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    holder->SetActive(true); // its own step runs now and registers it
    EXPECT_TRUE(Solo::Registered());
    EXPECT_EQ(Solo::Instance(), holder->GetComponent<Solo>());
}

TEST_F(SingletonTest, RegisteredInstanceIsStillReturnedAfterItsObjectWasDeactivated) {
    // Outside a scene build the at-creation step runs at once, so Solo is registered before it is
    // switched off. An unregistered one would be missed, since its search passes over inactive
    // objects.
    Solo* solo = Put<Solo>("S");
    Probe* probe = Put<Probe>("P");
    solo->gameObject().SetActive(false);
    probe->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(Solo::Instance(), solo);
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SingletonTest, CreatableLookupWithNoInstanceCreatesATopLevelObjectNamedAfterTheType) {
    EXPECT_EQ(runtime().Find("Probe"), nullptr);
    Probe* made = Probe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Probe");
    EXPECT_EQ(made->transform().parent(), nullptr);
    EXPECT_EQ(made->gameObject().scene(), runtime().activeScene()); // not marked to outlive loads
    EXPECT_TRUE(Probe::Registered());
    EXPECT_EQ(Probe::Instance(), made);
    EXPECT_EQ(runtime().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_TRUE(log.entries.empty());

    // It goes with the scene; the next lookup makes another.
    Scene(0, [] {});
    Ref<Probe> old = made;
    runtime().LoadScene(0);
    Frames(1);
    EXPECT_FALSE(old);
    EXPECT_NE(Probe::Instance(), nullptr);
    // Serial 2 shows that the two lookups after the load made one new probe between them, not one
    // each.
    EXPECT_EQ(Probe::Instance()->serial, 2);
}

TEST_F(SingletonTest, CreatableLookupInsideASceneBuildRegistersTheCopyBeforeItWakes) {
    Ref<Probe> made;
    // The probe is created inside the recipe and wakes only after it, so the lookup itself has to
    // register it. The probe's own step then meets itself and must not request destruction.
    Scene(0, [&] { made = Probe::Instance(); }); // a scene build wakes its objects at its end
    runtime().LoadSceneNow(0);
    ASSERT_TRUE(made);
    Frames(1);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->gameObject().IsDestroyRequested());
    EXPECT_EQ(Probe::Instance(), made.Get());
    EXPECT_EQ(runtime().FindObjectsOfType<Probe>().size(), 1u);
}

TEST_F(SingletonTest, OverrideWithoutTheBaseStepNeverRegistersAndItsCopiesLiveOn) {
    NoBase* first = Put<NoBase>("First");
    NoBase* second = Put<NoBase>("Second");
    Frames(1);
    EXPECT_EQ(g_trace, (Trace{"NoBase:First", "NoBase:Second"}));
    // Both copies have woken, yet none is registered, so neither was treated as a duplicate.
    EXPECT_FALSE(NoBase::Registered());
    EXPECT_EQ(runtime().FindObjectsOfType<NoBase>().size(), 2u);
    EXPECT_EQ(NoBase::Instance(), first); // the search's pick: the first created
    EXPECT_TRUE(NoBase::Registered());
    first->gameObject().SetActive(false);
    // Comes from the registration made by the lookup above. A new search would pass over the
    // inactive First and pick Second.
    EXPECT_EQ(NoBase::Instance(), first);
    EXPECT_FALSE(second->gameObject().IsDestroyRequested());
}

TEST_F(SingletonTest, EachClosedTypeHasItsOwnRegistrationAndAFreshRuntimeStartsEmpty) {
    log.ExpectError("is not found in scene.");
    Put<Solo>("S");
    EXPECT_NE(Solo::Instance(), nullptr);
    // Solo is registered at this point, so a reference shared between the types would show up
    // here.
    EXPECT_EQ(Other::Instance(), nullptr);
    EXPECT_EQ(log.Lines(LogLevel::Error),
              (std::vector<std::string>{
                  "Other is not found in scene. Please add KInstance typed object to scene."}));

    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    // The registration does not carry over to the new runtime, so the lookup below searches an
    // empty world and logs Solo's own error.
    EXPECT_FALSE(Solo::Registered());
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, kSoloMissing));
}
