/*
 * Pins down the object pool: how it is created on first use, what a take hands out, and what the
 * ways of giving a copy back do. Takes go through PoolManagerExtensions, which finds the pool by
 * the template's name, and the cases then read the manager's pools, stock and children directly.
 * Stock is a queue, with takes from the front and returns to a named pool at the back. The plain
 * hand-back instead destroys the copy. The later cases put a particle component on top, which
 * plays when switched on and hands itself back after its duration.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assets/Kelo Pool/Scripts/Objects/ParticlePoolObject.h"
#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "engine/core/Runtime.h"
#include "engine/render/Particles.h"
#include "engine/tasks/Task.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;
using testing_support::RuntimeTest;

namespace {

// What the board's pieces are to the pool: a component the taker asks for.
struct Piece : engine::Component {
    KELO_TYPE(Piece)
    int awakes = 0;
    // Counting the wakes shows whether a copy came to life exactly once.
    void Awake() override { awakes++; }
};

// The whole message, for exact comparison. ExpectError is given only its beginning in the cases
// below.
const char* const kManagerMissing =
    "PoolManager is not found in scene. Please add KInstance typed object to scene.";

// Starts without a manager in the scene, so a case either announces the missing-manager error or
// adds a manager first.
class PoolTest : public RuntimeTest {
protected:
    PoolTest() {
        leaf = rt->RegisterTemplate("Leaf", [](SceneObject& root) { root.AddComponent<Piece>(); });
        // A pose unlike the default one, so that a copy which lost it can be told apart.
        leaf->transform().SetLocalPosition({1, 2, 3});
        leaf->transform().SetLocalScale({2, 2, 2});
    }
    // Passing true includes inactive objects, so a manager that is switched off is found too.
    static PoolManager* Manager() { return engine::FindObjectOfType<PoolManager>(true); }
    static KeloPool* Pool(const char* name) {
        PoolManager* m = Manager();
        // Null stands both for no manager and for no pool of that name.
        return m ? m->FindPool(name) : nullptr;
    }
    // Empties a pool's stock by taking every copy.
    std::vector<Piece*> TakeAll(int n) {
        // Leaves the stock empty only if n reaches its size, which is ten for a pool made by the
        // first take. A smaller n leaves the rest, as in the reload case.
        std::vector<Piece*> out;
        for (int i = 0; i < n; i++)
            out.push_back(PoolManagerExtensions::GetObject<Piece>(leaf));
        return out;
    }
    SceneObject* leaf;
};

} // namespace

// A take without a prepared pool does everything at once: it looks for a manager, logs that there
// is none, makes one, fills a pool and takes from it.
TEST_F(PoolTest, FirstTakeMakesTheManagerAndTenInactiveCopiesAndHandsOutTheOldest) {
    log.ExpectError("PoolManager is not found in scene.");
    Piece* first = PoolManagerExtensions::GetObject<Piece>(leaf);

    // Comparing the whole list also shows that the message is logged once, not once for each copy
    // made.
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{kManagerMissing});
    PoolManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->name(), "PoolManager");
    EXPECT_EQ(manager->transform().parent(), nullptr);
    // The manager lives in the persistent scene, which the reload case further down depends on.
    EXPECT_EQ(manager->gameObject().scene(), engine::kPersistentScene);
    EXPECT_EQ(MonoSingleton<PoolManager>::Instance(), manager);

    ASSERT_NE(first, nullptr);
    // A copy from the stock arrives switched off and still under the manager; activating and
    // re-parenting it is the taker's job.
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().parent(), &manager->transform());
    EXPECT_EQ(first->name(), "Leaf");

    ASSERT_EQ(manager->pools().size(), 1u);
    KeloPool* pool = Pool("Leaf");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->poolName, "Leaf");
    // Ten were made and one was taken. The taken copy leaves the list but stays a child, so the
    // child count is still 10.
    ASSERT_EQ(pool->poolObjects.size(), 9u);
    EXPECT_EQ(manager->transform().childCount(), 10);
    // Oldest first: the one handed out was the first child made.
    EXPECT_EQ(manager->transform().GetChild(0), &first->transform());
    for (const auto& copy : pool->poolObjects) {
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->name(), "Leaf");
        EXPECT_EQ(copy->transform().parent(), &manager->transform());
    }
    // The next take is the second copy made.
    EXPECT_EQ(&PoolManagerExtensions::GetObject<Piece>(leaf)->transform(), manager->transform().GetChild(1));
}

TEST_F(PoolTest, CopiesTakeTheTemplatesPoseAsTheirWorldPose) {
    // The manager is moved and scaled on purpose. If the template's pose were used as a local one,
    // x would be 10 + 4 * 1 = 14 and the scale 4 * 2 = 8, instead of 1 and 2.
    SceneObject* holder = Make("PoolManager");
    holder->transform().SetPosition({10, 0, 0});
    holder->transform().SetLocalScale({4, 4, 4});
    holder->AddComponent<PoolManager>();

    // A capacity of 1 makes the second take find the stock empty, so both ways of getting a copy
    // are compared.
    SceneObject* copy = PoolManagerExtensions::GetObject(leaf, 1);  // from the stock
    SceneObject* extra = PoolManagerExtensions::GetObject(leaf, 1); // made at the take
    for (SceneObject* c : {copy, extra}) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->transform().parent(), &holder->transform());
        const Vector3 p = c->transform().position();
        EXPECT_NEAR(p.x, 1, 1e-5);
        EXPECT_NEAR(p.y, 2, 1e-5);
        EXPECT_NEAR(p.z, 3, 1e-5);
        EXPECT_NEAR(c->transform().lossyScale().x, 2, 1e-5);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// An empty stock is not refilled by ten: each further take makes a single copy. Unlike a copy from
// the stock, it arrives as active as the template.
TEST_F(PoolTest, TheEleventhTakeMakesANewActiveCopyAndTheStockStaysEmpty) {
    log.ExpectError("PoolManager is not found in scene.");
    TakeAll(10);
    ASSERT_TRUE(Pool("Leaf")->poolObjects.empty());

    Piece* eleventh = PoolManagerExtensions::GetObject<Piece>(leaf);
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(eleventh->name(), "Leaf");
    EXPECT_TRUE(eleventh->gameObject().activeSelf());
    EXPECT_EQ(eleventh->awakes, 1); // woken as an active copy
    EXPECT_EQ(eleventh->transform().parent(), &Manager()->transform());
    EXPECT_TRUE(Pool("Leaf")->poolObjects.empty());
    // The ten from the stock and the new one, none of which was moved away from the manager.
    EXPECT_EQ(Manager()->transform().childCount(), 11);

    // The copy is as active as its template.
    leaf->SetActive(false);
    Piece* twelfth = PoolManagerExtensions::GetObject<Piece>(leaf);
    ASSERT_NE(twelfth, nullptr);
    EXPECT_FALSE(twelfth->gameObject().activeSelf());
}

// Zero is a valid capacity: the pool exists, but it has nothing to hand out and makes each copy on
// demand.
TEST_F(PoolTest, CapacityZeroGivesAnEmptyStockAndEveryTakeMakesACopy) {
    log.ExpectError("PoolManager is not found in scene.");
    PoolManagerExtensions::CreatePool(leaf, 0);
    ASSERT_NE(Pool("Leaf"), nullptr);
    EXPECT_TRUE(Pool("Leaf")->poolObjects.empty());
    Piece* a = PoolManagerExtensions::GetObject<Piece>(leaf);
    Piece* b = PoolManagerExtensions::GetObject<Piece>(leaf);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_TRUE(Pool("Leaf")->poolObjects.empty());
}

// The first capacity wins. Neither the larger 7 nor the 0 given through a component changes the 3
// copies.
TEST_F(PoolTest, ASecondCreatePoolOfTheSameNameChangesNothing) {
    log.ExpectError("PoolManager is not found in scene.");
    PoolManagerExtensions::CreatePool(leaf, 3);
    PoolManagerExtensions::CreatePool(leaf, 7);
    PoolManagerExtensions::CreatePool(leaf->GetComponent<Piece>(), 0);
    EXPECT_EQ(Manager()->pools().size(), 1u);
    EXPECT_EQ(Pool("Leaf")->poolObjects.size(), 3u);
    // Destruction takes effect at the end of a frame, so the children are counted after one has
    // passed.
    Frames(1);
    EXPECT_EQ(Manager()->transform().childCount(), 3);
}

// The name alone is the key. A different template renamed to "Leaf" gets a copy of the first one,
// and its capacity of 5 is ignored because the pool already exists.
TEST_F(PoolTest, TemplatesOfTheSameNameShareOnePool) {
    log.ExpectError("PoolManager is not found in scene.");
    PoolManagerExtensions::CreatePool(leaf, 2);
    SceneObject* namesake = rt->RegisterTemplate("Namesake", [](SceneObject&) {});
    namesake->SetName("Leaf");
    // Noted before the take, which removes the front entry from the list.
    const Ref<SceneObject> oldest = Pool("Leaf")->poolObjects.front();
    EXPECT_EQ(PoolManagerExtensions::GetObject(namesake, 5), oldest.Get());
    EXPECT_EQ(Manager()->pools().size(), 1u);
    EXPECT_EQ(Pool("Leaf")->poolObjects.size(), 1u);
}

// This hand-back does not refill the stock: it holds 9 after the take, still 9 after the return,
// and 8 after the next take.
TEST_F(PoolTest, HandingBackDestroysTheCopyAndTheNextTakeIsAnother) {
    log.ExpectError("PoolManager is not found in scene.");
    Piece* taken = PoolManagerExtensions::GetObject<Piece>(leaf);
    taken->gameObject().SetActive(true);
    // The handle turns empty when the object is destroyed; the raw pointer could not be asked
    // after that.
    Ref<SceneObject> gone(&taken->gameObject());

    PoolManagerExtensions::ReturnToPool(taken);
    EXPECT_TRUE(gone); // a destruction takes effect at the end of the frame
    Frames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(Pool("Leaf")->poolObjects.size(), 9u);

    Piece* next = PoolManagerExtensions::GetObject<Piece>(leaf);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsAlive());
    EXPECT_EQ(Pool("Leaf")->poolObjects.size(), 8u);
}

TEST_F(PoolTest, LookupsByAnUnknownNameSayPoolNotFound) {
    log.ExpectError("Pool not found");
    log.ExpectError("PoolManager is not found in scene.");
    PoolManagerExtensions::CreatePool(leaf, 2);
    SceneObject* outsider = Make("Outsider");
    SceneObject* parent = Make("Parent");
    outsider->transform().SetParent(&parent->transform());
    // Removes the missing-manager error logged by CreatePool, which has served its purpose by now.
    log.Clear();

    struct Row {
        const char* what;
        std::function<void()> call;
    };
    // The names are near misses: "leaf" differs in case and "Leaf " has a trailing space. An
    // unknown name gives null or no effect, with one error, and creates no pool.
    const Row rows[] = {
        {"GetObject by name", [] { EXPECT_EQ(PoolManagerExtensions::GetObject("leaf"), nullptr); }},
        {"GetObject<T> by name", [] { EXPECT_EQ(PoolManagerExtensions::GetObject<Piece>("Nope"), nullptr); }},
        {"ReturnToSpecificPool", [&] { PoolManagerExtensions::ReturnToSpecificPool(outsider, "Leaf "); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row must log its own single error, so the previous row's is removed first.
        log.Clear();
        row.call();
        EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{"Pool not found"});
    }
    // The object handed to an unknown pool stays where it was, as it was.
    EXPECT_TRUE(outsider->activeSelf());
    EXPECT_EQ(outsider->transform().parent(), &parent->transform());
    EXPECT_EQ(Pool("Leaf")->poolObjects.size(), 2u);
    // Names compare exactly: the right name still finds the pool.
    EXPECT_NE(PoolManagerExtensions::GetObject("Leaf"), nullptr);
}

// An object that the pool did not make is accepted too. It is switched off, moved under the
// manager and queued last.
TEST_F(PoolTest, ReturnToSpecificPoolPutsACopyBackOnceAtTheEnd) {
    log.ExpectError("PoolManager is not found in scene.");
    PoolManagerExtensions::CreatePool(leaf, 2);
    SceneObject* stranger = Make("Stranger");
    PoolManagerExtensions::ReturnToSpecificPool(stranger, "Leaf");
    PoolManagerExtensions::ReturnToSpecificPool(stranger, "Leaf"); // already in the stock: ignored
    KeloPool* pool = Pool("Leaf");
    ASSERT_EQ(pool->poolObjects.size(), 3u);
    EXPECT_EQ(pool->poolObjects.back().Get(), stranger);
    EXPECT_FALSE(stranger->activeSelf());
    EXPECT_EQ(stranger->transform().parent(), &Manager()->transform());

    // The two original copies were queued earlier and leave first, so the third take reaches the
    // stranger.
    PoolManagerExtensions::GetObject(leaf);
    PoolManagerExtensions::GetObject(leaf);
    EXPECT_EQ(PoolManagerExtensions::GetObject(leaf), stranger);
}

// The delay is in milliseconds and a frame lasts about 16.7 ms, so 100 ms are up on the sixth
// frame: 1 + 1 + 3 + 1.
TEST_F(PoolTest, DelayedHandBackWaitsOnGameTimeAndIsDroppedWhenTheCopyDies) {
    log.ExpectError("PoolManager is not found in scene.");
    Piece* a = PoolManagerExtensions::GetObject<Piece>(leaf);
    Piece* b = PoolManagerExtensions::GetObject<Piece>(leaf);
    Ref<SceneObject> ra(&a->gameObject()), rb(&b->gameObject());
    // A baseline, since other tasks may be waiting in the runtime; only the differences are
    // checked.
    const size_t before = rt->tasks().pending();

    // Both calls return at once and leave one waiting task each, whether given a component or its
    // object.
    PoolManagerExtensions::ReturnToPool(a, 100);
    PoolManagerExtensions::ReturnToPool(&b->gameObject(), 100);
    EXPECT_EQ(rt->tasks().pending(), before + 2);

    engine::Destroy(&b->gameObject()); // someone else destroys b during the wait
    Frames(1);
    EXPECT_FALSE(rb);
    Frames(1); // the wait bound to b ends at its destruction
    EXPECT_EQ(rt->tasks().pending(), before + 1);

    Frames(3); // 5 frames: 83 ms
    EXPECT_TRUE(ra);
    Frames(1); // 100 ms
    EXPECT_FALSE(ra);
    EXPECT_EQ(rt->tasks().pending(), before);
    // Only the error from the start is there, so dropping the wait for b was silent.
    EXPECT_EQ(log.Lines(LogLevel::Error), std::vector<std::string>{kManagerMissing});
}

TEST_F(PoolTest, TheManagerItsPoolsAndTheirStockSurviveAReload) {
    // The scene brings its own manager, so each load makes another one, and the surviving manager
    // has to remain the only one.
    rt->RegisterScene(1, "Game", [] {
        engine::CreateObject("PoolManager")->AddComponent<PoolManager>();
        engine::CreateObject("Board");
    });
    rt->LoadSceneNow(1);
    // A handle, not a pointer, so that the check after the reload can tell the same living manager
    // from a destroyed one.
    Ref<PoolManager> manager(MonoSingleton<PoolManager>::Instance());
    ASSERT_TRUE(manager);

    // Takes 3 of the 10 and leaves the 7 that must still be there after the reload.
    std::vector<Piece*> taken = TakeAll(3);
    // The taker re-parents its copy into the scene: it dies with the scene.
    SceneObject* board = rt->Find("Board");
    // Leaving the manager also means leaving its protection from the scene change.
    taken[0]->transform().SetParent(&board->transform());
    taken[0]->gameObject().SetActive(true);
    Ref<SceneObject> inScene(&taken[0]->gameObject());
    std::vector<Ref<SceneObject>> stock;
    for (const auto& c : Pool("Leaf")->poolObjects)
        stock.push_back(c);

    rt->LoadScene(1);
    Frames(2); // the load, then the end of the frame in which the new scene's copy destroyed itself

    EXPECT_TRUE(manager);
    EXPECT_EQ(MonoSingleton<PoolManager>::Instance(), manager.Get());
    // Inactive managers are counted too, so a duplicate that was merely switched off would be
    // noticed.
    EXPECT_EQ(rt->FindObjectsOfType<PoolManager>(true).size(), 1u);
    EXPECT_FALSE(inScene);
    ASSERT_EQ(Pool("Leaf")->poolObjects.size(), 7u);
    for (const auto& c : stock)
        EXPECT_TRUE(c);
    // No error is announced in this case, because the scene supplies the manager before the first
    // take.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

namespace {

// Adds a template whose effect does not start by itself and lasts longer than the pool object's
// duration.
struct ParticlePoolTest : PoolTest {
    ParticlePoolTest() {
        burst = rt->RegisterTemplate("Burst", [](SceneObject& root) {
            auto* ps = root.AddComponent<engine::ParticleSystem>();
            // With this off, an effect found playing was started by the pool object.
            ps->playOnAwake = false;
            ps->duration = 5; // outlasts the hand-back, so a stop shows
            ps->startLifetime = 5;
            auto* p = root.AddComponent<ParticlePoolObject>();
            p->particleItem = ps;
            // Asks for a stop at the hand-back, which lets the last case show that switching off
            // early does not cause one.
            p->stopWhenDisabling = true;
        });
    }
    // A taker's part: out of the manager into the scene, then on.
    ParticlePoolObject* TakeAndShow() {
        // Switching the copy on starts both the effect and the countdown to its hand-back, so the
        // frames in the cases count from here.
        auto* p = PoolManagerExtensions::GetObject<ParticlePoolObject>(burst);
        p->transform().SetParent(&Make("Table")->transform());
        p->gameObject().SetActive(true);
        return p;
    }
    SceneObject* burst;
};

} // namespace

// OnValidate is called by hand. Until then the duration is the default 3, even though an effect of
// 1.5 s sits on the same object.
TEST_F(ParticlePoolTest, ValidationTakesTheObjectsOwnEffectAndItsDuration) {
    SceneObject* o = Make("Fx");
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->duration = 1.5f;
    auto* p = o->AddComponent<ParticlePoolObject>();
    EXPECT_EQ(p->duration, 3);
    p->OnValidate();
    EXPECT_EQ(p->particleItem.Get(), ps);
    EXPECT_EQ(p->duration, 1.5f);
}

// The burst template keeps the default duration of 3 s, which is 180 frames. The effect's own 5 s
// do not decide when the copy goes back.
TEST_F(ParticlePoolTest, ATakenEffectPlaysAndIsHandedBackAfterItsDuration) {
    log.ExpectError("PoolManager is not found in scene.");
    ParticlePoolObject* p = TakeAndShow();
    // The stock copies were made active, then switched off: their hand-back was cancelled.
    std::vector<Ref<SceneObject>> stock;
    // Handles to the nine waiting copies, checked again after the hand-back: a countdown left
    // running in one of them would have destroyed it by then.
    for (const auto& c : Pool("Burst")->poolObjects)
        stock.push_back(c);
    ASSERT_EQ(stock.size(), 9u);

    Ref<SceneObject> copy(&p->gameObject());
    Ref<engine::ParticleSystem> effect(p->particleItem);
    ASSERT_TRUE(effect);
    EXPECT_EQ(&effect->gameObject(), &p->gameObject()); // the copy's own effect
    EXPECT_TRUE(effect->isPlaying());

    Frames(179); // 2.98 s
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_TRUE(effect->isPlaying());
    Frames(1); // 3 s: switched off and destroyed
    EXPECT_FALSE(copy);
    for (const auto& c : stock)
        EXPECT_TRUE(c);
}

// Switching the copy off cancels the hand-back, so the copy survives and remains the taker's to
// deal with.
TEST_F(ParticlePoolTest, AnEffectSwitchedOffEarlierIsNeitherStoppedNorHandedBack) {
    log.ExpectError("PoolManager is not found in scene.");
    ParticlePoolObject* p = TakeAndShow();
    Ref<SceneObject> copy(&p->gameObject());
    Ref<engine::ParticleSystem> effect(p->particleItem);
    Frames(10);

    p->gameObject().SetActive(false);
    EXPECT_FALSE(p->IsInvoking("Disable"));
    // About 4.2 s have passed in all: beyond the 3 s at which the hand-back was due, but within
    // the effect's 5 s, so it cannot have ended by itself.
    rt->StepSeconds(4);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(effect->isPlaying()); // not stopped by the hand-back
}
