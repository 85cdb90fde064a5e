/*
 * Checks the state that rendering works from, without drawing: material slots and copies, renderer
 * visibility and pose, particles, clips, animator triggers and cloth. Each test builds its objects
 * in the fixture's runtime and moves time on with Frames, at 60 frames to the second, so the
 * expected ages and positions follow from frame counts. Destroying an object takes effect at the
 * end of a frame, which is why tests step once before they look for the result.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Runtime.h"
#include "engine/render/Animation.h"
#include "engine/render/Cloth.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

class RenderDataTest : public RuntimeTest {
protected:
    // The name goes to the scene object and has no bearing on the material. Passing the same
    // pointer to several calls is how the tests get renderers that share one material.
    Renderer* MakeRenderer(const char* name, MaterialPtr shared) {
        auto* r = Make(name)->AddComponent<Renderer>(MeshShape::Leaf, Vector3{0.4f, 1, 1});
        r->SetSharedMaterial(std::move(shared));
        return r;
    }
};

// Clears and plays an effect when enabled.
struct ClearAndPlay : Component {
    KELO_TYPE(ClearAndPlay)
    ParticleSystem* effect = nullptr;
    // The effect is used without a check, so it has to be assigned before the object is activated.
    void OnEnable() override {
        effect->Clear();
        effect->Play();
    }
};

} // namespace

TEST_F(RenderDataTest, OwnMaterialIsMadeOnFirstUseAndLeavesTheSharedOneAlone) {
    MaterialPtr leaf = Material::Create("Leaf", {0, 1, 0, 1});
    leaf->SetFloat("_DissolveValue", 0.25f);
    Renderer* a = MakeRenderer("A", leaf);
    Renderer* b = MakeRenderer("B", leaf);

    EXPECT_EQ(a->sharedMaterial(), leaf) << "reading the shared material copies nothing";
    EXPECT_FALSE(a->HasOwnInstance(0));

    // This first call to material() makes the copy. The raw pointer does not own it: the renderer
    // does.
    Material* own = a->material().get();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, leaf.get());
    EXPECT_EQ(own->name(), "Leaf (Instance)");
    EXPECT_FLOAT_EQ(own->GetFloat("_DissolveValue"), 0.25f) << "the copy starts from the shared values";
    EXPECT_EQ(a->material().get(), own) << "later reads return the same copy";
    EXPECT_EQ(a->sharedMaterial().get(), own) << "the copy now fills the slot";

    // Both a float and a colour are changed on the copy, to show that neither reaches the shared
    // material or the other renderer's slot.
    own->SetFloat("_DissolveValue", 1);
    own->SetColor(Color{1, 0, 0, 1});
    EXPECT_FLOAT_EQ(leaf->GetFloat("_DissolveValue"), 0.25f);
    EXPECT_EQ(leaf->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(b->sharedMaterial(), leaf);
    EXPECT_NE(b->material().get(), own) << "each renderer gets its own copy";

    // Assigning the slot again drops the copy: handles to it read as empty.
    Ref<Material> handle(own);
    // From here on the raw pointer own must not be used, since its material is gone. The Ref made
    // beforehand is what can still be asked.
    a->SetSharedMaterial(leaf);
    EXPECT_FALSE(handle);
    // The slot holds the shared material again, so asking for the own one makes a new copy.
    EXPECT_NE(a->material().get(), nullptr);
}

TEST_F(RenderDataTest, OwnMaterialDiesWithItsRenderer) {
    Renderer* r = MakeRenderer("Leaf", Material::Create("Cover"));
    // The Ref does not keep the material alive, it just tells whether it still exists.
    Ref<Material> own(r->material().get());
    runtime().Destroy(&r->gameObject());
    EXPECT_TRUE(own) << "alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(own);
}

TEST_F(RenderDataTest, MaterialSlotsKeepTheOthersWhenOneIsSet) {
    MaterialPtr normal = Material::Create("Normal"), secret = Material::Create("Secret"),
                rim = Material::Create("Rim");
    // A renderer made without a material has no slots, and reading from it gives null.
    auto* skin = Make("Skin")->AddComponent<Renderer>();
    EXPECT_EQ(skin->sharedMaterial(), nullptr);
    EXPECT_EQ(skin->material(), nullptr) << "no slot, no copy";

    skin->SetSharedMaterials({normal, rim});
    // Without an index the setter replaces slot 0 and leaves the rest, here rim in slot 1.
    skin->SetSharedMaterial(secret);
    ASSERT_EQ(skin->materialCount(), 2);
    EXPECT_EQ(skin->sharedMaterials()[0], secret);
    EXPECT_EQ(skin->sharedMaterials()[1], rim);

    // Setting a slot past the end grows the list: from two slots to four, with slot 2 left null in
    // between.
    skin->SetSharedMaterial(3, normal);
    ASSERT_EQ(skin->materialCount(), 4);
    EXPECT_EQ(skin->sharedMaterials()[2], nullptr);

    // One call to materials() makes the copies for the filled slots together.
    const auto& own = skin->materials();
    EXPECT_TRUE(skin->HasOwnInstance(0) && skin->HasOwnInstance(1) && skin->HasOwnInstance(3));
    EXPECT_EQ(own[2], nullptr) << "an empty slot stays empty";
    EXPECT_EQ(own[1]->name(), "Rim (Instance)");
    EXPECT_EQ(rim->name(), "Rim");
}

TEST_F(RenderDataTest, MaterialPropertiesReadBackAndDefault) {
    Material m("M");
    EXPECT_FALSE(m.HasFloat("_DissolveValue"));
    // A float that was never set reads as 0 and a colour as opaque white, so HasFloat is needed to
    // tell unset from 0.
    EXPECT_FLOAT_EQ(m.GetFloat("_DissolveValue"), 0);
    EXPECT_EQ(m.GetColor("_RimColor"), (Color{1, 1, 1, 1}));
    m.SetFloat("_DissolveValue", 0.5f);
    // A second write under the same name replaces the first, so floats() still has one entry.
    m.SetFloat("_DissolveValue", 0.75f);
    m.SetColor("_RimColor", Color{0.1f, 0.2f, 0.3f, 1});
    EXPECT_TRUE(m.HasFloat("_DissolveValue"));
    EXPECT_FLOAT_EQ(m.GetFloat("_DissolveValue"), 0.75f);
    EXPECT_EQ(m.floats().size(), 1u);
    EXPECT_EQ(m.GetColor("_RimColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(m.Clone()->GetColor("_RimColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
}

TEST_F(RenderDataTest, RenderersListTheirShapeVisibilityAndWorldPose) {
    SceneObject* parent = Make("Parent");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetLocalScale({2, 2, 2});
    SceneObject* child = Make("Child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    auto* r = child->AddComponent<Renderer>(MeshShape::Cylinder, Vector3{1, 2, 1});
    // Registering the template builds its object with a renderer, so the list below has two
    // entries although the test made one.
    runtime().RegisterTemplate("Pot", [](SceneObject& root) { root.AddComponent<Renderer>(); });

    ASSERT_EQ(Renderer::All().size(), 2u);
    EXPECT_EQ(Renderer::All()[0], r);
    EXPECT_EQ(MeshShapeName(r->shape()), "cylinder");
    EXPECT_TRUE(r->isVisible());
    EXPECT_FALSE(Renderer::All()[1]->isVisible()) << "a template is never drawn";

    const WorldPose pose = r->worldPose();
    // The parent's scale applies to the child's local offset: 1 + 2 x 1 = 3 in x, while y and z
    // come from the parent. The size {1, 2, 1} given to the renderer is not part of the pose's
    // scale.
    EXPECT_EQ(pose.position, (Vector3{3, 2, 3}));
    EXPECT_EQ(pose.scale, (Vector3{2, 2, 2}));

    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
    // Switched on again so that the inactive parent alone accounts for the next check.
    r->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_FALSE(r->isVisible());

    runtime().Destroy(child);
    Frames(1);
    // The one left is the template's renderer.
    EXPECT_EQ(Renderer::All().size(), 1u);
}

TEST_F(RenderDataTest, ParticleBurstPlaysOnActivationFliesOutAndEnds) {
    SceneObject* fx = Make("Effect");
    // The object stays inactive while the fields are set, so the burst that activation starts
    // already uses them.
    fx->SetActive(false);
    fx->transform().SetPosition({1, 1, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 8;
    ps->startLifetime = 0.5f;
    ps->startSpeed = 2;
    ps->duration = 1;
    ps->startColor = {1, 0.5f, 0, 1};
    EXPECT_FALSE(ps->isPlaying());

    fx->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 8);
    Frames(15); // 0.25 s
    std::array<ParticleView, 16> views;
    // At 0.25 s each particle has flown 2 x 0.25 = 0.5 from the start and has half of its 0.5 s
    // lifetime left, hence the alpha of 0.5.
    ASSERT_EQ(ps->GetParticles(views), 8u);
    for (size_t i = 0; i < 8; i++) {
        EXPECT_NEAR(Vector3::Distance(views[i].position, {1, 1, 0}), 0.5f, 1e-3f) << "speed x age";
        EXPECT_NEAR(views[i].color.a, 0.5f, 0.02f) << "fading over the lifetime";
    }
    // A span shorter than the burst is filled to its end and the count returned is what was
    // written.
    EXPECT_EQ(ps->GetParticles(std::span(views).first(3)), 3u);

    // That makes 31 frames, about 0.52 s: the particles are gone, but the system counts as playing
    // until its duration of 1 s is over, which the next 30 frames reach.
    Frames(16); // past the lifetime, inside the duration
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Frames(30);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Frames(3);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive()) << "a stopped burst lives out its time";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    // With playOnAwake off, switching the object off and on again starts nothing.
    ps->playOnAwake = false;
    fx->SetActive(false);
    fx->SetActive(true);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderDataTest, ClearThenPlayRightAfterAnActivationStillShowsTheBurst) {
    // An effect copy that plays on activation, beside a component that clears and plays it when
    // enabled (the pooled effect's clear-on-play): the burst has not come out yet, so it shows.
    SceneObject* fx = Make("Effect");
    fx->SetActive(false);
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 6;
    fx->AddComponent<ClearAndPlay>()->effect = ps;
    fx->SetActive(true);
    // Six means that the burst came out once: neither lost to the clear nor doubled by the second
    // play.
    EXPECT_EQ(ps->particleCount(), 6);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 6);

    // Once the burst is out, a clear empties it and a play of the running system adds nothing.
    ps->Clear();
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(RenderDataTest, AnimationPlaysClipsByNameForTheirLength) {
    auto show = std::make_shared<AnimationClip>("Show", 0.5f);
    auto hide = std::make_shared<AnimationClip>("Hide", 0.25f);
    auto* anim = Make("Panel")->AddComponent<Animation>();
    EXPECT_FALSE(anim->Play()) << "no clip";
    anim->AddClip(hide);
    // SetClip chooses what Play() without a name starts, even though "Hide" was added first.
    anim->SetClip(show);
    EXPECT_TRUE(anim->Play());
    EXPECT_TRUE(anim->IsPlaying("Show"));
    // 29 frames are about 0.48 s, just short of the clip's 0.5 s, and two more pass it.
    Frames(29);
    EXPECT_TRUE(anim->isPlaying());
    Frames(2);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->Play("Hide"));
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_EQ(anim->GetClip("Hide"), hide.get());
    // The failed calls, the one without a clip and the one for "Missing", leave no entry.
    EXPECT_EQ(anim->played(), (std::vector<std::string>{"Show", "Hide"}));
}

TEST_F(RenderDataTest, AnimatorRecordsTriggersAndTakesThemOnlyWhileRunning) {
    auto close = std::make_shared<AnimationClip>("Closed", 0.5f);
    SceneObject* leaf = Make("ClosedLeaf");
    auto* animator = leaf->AddComponent<Animator>();
    animator->AddTransition("Close", close);

    animator->SetTrigger("Close");
    EXPECT_EQ(animator->state(), close);
    EXPECT_EQ(animator->lastTrigger(), "Close");
    Frames(15);
    // 15 frames are 0.25 s, half of the 0.5 s clip.
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-3f);
    animator->SetTrigger("Open"); // no state for it: recorded, state kept
    EXPECT_EQ(animator->state(), close);

    leaf->SetActive(false);
    animator->SetTrigger("Close");
    ASSERT_EQ(animator->triggers().size(), 3u);
    EXPECT_TRUE(animator->triggers()[0].taken);
    EXPECT_FALSE(animator->triggers()[2].taken) << "a hidden animator drops the trigger";
    EXPECT_EQ(animator->triggers()[2].frame, 15);
    // "Open" led to no state but still counts as taken, while the later "Close" was dropped and
    // does not become the last trigger.
    EXPECT_EQ(animator->lastTrigger(), "Open");
    // The count includes the dropped one.
    EXPECT_EQ(animator->TriggerCount("Close"), 2);
}

// A pooled leaf's animator is triggered all run long: it keeps the last triggers only, while the
// counts and the last taken trigger still cover every one.
TEST_F(RenderDataTest, AnimatorKeepsItsLastTriggersInALongRun) {
    SceneObject* leaf = Make("PooledLeaf");
    auto* animator = leaf->AddComponent<Animator>();
    // The added 3 makes n odd, so the loop ends on an even index: "Close" comes last and is
    // triggered once more often than "Open".
    const int n = 10 * static_cast<int>(Animator::kKeptTriggers) + 3;
    for (int i = 0; i < n; i++)
        animator->SetTrigger(i % 2 ? "Open" : "Close");
    leaf->SetActive(false);
    animator->SetTrigger("Shut"); // not taken
    const auto& kept = animator->triggers();
    // The list may grow to twice the kept number before it is cut back, so the size is checked as
    // a range.
    EXPECT_GE(kept.size(), Animator::kKeptTriggers);
    EXPECT_LE(kept.size(), 2 * Animator::kKeptTriggers);
    EXPECT_EQ(kept.back().name, "Shut");
    EXPECT_EQ(kept[kept.size() - 2].name, "Close"); // the last of the n, an even one
    EXPECT_EQ(animator->TriggerCount("Close"), (n + 1) / 2);
    EXPECT_EQ(animator->TriggerCount("Open"), n / 2);
    EXPECT_EQ(animator->lastTrigger(), "Close");
}

TEST_F(RenderDataTest, ClothSimulatesOnlyWhenSwitchedOnAndActive) {
    SceneObject* leaf = Make("Leaf");
    auto* cloth = leaf->AddComponent<Cloth>();
    EXPECT_TRUE(cloth->isSimulating());
    cloth->SetEnabled(false);
    EXPECT_FALSE(cloth->isSimulating());
    cloth->SetEnabled(true);
    leaf->SetActive(false);
    EXPECT_FALSE(cloth->isSimulating());
    // enabled() reports the component's own switch, which the inactive object does not change.
    EXPECT_TRUE(cloth->enabled());
}
