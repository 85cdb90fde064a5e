#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Static/KHelper.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;

namespace {

// A 1080x1920 window: canvas units are screen pixels, the canvas centre at (540, 960).
class KHelperTest : public RuntimeTest {
protected:
    KHelperTest() {
        Input::SetScreenSize(1080, 1920);
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<Canvas>();
    }
    SceneObject* Element(const char* name, Vector2 pos, Vector2 size) {
        SceneObject* o = Make(name, &canvasObject->transform());
        RectTransform* rt = RectTransform::Of(*o);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    }
    void PointerAt(Vector2 p) {
        Input::FeedPointerMove(p);
        Frames(1);
    }
    SceneObject* canvasObject;
};

} // namespace

TEST_F(KHelperTest, IsOverUIFindsAnyElementThatTakesRaycasts) {
    Make("EventSystem")->AddComponent<EventSystem>();
    // A panel on the left, a button on the right, an invisible blocker at the top and a label that
    // takes no raycasts at the bottom.
    Element("Panel", {-300, 0}, {200, 200})->AddComponent<Image>();
    SceneObject* button = Element("Button", {300, 0}, {200, 100});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    auto* blocker = Element("Blocker", {0, 700}, {1080, 200})->AddComponent<Image>();
    blocker->SetColor({0, 0, 0, 0});
    Element("Label", {0, -700}, {400, 100})->AddComponent<Text>()->SetRaycastTarget(false);

    struct Case {
        const char* name;
        Vector2 pointer;
        bool over;
    };
    const std::vector<Case> cases = {
        {"over the panel", {240, 960}, true},
        {"over the button", {840, 960}, true},
        {"over an invisible element", {540, 1660}, true},
        {"over nothing", {540, 960}, false},
        {"over a label that takes no raycasts", {540, 260}, false},
    };
    for (const Case& c : cases) {
        PointerAt(c.pointer);
        EXPECT_EQ(KHelper::IsOverUI(), c.over) << c.name;
        EXPECT_EQ(KHelper::IsOverUI(EventSystem::current()), c.over) << c.name;
        ASSERT_TRUE(KHelper::lastPointerEventData().has_value());
        EXPECT_EQ(KHelper::lastPointerEventData()->position, c.pointer);
        EXPECT_EQ(KHelper::lastResults().empty(), !c.over) << c.name;
    }
}

TEST_F(KHelperTest, IsOverUIWithoutAnEventSystemAnswersFalseAndSaysSoOnce) {
    Element("Panel", {}, {400, 400})->AddComponent<Image>();
    PointerAt({540, 960});
    EXPECT_FALSE(KHelper::IsOverUI());
    EXPECT_FALSE(KHelper::IsOverUI(nullptr));
    EXPECT_FALSE(KHelper::IsOverUI());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no event system"));

    // Once one exists the test works as usual.
    Make("EventSystem")->AddComponent<EventSystem>();
    EXPECT_TRUE(KHelper::IsOverUI());
}

TEST_F(KHelperTest, CameraIsKeptAndLookedUpAgainOnceDestroyed) {
    EXPECT_EQ(KHelper::Camera(), nullptr);
    SceneObject* first = Make("First");
    auto* firstCam = first->AddComponent<Camera>();
    EXPECT_EQ(KHelper::Camera(), firstCam);

    auto* tagged = Make("Tagged")->AddComponent<Camera>();
    tagged->SetTaggedMain(true);
    EXPECT_EQ(KHelper::Camera(), firstCam) << "a kept camera stays kept";

    runtime().Destroy(first);
    Frames(1);
    EXPECT_EQ(KHelper::Camera(), tagged) << "a destroyed camera is not handed out";
}

TEST_F(KHelperTest, WorldPositionOfCanvasElementIsWhereTheCameraRayMeetsItsPlane) {
    // The element sits at pixel (810, 1440): a quarter of the screen right of and above the centre.
    SceneObject* element = Element("Element", {270, 480}, {100, 100});
    const RectTransform& rt = *element->GetComponent<RectTransform>();
    Frames(1);

    // Without a camera the ray runs along +z through the pixel and meets the element where it is.
    const Vector3 none = KHelper::GetWorldPositionOfCanvasElement(rt);
    EXPECT_NEAR(none.x, 810, 1e-3f);
    EXPECT_NEAR(none.y, 1440, 1e-3f);
    EXPECT_NEAR(none.z, 0, 1e-3f);

    // A camera 10 in front of the canvas plane looking along +z, half-height 5 (half-width 2.8125).
    SceneObject* camObject = Make("Camera");
    camObject->AddComponent<Camera>();
    camObject->transform().SetPosition({0, 0, -10});
    const Vector3 through = KHelper::GetWorldPositionOfCanvasElement(rt);
    EXPECT_NEAR(through.x, 1.40625f, 1e-4f);
    EXPECT_NEAR(through.y, 2.5f, 1e-4f);
    EXPECT_NEAR(through.z, 0, 1e-4f);

    // Looking straight down, parallel to the element's plane: the origin.
    camObject->transform().SetEulerAngles({90, 0, 0});
    EXPECT_EQ(KHelper::GetWorldPositionOfCanvasElement(rt), Vector3::zero());
    // Looking away from the plane: the origin.
    camObject->transform().SetEulerAngles({0, 180, 0});
    EXPECT_EQ(KHelper::GetWorldPositionOfCanvasElement(rt), Vector3::zero());
}
