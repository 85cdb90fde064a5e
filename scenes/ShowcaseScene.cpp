/*
 * Builds a scene in code that shows shapes and particles behind a canvas of working widgets.
 * RegisterShowcaseScene hands the runtime BuildShowcaseScene as the recipe, which announces the
 * load, then sets up the camera and world, then the canvas. After that the scene runs through its
 * components: small ones defined here turn the box, restart the bursts and draw the frame count,
 * and the button's listener updates the tap label.
 */
#include "ShowcaseScene.h"

#include <fmt/format.h>

#include <cmath>

#include "SceneBuild.h"
#include "SceneContent.h"
#include "engine/core/AssetPath.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Turns its object slowly about the world's up axis.
class ShowcaseSpin : public engine::Component {
    KELO_TYPE(ShowcaseSpin)
public:
    // At 30 a full turn takes 12 seconds of game time.
    float degreesPerSecond = 30;

protected:
    void Update() override {
        // The small turn goes on the left of the current rotation, which makes it a turn about the
        // world's axis and keeps the tilt the object was built with; swapped, it would turn about
        // the object's own tilted axis. Scaling by the frame time keeps the speed the same at any
        // frame rate.
        transform().SetRotation(
            engine::Quaternion::AngleAxis(degreesPerSecond * engine::Time::deltaTime(), Vector3::up()) *
            transform().rotation());
    }
};

// Starts the burst again once its particles are gone.
class ShowcaseBurst : public engine::Component {
    KELO_TYPE(ShowcaseBurst)
protected:
    // Looks for the particle system on its own object each frame and does nothing if there is
    // none.
    void Update() override {
        if (auto* ps = GetComponent<engine::ParticleSystem>(); ps && !ps->IsAlive()) ps->Play();
    }
};

// An immediate-mode label with the frame count, in the top-left corner.
class ShowcaseHud : public engine::Component {
    KELO_TYPE(ShowcaseHud)
protected:
    // An immediate-mode label has no object that stays on screen, so it is issued again each
    // frame.
    void Update() override {
        engine::GUIStyle style;
        style.fontSize = 20;
        style.textColor = {1, 1, 1, 0.8f};
        frameText_ = fmt::format("frame {}", engine::Time::frameCount());
        engine::GUI::Label({12, 10, 240, 30}, frameText_, style);
    }

private:
    // A member and not a local, so the text still exists after Update returns, until the next
    // frame replaces it.
    std::string frameText_;
};

void Burst(const char* name, Vector3 position, Color color) {
    auto* obj = engine::CreateObject(name);
    obj->transform().SetPosition(position);
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->startColor = color;
    ps->burstCount = 28;
    ps->startLifetime = 2.5f;
    ps->startSpeed = 0.7f;
    ps->startSize = 0.12f;
    ps->duration = 2.5f;
    obj->AddComponent<ShowcaseBurst>();
}

