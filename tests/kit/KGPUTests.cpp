/*
 * Checks a controller that draws many copies of a mesh in instanced batches instead of one
 * renderer at a time. Each entry of its list joins a mesh and a material with a list of targets
 * and a list of poses taken from them. Targets arrive through the extension calls, through
 * AddMeshTarget, or by a search when the controller wakes. The poses are then drawn anew each
 * frame but are read from the transforms again only on request. The last test compares the batched
 * picture with the one drawn by single renderers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Assets/KGPU Instancing/Scripts/KGPUController.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawer.h"
#include "engine/render/InstancedBatch.h"
#include "engine/render/Renderer.h"
#include "support/RuntimeFixture.h"

using engine::MeshId;
using engine::MeshShape;
using engine::Vector3;
using testing_support::RuntimeTest;

namespace {

class KGPUTest : public RuntimeTest {
protected:
    // The size here equals the one in the box and ball ids below. The mesh id includes the size,
    // so a different one would keep these renderers from matching the entries.
    engine::Renderer* Shape(MeshShape shape, Vector3 position, const engine::MaterialPtr& material,
                            engine::Transform* parent = nullptr) {
        engine::SceneObject* o = Make("copy", parent);
        o->transform().SetPosition(position);
        auto* r = o->AddComponent<engine::Renderer>(shape, Vector3{0.8f, 0.8f, 0.8f});
        r->SetSharedMaterial(material);
        return r;
    }
    // A controller whose fields are set before it wakes, as a scene would set them.
    KGPUController* Controller(bool findOnCreate, std::vector<KGPUData> entries) {
        engine::SceneObject* o = Make("controller");
        o->SetActive(false);
        auto* c = o->AddComponent<KGPUController>();
        c->findOnCreate = findOnCreate;
        c->meshDataList() = std::move(entries);
        // The search for renderers runs as the controller wakes, so the entries must be in place
        // before this line.
        o->SetActive(true);
        return c;
    }
    const engine::MaterialPtr red = engine::Material::Create("red", {1, 0, 0, 1});
    const engine::MaterialPtr green = engine::Material::Create("green", {0, 1, 0, 1});
    const MeshId box{MeshShape::Box, {0.8f, 0.8f, 0.8f}};
    const MeshId ball{MeshShape::Sphere, {0.8f, 0.8f, 0.8f}};
};

TEST_F(KGPUTest, AddingOneMeshTwiceMakesOneEntryWithTheFirstMaterial) {
    log.ExpectError("KGPUController is not found in scene");
    engine::Renderer* a = Shape(MeshShape::Box, {0, 0, 0}, red);
    engine::Renderer* b = Shape(MeshShape::Box, {1, 0, 0}, green);
    // No controller exists yet, so this call logs the expected error and makes one. The second
    // call finds it and adds to the same entry.
    KGPUControllerExtensions::KGpuAdd(*a);
    KGPUControllerExtensions::KGpuAdd(*b);
    KGPUController* c = KGPUController::Instance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gameObject().name(), "KGPU Controller");
    ASSERT_EQ(c->meshDataList().size(), 1u);
    const KGPUData& entry = c->meshDataList()[0];
    // The second renderer is green, but an entry has one material, so its copy in the batch is
    // drawn red.
    EXPECT_EQ(entry.material, red);
    EXPECT_EQ(entry.targetList.size(), 2u);
    EXPECT_TRUE(a->enabled() && b->enabled()) << "added renderers keep drawing themselves";
    Frames(1);
    EXPECT_EQ(engine::Graphics::InstancedDrawCount(), 1);
    ASSERT_EQ(engine::CurrentInstancedDraws().poses.size(), 2u);
    EXPECT_EQ(engine::CurrentInstancedDraws().poses[1].position, (Vector3{1, 0, 0}));
}

TEST_F(KGPUTest, RemovingForAMeshWithoutEntryOnlyMakesTheController) {
    log.ExpectError("KGPUController is not found in scene");
    KGPUControllerExtensions::KGpuRemove(ball, Make("x")->transform());
    ASSERT_NE(KGPUController::Instance(), nullptr);
    EXPECT_TRUE(KGPUController::Instance()->meshDataList().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "KGPUController is not found in scene"));

    // Removing keeps an emptied entry; a transform not held changes nothing.
    engine::Renderer* a = Shape(MeshShape::Box, {0, 0, 0}, red);
    KGPUControllerExtensions::KGpuAdd(*a);
    // This transform was never added, so the entry keeps its single target although the mesh
    // matches.
    KGPUControllerExtensions::KGpuRemove(box, Make("y")->transform());
    EXPECT_EQ(KGPUController::Instance()->meshDataList()[0].targetList.size(), 1u);
    KGPUControllerExtensions::KGpuRemove(box, a->transform());
    ASSERT_EQ(KGPUController::Instance()->meshDataList().size(), 1u);
    EXPECT_TRUE(KGPUController::Instance()->meshDataList()[0].targetList.empty());
    Frames(1);
    // The emptied entry is still in the list, but without targets it must not issue a draw.
    EXPECT_EQ(engine::Graphics::InstancedDrawCount(), 0);
}

TEST_F(KGPUTest, FindOnCreateTakesEveryRendererOfTheMeshInactiveOnesToo) {
    engine::Renderer* r0 = Shape(MeshShape::Box, {0, 0, 0}, green);
    engine::Renderer* r1 = Shape(MeshShape::Box, {1, 0, 0}, red);
    engine::Renderer* r2 = Shape(MeshShape::Box, {2, 0, 0}, red);
    engine::Renderer* other = Shape(MeshShape::Sphere, {3, 0, 0}, red);
    r2->gameObject().SetActive(false);
    // The null material asks the controller to take one from the renderers it finds. The first of
    // them is r0, so the entry becomes green although r1 and r2 are red.
    KGPUController* c = Controller(true, {KGPUData(box, nullptr)});
    for (auto* r : {r0, r1, r2})
        EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(other->enabled());
    EXPECT_EQ(c->meshDataList()[0].material, green) << "the first found renderer's material";
    // The count stays at 1 on every pass, so draws are counted per frame and do not add up. The
    // three poses include that of the inactive r2.
    for (int frame = 0; frame < 3; frame++) {
        Frames(1);
        EXPECT_EQ(engine::Graphics::InstancedDrawCount(), 1);
        EXPECT_EQ(engine::CurrentInstancedDraws().poses.size(), 3u);
    }
}

TEST_F(KGPUTest, ASecondControllerDisablesNothing) {
    Controller(false, {});
    engine::Renderer* r = Shape(MeshShape::Box, {0, 0, 0}, red);
    // The first controller is already the active one and has no entries. If the second disabled
    // the box on waking, the box would vanish from the picture, because the second does not last
    // beyond the next frame.
    KGPUController* second = Controller(true, {KGPUData(box, red)});
    EXPECT_TRUE(r->enabled()) << "nobody would draw it";
    EXPECT_TRUE(second->meshDataList()[0].targetList.empty());
    Frames(1);
    EXPECT_EQ(runtime().FindObjectsOfType<KGPUController>().size(), 1u);
    EXPECT_EQ(engine::Graphics::InstancedDrawCount(), 0);
}

TEST_F(KGPUTest, PosesFollowOnlyOnUpdateAndUseTheLocalScale) {
    log.ExpectError("KGPUController is not found in scene");
    engine::SceneObject* parent = Make("parent");
    // With the parent at 3 and the child at {2, 1, 1}, a world scale would be {6, 3, 3}. The pose
    // is expected to hold the child's own {2, 1, 1}.
    parent->transform().SetLocalScale({3, 3, 3});
    engine::SceneObject* a = Make("a", &parent->transform());
    a->transform().SetLocalScale({2, 1, 1});
    engine::SceneObject* b = Make("b");
    KGPUControllerExtensions::KGpuAdd(box, red, a->transform());
    KGPUControllerExtensions::KGpuAdd(box, red, b->transform());
    KGPUControllerExtensions::KGpuAdd(box, red, b->transform()); // twice: drawn twice
    const KGPUData& entry = KGPUController::Instance()->meshDataList()[0];
    EXPECT_EQ(entry.matrices()[0].scale, (Vector3{2, 1, 1})) << "the parent's scale stays out";
    EXPECT_EQ(entry.matrices().size(), 3u);

    // The move alone changes no pose: after a whole frame the stored position is still the origin.
    // Code that moves a target has to ask for an update.
    b->transform().SetPosition({4, 0, 0});
    Frames(1);
    EXPECT_EQ(entry.matrices()[1].position, Vector3{});
    // Naming a mesh limits the update to the entry of that mesh, and b is held under the box, not
    // the ball.
    KGPUController::UpdateTransform(b->transform(), ball); // another mesh: nothing
    EXPECT_EQ(entry.matrices()[1].position, Vector3{});
    KGPUController::UpdateTransform(b->transform());
    EXPECT_EQ(entry.matrices()[1].position, (Vector3{4, 0, 0}));
    EXPECT_EQ(entry.matrices()[2].position, Vector3{}) << "only the first occurrence";
    // Updating the whole mesh refreshes every pose, which is how the second occurrence of b at
    // index 2 catches up.
    KGPUController::UpdateAllTransforms(box);
    EXPECT_EQ(entry.matrices()[2].position, (Vector3{4, 0, 0}));
}

TEST_F(KGPUTest, DestroyedTargetsAreSkippedAndDropped) {
    log.ExpectError("KGPUController is not found in scene");
    engine::SceneObject* a = Make("a");
    engine::SceneObject* b = Make("b");
    b->transform().SetPosition({1, 0, 0});
    KGPUControllerExtensions::KGpuAdd(box, red, a->transform());
    KGPUControllerExtensions::KGpuAdd(box, red, b->transform());
    runtime().Destroy(a);
    Frames(2);
    // Targets and poses are parallel lists, so both must drop the same index. Here b moves from
    // index 1 to index 0 in each, and its pose still has x = 1.
    const KGPUData& entry = KGPUController::Instance()->meshDataList()[0];
    ASSERT_EQ(entry.targetList.size(), 1u);
    EXPECT_EQ(entry.targetList[0].Get(), b);
    ASSERT_EQ(entry.matrices().size(), 1u);
    EXPECT_EQ(entry.matrices()[0].position, (Vector3{1, 0, 0}));
    EXPECT_EQ(engine::CurrentInstancedDraws().poses.size(), 1u);
}

TEST_F(KGPUTest, ManyCopiesGoInBatchesOfAtMost1023) {
    // This error comes from the direct draw of 1024 copies at the end of the test, not from the
    // controller, which splits its copies first.
    log.ExpectError("DrawMeshInstanced: 1024 copies in one draw");
    std::vector<engine::Transform*> targets;
    for (int i = 0; i < 2100; i++)
        targets.push_back(&Make("copy")->transform());
    // The controller is made up front so that AddMeshTarget has one to work with and no
    // missing-controller error is logged.
    Controller(false, {});
    KGPUController::AddMeshTarget(box, red, targets);
    Frames(1);
    const auto& draws = engine::CurrentInstancedDraws();
    ASSERT_EQ(draws.batches.size(), 3u);
    EXPECT_EQ(draws.batches[0].count, 1023u);
    EXPECT_EQ(draws.batches[1].count, 1023u);
    // 2100 copies split into 1023 + 1023 + 54.
    EXPECT_EQ(draws.batches[2].count, 54u);
    EXPECT_FALSE(engine::Graphics::DrawMeshInstanced(box, red, std::vector<engine::WorldPose>(1024)));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "at most 1023"));
}

// The batch draws exactly the pixels of the renderers it replaced.
TEST_F(KGPUTest, BatchesDrawTheSamePixelsAsTheRenderers) {
    constexpr int kWidth = 180, kHeight = 320;
    engine::Input::SetScreenSize(kWidth, kHeight);
    engine::Drawer drawer(kWidth, kHeight);
    auto* camObj = Make("Main Camera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(5);
    // Overlapping, turned boxes and balls at distinct depths, interleaved in creation order.
    for (int i = 0; i < 24; i++) {
        // Copy 13 is a ball at x = -1.65, y = -1 and z = 0.65. Neighbours are 0.35 apart across
        // and 0.05 in depth, far less than their size of 0.8, so they cut into each other and the
        // picture depends on correct depth testing.
        engine::Renderer* r =
            Shape(i % 2 ? MeshShape::Sphere : MeshShape::Box,
                  {-2.0f + 0.35f * static_cast<float>(i % 12), -3.0f + 2.0f * static_cast<float>(i / 12),
                   0.05f * static_cast<float>(i)},
                  i % 3 ? red : green);
        r->transform().SetEulerAngles({15.0f * static_cast<float>(i % 4), 25.0f * static_cast<float>(i), 0});
    }
    // A material per mesh here: give every copy of a mesh the material its entry will use.
    for (engine::Renderer* r : engine::Renderer::All())
        r->SetSharedMaterial(r->shape() == MeshShape::Box ? red : green);
    // The first picture is taken only after the materials are evened out. An entry draws all its
    // copies with one material, so mixed colours would differ for a reason that has nothing to do
    // with batching.
    Frames(1);
    drawer.Draw();
    // The number is copied now because the next Draw replaces the statistics.
    const int drawnOneByOne = drawer.stats().renderers;
    std::vector<engine::Color> before;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            before.push_back(drawer.ReadPixel(x, y));

    // Waking this controller disables the 24 renderers and takes their poses, so the second
    // picture comes from the batches alone.
    Controller(true, {KGPUData(box, nullptr), KGPUData(ball, nullptr)});
    Frames(1);
    drawer.Draw();
    EXPECT_EQ(engine::Graphics::InstancedDrawCount(), 2);
    // The statistic counts copies rather than batches: two instanced draws give the same number as
    // the single renderers did.
    EXPECT_EQ(drawer.stats().renderers, drawnOneByOne);
    int differing = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            // The first picture was stored row by row, so pixel (10, 2) is at 2 * 180 + 10 = 370.
            const engine::Color a = before[static_cast<size_t>(y * kWidth + x)], b = drawer.ReadPixel(x, y);
            differing += !(a == b);
        }
    EXPECT_EQ(differing, 0);
    int coloured = 0;
    for (const engine::Color& c : before)
        coloured += c.r > 0.1f || c.g > 0.1f;
    // Two blank pictures would also be equal. At least 2881 of the 57600 pixels must therefore be
    // clearly red or green.
    EXPECT_GT(coloured, kWidth * kHeight / 20) << "the picture shows the shapes";
}

} // namespace
