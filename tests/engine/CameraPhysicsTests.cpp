/*
 * Checks the path of a tap: a screen point becomes a world ray through the main camera, and the
 * ray finds the nearest usable collider. The fixture sets up one screen and one tagged camera with
 * round numbers, so the expected values can be worked out by hand. The tests first cover the
 * camera's mapping and the choice of the main camera, then raycasts through it, then rays cast
 * directly at shapes that are scaled, turned or shifted. Destroyed objects stay hittable until
 * their frame ends, so tests that need them gone run a frame first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A 1000 x 500 screen (aspect 2) and a main camera at z = -10 looking along +z, half height 5:
// the view spans x in [-10, 10] and y in [-5, 5].
class CameraPhysicsTest : public RuntimeTest {
protected:
    // The orthographic size is not set here: the numbers in the tests rest on the camera's default
    // half height of 5. The tag matters because TapRay asks for Camera::main() instead of using
    // cam.
    CameraPhysicsTest() {
        Input::SetScreenSize(1000, 500);
        camObject = Make("Main Camera");
        camObject->transform().SetPosition({0, 0, -10});
        cam = camObject->AddComponent<Camera>();
        cam->SetTaggedMain(true);
    }
    // The collider keeps its default size, one unit along each axis, so a box at depth z shows its
    // front face at z - 0.5.
    BoxCollider* Box(const char* name, Vector3 at, Transform* parent = nullptr) {
        SceneObject* o = Make(name, parent);
        o->transform().SetPosition(at);
        return o->AddComponent<BoxCollider>();
    }
    // Takes the whole route of a tap, main camera lookup included; hit is meant to be read only
    // when this returns true.
    bool TapRay(Vector2 screen, RaycastHit& hit) {
        return Physics::Raycast(Camera::main()->ScreenPointToRay(Vector3(screen)), &hit);
    }
    SceneObject* camObject;
    Camera* cam;
};

} // namespace

TEST_F(CameraPhysicsTest, ScreenAndWorldMapBothWaysForPlainAndTurnedCameras) {
    // The z of a screen point is its distance in front of the camera, so 10 lands on world z = 0
    // and 4 on z = -6.
    ExpectNear(cam->ScreenToWorldPoint({500, 250, 10}), {0, 0, 0});
    ExpectNear(cam->ScreenToWorldPoint({1000, 500, 10}), {10, 5, 0});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 4}), {-10, -5, -6});
    // x: 5 of 10 is half way from the centre to the right edge, 500 + 250 = 750. y: -2.5 of 5 is
    // half way down, 250 - 125 = 125. z: 3 - (-10) = 13.
    ExpectNear(cam->WorldToScreenPoint({5, -2.5f, 3}), {750, 125, 13});
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);

    struct Pose {
        Vector3 position;
        Vector3 euler;
        float size;
    };
    const Pose poses[] = {{{0, 0, -10}, {0, 0, 0}, 5},
                          {{3, -2, -7}, {0, 0, 30}, 6.2f},
                          {{1, 20, 4}, {90, 0, 0}, 3}, // looking straight down
                          {{-4, 5, 9}, {20, 140, -15}, 8}};
    const Vector3 screens[] = {{0, 0, 1}, {1000, 500, 12}, {123, 456, 0.3f}, {999, 1, 50}};
    for (const Pose& p : poses) {
        camObject->transform().SetPosition(p.position);
        camObject->transform().SetEulerAngles(p.euler);
        cam->SetOrthographicSize(p.size);
        for (Vector3 s : screens) {
            SCOPED_TRACE(testing::Message() << "euler " << p.euler.x << "," << p.euler.y << "," << p.euler.z
                                            << " screen " << s.x << "," << s.y);
            // There and back must give the same point under any pose. The tolerance is wider
            // because the values are pixels up to 1000, where float rounding weighs more.
            ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 2e-3f);
            const Ray ray = cam->ScreenPointToRay(s);
            // The view is orthographic, so the rays of all screen points run parallel to the
            // camera's forward axis and differ only in origin.
            ExpectNear(ray.direction, camObject->transform().forward());
            // The ray starts on the near plane, not at the camera, whatever z the screen point
            // carried.
            ExpectNear(cam->WorldToScreenPoint(ray.origin), {s.x, s.y, cam->nearClipPlane()}, 2e-3f);
        }
    }
}

// A minimum aspect keeps the view's width on taller screens (the height grows), and leaves wider
// screens their height; the mapping both ways follows the view actually shown.
TEST_F(CameraPhysicsTest, AMinimumAspectKeepsTheViewsWidthOnTallerScreens) {
    cam->SetMinimumAspect(0.5f);
    struct Case {
        int w, h;
        float halfHeight;
    };
    // Below the minimum aspect the half height becomes 5 x 0.5 / aspect: 250 x 1000 has aspect
    // 0.25 and gives 10, 100 x 1000 has 0.1 and gives 25. At exactly 0.5 it is still 5.
    for (const Case& c : {Case{1000, 500, 5}, Case{500, 1000, 5}, Case{250, 1000, 10}, Case{100, 1000, 25}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Input::SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(cam->viewHalfHeight(), c.halfHeight);
        const float halfWidth = c.halfHeight * cam->aspect();
        EXPECT_GE(halfWidth, 2.5f - 1e-4f) << "never narrower than 2 x 5 x 0.5";
        ExpectNear(cam->ScreenToWorldPoint({static_cast<float>(c.w), static_cast<float>(c.h), 10}),
                   {halfWidth, c.halfHeight, 0});
        // The bottom right corner of the view: pixel y counts up from the bottom, so it maps to y
        // = 0.
        ExpectNear(cam->WorldToScreenPoint({halfWidth, -c.halfHeight, 0}), {static_cast<float>(c.w), 0, 10});
    }
    // The screen is still 100 x 1000 here, so the half height falls from 25 back to 5.
    cam->SetMinimumAspect(0);
    EXPECT_FLOAT_EQ(cam->viewHalfHeight(), 5.0f) << "off: the size is always the half height";
}

TEST_F(CameraPhysicsTest, MainCameraPrefersTheTaggedOneAndSkipsUnusableCameras) {
    // Made before the tagged camera's object, so that the tagged one cannot win below merely by
    // being older.
    SceneObject* early = Make("Early");
    runtime().Destroy(camObject);
    // Destroy only queues the object; the fixture's tagged camera is gone once this frame has
    // ended.
    Frames(1);
    auto* untagged = early->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), untagged) << "without a tagged camera the first usable one";

    SceneObject* other = Make("Other");
    auto* tagged = other->AddComponent<Camera>();
    tagged->SetTaggedMain(true);
    EXPECT_EQ(Camera::main(), tagged);

    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), untagged);
    // Enabled again first, so that the inactive object alone accounts for the next result.
    tagged->SetEnabled(true);
    other->SetActive(false);
    EXPECT_EQ(Camera::main(), untagged);

    runtime().RegisterTemplate("CamTemplate",
                               [](SceneObject& root) { root.AddComponent<Camera>()->SetTaggedMain(true); });
    EXPECT_EQ(Camera::main(), untagged) << "a template's camera never counts";

    early->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraPhysicsTest, RaycastThroughTheCameraHitsTheNearerColliderAndSkipsDisabledAndInactive) {
    // Screen (750, 375) is world (5, 2.5) on every depth plane.
    BoxCollider* near = Box("Near", {5, 2.5f, 0});
    BoxCollider* far = Box("Far", {5, 2.5f, 6});
    SceneObject* farParent = Make("FarParent");
    far->transform().SetParent(&farParent->transform());
    Box("Elsewhere", {-5, 0, -3});

    RaycastHit hit;
    ASSERT_TRUE(TapRay({750, 375}, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_EQ(hit.gameObject(), &near->gameObject());
    // The camera is at z = -10, the ray starts 0.3 ahead on the near plane and the box's face is
    // at -0.5: 10 - 0.3 - 0.5 = 9.2.
    EXPECT_NEAR(hit.distance, 10 - 0.3f - 0.5f, 1e-4f);
    ExpectNear(hit.point, {5, 2.5f, -0.5f});
    ExpectNear(hit.normal, {0, 0, -1});

    near->SetEnabled(false);
    ASSERT_TRUE(TapRay({750, 375}, hit));
    EXPECT_EQ(hit.collider, far);

    farParent->SetActive(false);
    EXPECT_FALSE(TapRay({750, 375}, hit)) << "a collider under an inactive parent is skipped";

    // The component is enabled again so that only its inactive object can cause the miss; the far
    // box is still out under its inactive parent.
    near->SetEnabled(true);
    near->gameObject().SetActive(false);
    EXPECT_FALSE(TapRay({750, 375}, hit));
    EXPECT_FALSE(TapRay({500, 250}, hit)) << "nothing under the screen centre";
}

TEST_F(CameraPhysicsTest, TheNearerColliderWinsWhicheverWasMadeFirst) {
    // Depths along the tap ray at screen (750, 375): the nearest one is hit, not the oldest.
    const std::vector<std::vector<float>> orders = {{6, 0}, {0, 6}, {3, -4, 8}, {8, 3, -4}};
    for (const auto& depths : orders) {
        std::vector<SceneObject*> made;
        const Collider* nearest = nullptr;
        float nearestDepth = 1e9f;
        for (float z : depths) {
            BoxCollider* box = Box("Box", {5, 2.5f, z});
            made.push_back(&box->gameObject());
            // The camera looks along +z, so the smaller z is the nearer one; even -4 lies well
            // beyond the near plane at -9.7.
            if (z < nearestDepth) {
                nearestDepth = z;
                nearest = box;
            }
        }
        RaycastHit hit;
        ASSERT_TRUE(TapRay({750, 375}, hit));
        EXPECT_EQ(hit.collider, nearest) << "nearest at depth " << nearestDepth;
        for (SceneObject* o : made)
            runtime().Destroy(o);
        // Without this frame the boxes of this order would still be hit in the next one.
        Frames(1);
    }
}

TEST_F(CameraPhysicsTest, ShapesFollowTheirObjectsScaleRotationAndCentre) {
    SceneObject* parent = Make("Parent");
    parent->transform().SetLocalScale({2, 2, 2});
    SceneObject* ball = Make("Ball", &parent->transform());
    ball->transform().SetLocalPosition({1, 0, 0}); // world (2, 0, 0)
    auto* sphere = ball->AddComponent<SphereCollider>();
    sphere->SetRadius(0.5f); // world radius 1
    EXPECT_FLOAT_EQ(sphere->worldRadius(), 1.0f);

    // A box turned 45 degrees about z: its corner reaches out to 0.707 along x.
    BoxCollider* diamond = Box("Diamond", {-3, 0, 0});
    diamond->transform().SetEulerAngles({0, 0, 45});
    // A box whose shape sits off its object's origin.
    BoxCollider* shifted = Box("Shifted", {0, -3, 0});
    shifted->SetCenter({0, 1, 0}); // world box around (0, -2, 0)
    shifted->SetSize({0.5f, 0.5f, 0.5f});

    struct Probe {
        Vector3 worldXY;
        const Collider* expected;
    };
    // Pairs of points just inside and just outside each outline. The ball spans x from 1 to 3. The
    // diamond reaches x = -3.707, and (-3.5, 0.45) misses it since 0.5 + 0.45 exceeds 0.707. The
    // shifted box spans y from -2.25 to -1.75, so its object's own origin at y = -3 is a miss.
    const Probe probes[] = {
        {{2.9f, 0}, sphere},    {{3.1f, 0}, nullptr},   {{2, 0.95f}, sphere},      {{2, 1.05f}, nullptr},
        {{-3.65f, 0}, diamond}, {{-3.75f, 0}, nullptr}, {{-3.5f, 0.45f}, nullptr}, {{0, -2}, shifted},
        {{0, -2.3f}, nullptr},  {{0, -3}, nullptr},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.worldXY.x << "," << p.worldXY.y);
        RaycastHit hit;
        const bool any = Physics::Raycast({p.worldXY.x, p.worldXY.y, -10}, {0, 0, 1}, &hit);
        // A miss counts as nullptr here, without reading hit.
        EXPECT_EQ(any ? hit.collider : nullptr, p.expected);
    }

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 0, -10}, {0, 0, 1}, &hit));
    // From z = -10 to the front of the ball at z = -1, its world radius being 1; the limit of 8.5
    // below therefore falls short.
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1});
    EXPECT_FALSE(Physics::Raycast({2, 0, -10}, {0, 0, 1}, &hit, 8.5f)) << "beyond the maximum distance";
    EXPECT_FALSE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, &hit)) << "a ray from inside a shape does not hit it";
    EXPECT_FALSE(Physics::Raycast({2, 0, -10}, {0, 0, 0}, &hit)) << "a ray without direction";

    // The same ray position lies inside the diamond at full scale, so the miss comes from the
    // scale alone.
    diamond->transform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::Raycast({-3, 0, -10}, {0, 0, 1}, &hit)) << "a box shrunk to nothing";
}

TEST_F(CameraPhysicsTest, CollidersOfTemplatesAndDestroyedObjectsAreNotHit) {
    runtime().RegisterTemplate("Piece", [](SceneObject& root) { root.AddComponent<BoxCollider>(); });
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit));

    BoxCollider* box = Box("Box", {0, 0, 0});
    runtime().Destroy(&box->gameObject());
    EXPECT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit)) << "alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, &hit));
}

TEST_F(CameraPhysicsTest, PhonePlatformFlagIsOffOnDesktopAndSettable) {
    EXPECT_FALSE(Application::isMobilePlatform());
    // Application holds no separate flag as far as callers can tell: what is set through it is
    // read back from the current runtime as well.
    Application::SetMobilePlatform(true);
    EXPECT_TRUE(Application::isMobilePlatform());
    EXPECT_TRUE(runtime().mobilePlatform());

    RuntimeOptions options;
    options.mobilePlatform = true;
    Runtime phone(std::move(options));
    EXPECT_TRUE(Application::isMobilePlatform());
}
