// Leaves (colour, looks, the timed reveals, the cloth switch) and the two motion effects.
#include <gtest/gtest.h>

#include <cmath>

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "BucketBoardFixture.h"
#include "Scripts/GameSystems/LeafSystem/LeafPhysics.h"
#include "Scripts/MiniScripts/Follower.h"
#include "Scripts/MiniScripts/SelfDestroyer.h"

using testing_support::BucketBoardTest;
using testing_support::BucketRecord;
using testing_support::BucketStage;

namespace {

class LeafTest : public BucketBoardTest {
protected:
    void SetUp() override { Build({BucketStage({{BucketRecord({1})}}, 3)}); }
    LeafObject* Leaf(int color) {
        auto* leaf = PoolManagerExtensions::GetObject<LeafObject>(rt->GetTemplate("TestLeaf"));
        leaf->Init(color);
        return leaf;
    }
    static float Dissolve(const engine::Ref<engine::Renderer>& r) {
        return r->material()->GetFloat(LeafObject::kDissolve);
    }
};

} // namespace

TEST_F(LeafTest, ColourComesFromTheStagePaletteOnBothMeshes) {
    for (int c = 1; c <= 3; c++) {
        LeafObject* leaf = Leaf(c);
        const ColorData* entry = &level->colorData[static_cast<size_t>(level->colorIndexes[c - 1])];
        EXPECT_EQ(leaf->meshRenderer->sharedMaterial()->color(), entry->leaf) << c;
        leaf->SetDownLeaf(false);
        EXPECT_EQ(leaf->downCloseObjectMesh->sharedMaterial()->color(), entry->leaf) << c;
        // One shared material per palette entry.
        EXPECT_EQ(leaf->meshRenderer->sharedMaterial(), level->LeafMaterial(c));
    }
    // An id outside the palette changes no look and is logged.
    LeafObject* odd = Leaf(1);
    const auto before = odd->meshRenderer->sharedMaterial();
    log.Clear();
    log.ExpectError("colour id 7 is outside the stage palette");
    odd->Init(7);
    EXPECT_EQ(odd->meshRenderer->sharedMaterial(), before);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(LeafTest, LooksFollowTheirStates) {
    LeafObject* leaf = Leaf(1);
    // A fresh copy is open.
    EXPECT_TRUE(leaf->mainLeaf->activeSelf());
    EXPECT_FALSE(leaf->mainAnimatorObject->activeSelf());
    // Open secret: the cover on, the leaf hidden.
    leaf->SetSecretLeaf();
    EXPECT_TRUE(leaf->secretLeafMaterial->gameObject().activeSelf());
    EXPECT_FALSE(leaf->mainLeaf->activeSelf());

    // Closed secret: the animated leaf with its own cover, both animators told to close.
    LeafObject* closed = Leaf(2);
    closed->SetDownLeaf(true);
    EXPECT_TRUE(closed->isDown && closed->isSecret);
    EXPECT_FALSE(closed->mainLeaf->activeSelf());
    EXPECT_TRUE(closed->mainAnimatorObject->activeSelf());
    EXPECT_TRUE(closed->downSecretLeafMaterial->gameObject().activeSelf());
    EXPECT_EQ(closed->mainAnimator->lastTrigger(), "Close");
    EXPECT_EQ(closed->secretAnimator->triggers().back().name, "Close");
    // Closed plain: no cover.
    LeafObject* plain = Leaf(3);
    plain->SetDownLeaf(false);
    EXPECT_FALSE(plain->downSecretLeafMaterial->gameObject().activeSelf());
}

// A closed leaf opens 0.55 s after the call (33 frames): plainly, or by dissolving its cover in 0.5 s
// and waiting 0.05 s more.
TEST_F(LeafTest, ClosedLeavesOpenAfterFiftyFiveHundredths) {
    LeafObject* plain = Leaf(1);
    plain->SetDownLeaf(false);
    LeafObject* secret = Leaf(2);
    secret->SetDownLeaf(true);
    plain->SetNormalAndAnimate().Forget();
    secret->SetNormalAndAnimate().Forget();
    EXPECT_EQ(plain->mainAnimator->lastTrigger(), "Open");
    EXPECT_EQ(secret->secretAnimator->triggers().back().name, "Open");
    EXPECT_FALSE(secret->isSecret);
    EXPECT_TRUE(secret->secretParticleEffect->activeSelf());
    Frames(15);
    EXPECT_GT(Dissolve(secret->downSecretLeafMaterial), 0.0f);
    EXPECT_LT(Dissolve(secret->downSecretLeafMaterial), 1.0f);
    Frames(17); // 32 frames
    EXPECT_FALSE(plain->mainLeaf->activeSelf());
    EXPECT_FALSE(secret->mainLeaf->activeSelf());
    Frames(1); // 33 frames: 0.55 s
    for (LeafObject* l : {plain, secret}) {
        EXPECT_TRUE(l->mainLeaf->activeSelf());
        EXPECT_FALSE(l->mainAnimatorObject->activeSelf());
        EXPECT_TRUE(l->isDown); // stays set
    }
    EXPECT_FLOAT_EQ(Dissolve(secret->downSecretLeafMaterial), 1.0f);
}

TEST_F(LeafTest, OneLeafsDissolveLeavesTheOthersCover) {
    LeafObject* a = Leaf(1);
    LeafObject* b = Leaf(1);
    a->SetSecretLeaf();
    b->SetSecretLeaf();
    a->SetNormalLeaf().Forget();
    Frames(30);
    EXPECT_FLOAT_EQ(Dissolve(a->secretLeafMaterial), 1.0f);
    EXPECT_FLOAT_EQ(Dissolve(b->secretLeafMaterial), 0.0f);
    // 1 s after the dissolve the cover goes; the leaf shows throughout.
    EXPECT_TRUE(a->mainLeaf->activeSelf());
    Frames(59);
    EXPECT_TRUE(a->secretLeafMaterial->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(a->secretLeafMaterial->gameObject().activeSelf());
}

// A leaf handed back while it reveals ends the reveal without touching anything of it.
TEST_F(LeafTest, ALeafDestroyedMidRevealEndsItQuietly) {
    LeafObject* open = Leaf(1);
    open->SetSecretLeaf();
    auto reveal = open->SetNormalLeaf();
    LeafObject* closed = Leaf(2);
    closed->SetDownLeaf(true);
    auto opening = closed->SetNormalAndAnimate();
    LeafObject* plain = Leaf(3);
    plain->SetDownLeaf(false);
    auto plainOpening = plain->SetNormalAndAnimate();
    Frames(10);
    for (LeafObject* l : {open, closed, plain})
        engine::Destroy(&l->gameObject());
    Frames(60);
    EXPECT_TRUE(reveal.IsCanceled());
    EXPECT_TRUE(opening.IsCanceled());
    EXPECT_TRUE(plainOpening.IsCanceled());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The cloth stays off for the first second, is on while the leaf moves, and goes off 0.3 to 0.7 s
// after it stops.
TEST_F(LeafTest, ClothRunsOnlyWhileTheLeafMoves) {
    LeafObject* still = Leaf(1);
    LeafObject* moving = Leaf(2);
    Frames(1); // both started
    auto cloth = [](LeafObject* l) { return l->clothManager->cloth->enabled(); };
    for (int f = 0; f < 120; f++) {
        moving->transform().Translate({0.01f, 0, 0});
        Frames(1);
        EXPECT_FALSE(cloth(still)) << f;
        if (f < 58) {
            EXPECT_FALSE(cloth(moving)) << f;
        }
        if (f > 62) {
            EXPECT_TRUE(cloth(moving)) << f;
        }
    }
    int offAfter = -1;
    for (int f = 0; f < 60 && offAfter < 0; f++) {
        Frames(1);
        if (!cloth(moving)) offAfter = f;
    }
    EXPECT_GE(offAfter, 17); // 0.3 s
    EXPECT_LE(offAfter, 43); // 0.7 s
    // A reset keeps it off for another second.
    moving->clothManager->ClothReset();
    moving->transform().Translate({1, 0, 0});
    Frames(2);
    EXPECT_FALSE(cloth(moving));
}

TEST_F(LeafTest, LeafPhysicsLeavesItsParentAboveIt) {
    auto* parent = Make("Holder");
    parent->transform().SetPosition({1, 2, 3});
    auto* piece = Make("Piece", &parent->transform());
    auto* physics = piece->AddComponent<LeafPhysics>();
    physics->cloth = piece->AddComponent<engine::Cloth>();
    Frames(1);
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_EQ(physics->_parent.Get(), parent);
    EXPECT_NEAR(piece->transform().position().y, 2 + 1.3f, 1e-5f);
    EXPECT_GE(physics->t, 0.9f - 1.0f / 60);
    EXPECT_LE(physics->t, 1.5f);
    // At rest it switches the cloth off once its countdown has run out (at most 1.5 s).
    Frames(91);
    EXPECT_FALSE(physics->cloth->enabled());
    piece->transform().Translate({0, 0.1f, 0});
    Frames(1);
    EXPECT_TRUE(physics->cloth->enabled());
}

TEST_F(LeafTest, FollowerLeansAwayFromItsMotionAndEasesBack) {
    auto* obj = Make("Follower");
    obj->AddComponent<Follower>();
    Frames(1);
    for (int f = 0; f < 60; f++) {
        obj->transform().Translate({0.1f, 0, 0});
        Frames(1);
    }
    // Moving along +x: the top leans towards -x, held at the 25 degree clamp about the forward axis.
    const engine::Vector3 leaning = obj->transform().eulerAngles();
    EXPECT_NEAR(leaning.z, 25.0f, 1e-3f);
    EXPECT_NEAR(obj->transform().up().x, -std::sin(25 * engine::kDeg2Rad), 1e-4f);
    // A motion of at most 0.00001 a frame counts as none: it eases back upright.
    for (int f = 0; f < 60; f++) {
        obj->transform().Translate({0.000009f, 0, 0});
        Frames(1);
    }
    EXPECT_LT(engine::Quaternion::Angle(obj->transform().rotation(), engine::Quaternion::identity()), 0.01f);
}

TEST_F(LeafTest, SelfDestroyerRemovesItsObjectAfterItsTime) {
    auto* obj = Make("Burst");
    obj->AddComponent<SelfDestroyer>();
    const engine::Ref<engine::SceneObject> ref(obj);
    Frames(59);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    // Every enabling schedules one more; the first to fall due wins.
    auto* again = Make("Again");
    again->SetActive(false); // the time is set before the object is first enabled, as in a scene
    again->AddComponent<SelfDestroyer>()->destroyTime = 0.5f;
    again->SetActive(true);
    const engine::Ref<engine::SceneObject> againRef(again);
    Frames(10);
    again->SetActive(false);
    again->SetActive(true);
    Frames(19);
    EXPECT_TRUE(againRef);
    Frames(1);
    EXPECT_FALSE(againRef);
}