// The shapes stand in two rows, at heights of about 2 and 0.2, in columns at x -1.7, 0 and 1.7,
// with the ground below. The flat quad and leaf are turned about z only, so they keep facing the
// camera.
void BuildWorld() {
    auto* camObj = engine::CreateObject("Main Camera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(5);
    // Taller screens than 9:16 keep the width, so the shapes stay on screen as the canvas does.
    cam->SetMinimumAspect(1080.0f / 1920.0f);
    cam->SetBackgroundColor({0.13f, 0.17f, 0.26f, 1});

    Shape("Ground", engine::MeshShape::Box, {4.8f, 0.3f, 2.0f}, {0, -1.0f, 1.5f}, {-20, 0, 0},
          {0.55f, 0.58f, 0.62f, 1});
    Shape("Box", engine::MeshShape::Box, {1.1f, 1.1f, 1.1f}, {-1.7f, 2.0f, 0}, {-25, 35, 0},
          {0.9f, 0.22f, 0.2f, 1})
        ->AddComponent<ShowcaseSpin>();
    Shape("Cylinder", engine::MeshShape::Cylinder, {1.0f, 1.3f, 1.0f}, {0, 2.0f, 0}, {-25, 0, 12},
          {0.15f, 0.7f, 0.72f, 1});
    Shape("Sphere", engine::MeshShape::Sphere, {1.2f, 1.2f, 1.2f}, {1.7f, 2.0f, 0}, {0, 0, 0},
          {0.98f, 0.8f, 0.2f, 1});
    Shape("Quad", engine::MeshShape::Quad, {1.1f, 1.1f, 1}, {-1.7f, 0.2f, 0}, {0, 0, 15},
          {0.62f, 0.4f, 0.9f, 1});
    Shape("Leaf", engine::MeshShape::Leaf, {0.9f, 1.7f, 1}, {0, 0.25f, 0}, {0, 0, -30},
          {0.3f, 0.75f, 0.35f, 1});
    auto* dissolving = Shape("Dissolving Box", engine::MeshShape::Box, {1.0f, 1.0f, 1.0f}, {1.7f, 0.2f, 0},
                             {-25, -35, 0}, {0.95f, 0.55f, 0.15f, 1});
    // Shape gives each object a material of its own, so this value leaves the other shapes whole.
    dissolving->GetComponent<engine::Renderer>()->material()->SetFloat("_DissolveValue", 0.5f);

    // At z -1 the bursts lie between the camera at z -10 and the shapes near z 0.
    Burst("Sparks", {-1.1f, -0.3f, -1}, {1.0f, 0.5f, 0.75f, 1});
    Burst("Stars", {1.1f, -0.3f, -1}, {1.0f, 1.0f, 0.85f, 1});
}

// Positions count from the anchor, with y upwards: elements anchored at the top have negative y,
// those at the bottom positive y. The panel, 640 high and centred at 380, covers 60 to 700 above
// the bottom edge; the faded note at 760 starts at 725 and so clears it.
void BuildCanvas() {
    engine::CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* canvasObj = engine::CreateObject("Canvas");
    canvasObj->AddComponent<engine::Canvas>();
    engine::Transform& canvas = canvasObj->transform();
    const Color ink{0.16f, 0.18f, 0.24f, 1};

    Label(Element("Title", canvas, {0.5f, 1}, {0.5f, 1}, {0, -110}, {900, 110}), "Kelo showcase", 84,
          {1, 1, 1, 1});
    Label(Element("Subtitle", canvas, {0.5f, 1}, {0.5f, 1}, {0, -200}, {960, 60}),
          "box, cylinder, sphere, quad, leaf, dissolve", 38, {0.8f, 0.86f, 0.95f, 1});
    // Centred 90 in from the top and right edges with half a side of 65, which leaves a margin of
    // 25.
    auto* badge = Element("Badge", canvas, {1, 1}, {1, 1}, {-90, -90}, {130, 130});
    badge->AddComponent<engine::Image>()->SetSprite(
        engine::Sprite::Load(engine::AssetPath("sprites/showcase_badge.png")));

    // The widget panel, at the bottom.
    auto* panel = Element("Panel", canvas, {0.5f, 0}, {0.5f, 0}, {0, 380}, {980, 640});
    Box(panel, {0.96f, 0.95f, 0.92f, 1}, 48);
    engine::Transform& p = panel->transform();

    auto* status = Label(Element("Status", p, {0.5f, 1}, {0.5f, 1}, {0, -70}, {900, 70}), "Taps: 0", 44, ink);

    auto* buttonObj = Element("Button", p, {0.5f, 1}, {0.5f, 1}, {0, -190}, {460, 120});
    Box(buttonObj, {0.95f, 0.5f, 0.15f, 1}, 60);
    Caption(buttonObj->transform(), "Tap me", 52, {1, 1, 1, 1});
    auto* button = buttonObj->AddComponent<engine::Button>();
    // The listener runs long after this function has returned, so the count lives in shared
    // storage that the lambda keeps alive. It is raised before it is printed, so the first press
    // shows 1.
    auto taps = std::make_shared<int>(0);
    button->onClick.AddPersistentListener(
        [status, taps] { status->SetText(fmt::format("Taps: {}", ++*taps)); });

    // The pivot on the left edge makes x the left side: the box covers 70 to 160 and its label
    // starts at 190.
    auto* toggleObj = Element("Toggle", p, {0, 0}, {0, 0}, {70, 250}, {90, 90}, {0, 0.5f});
    Box(toggleObj, {0.8f, 0.8f, 0.78f, 1}, 18);
    auto* mark = Element("Checkmark", toggleObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 56});
    auto* markImage = Box(mark, {0.2f, 0.65f, 0.3f, 1}, 10);
    // The mark lies over the middle of the box, so it must let presses through to the toggle.
    markImage->SetRaycastTarget(false);
    auto* toggle = toggleObj->AddComponent<engine::Toggle>();
    toggle->SetGraphic(markImage);
    Label(Element("Label", p, {0, 0}, {0, 0}, {190, 250}, {400, 90}, {0, 0.5f}), "Sound on", 44, ink,
          engine::TextAnchor::MiddleLeft);

    auto* sliderObj = Element("Slider", p, {0.5f, 0}, {0.5f, 0}, {0, 110}, {820, 70});
    auto* slider = sliderObj->AddComponent<engine::Slider>();
    // Anchors at x 0 and 1 stretch the track over the slider's 820, so the 0 in its size means no
    // extra width. The y anchors coincide, which makes 26 the actual height.
    auto* track = Element("Background", sliderObj->transform(), {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 26});
    Box(track, {0.78f, 0.78f, 0.76f, 1}, 13);
    auto* fillArea = Element("Fill Area", sliderObj->transform(), {0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 26});
    // Starts with no width at the left end of its area; the slider is given this rectangle below.
    auto* fill = Element("Fill", fillArea->transform(), {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
    Box(fill, {0.25f, 0.5f, 0.95f, 1}, 13)->SetRaycastTarget(false);
    auto* handleArea = Element("Handle Area", sliderObj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* handle = Element("Handle", handleArea->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {70, 70});
    Box(handle, {0.2f, 0.4f, 0.85f, 1}, 35);
    // The slider takes presses on its own rectangle.
    Box(sliderObj, {0, 0, 0, 0});
    // Both rectangles are handed over before the value, so the slider already knows its parts when
    // 0.65 is set.
    slider->SetFillRect(engine::RectTransform::Of(*fill));
    slider->SetHandleRect(engine::RectTransform::Of(*handle));
    slider->SetValue(0.65f);

    // A note faded by its canvas group.
    auto* faded = Element("Faded Note", canvas, {0.5f, 0}, {0.5f, 0}, {0, 760}, {700, 70});
    // Box and caption keep opaque colours of their own; the fading comes from the group alone.
    faded->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    Box(faded, {0, 0, 0, 1}, 35);
    Caption(faded->transform(), "canvas group at half alpha", 36, {1, 1, 1, 1});

    engine::CreateObject("Hud")->AddComponent<ShowcaseHud>();
}

} // namespace

void BuildShowcaseScene() {
    AnnounceSceneLoad(kShowcaseScene, "Showcase");
    BuildWorld();
    BuildCanvas();
}

// Index and name repeat those in BuildShowcaseScene's announcement. Change them together, or the
// log will name another scene than the one registered.
void RegisterShowcaseScene(engine::Runtime& runtime) {
    runtime.RegisterScene(kShowcaseScene, "Showcase", BuildShowcaseScene);
}

} // namespace scenes
