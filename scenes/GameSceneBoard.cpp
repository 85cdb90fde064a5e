#include "GameSceneBoard.h"
#include "SceneBuild.h"

#include <fmt/format.h>

#include <algorithm>

#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerLine.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"
#include "Scripts/Managers/ClickManager.h"
#include "Scripts/MiniScripts/SelfDestroyer.h"
#include "engine/core/Runtime.h"
#include "engine/layout/GridLayout.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector3;

constexpr Color kCrate{0.78f, 0.62f, 0.42f, 1};  // a box whose palette colour is not known
constexpr Color kSecret{0.52f, 0.53f, 0.6f, 1};  // a secret box until it reaches the front
constexpr Color kCouple{0.86f, 0.8f, 0.7f, 1};   // the wide body of a couple
constexpr Color kBar{0.25f, 0.27f, 0.33f, 1};    // the connector's rail
constexpr Color kSlot{0.17f, 0.19f, 0.24f, 1};   // a slot pad: a dark socket, far darker than a secret box
constexpr Color kForSale{0.98f, 0.77f, 0.2f, 1}; // the buyer over the fifth slot
constexpr Color kPriceInk{0.25f, 0.16f, 0.02f, 1};

engine::Renderer* Shape(engine::SceneObject& obj, engine::MeshShape shape, Vector3 size,
                        const engine::MaterialPtr& material) {
    auto* r = obj.AddComponent<engine::Renderer>(shape, size);
    r->SetSharedMaterial(material);
    return r;
}

engine::SceneObject* Child(engine::SceneObject& parent, const char* name, Vector3 localPosition) {
    auto* obj = engine::CreateObject(name, &parent.transform());
    obj->transform().SetLocalPosition(localPosition);
    return obj;
}

// The buyer's price: a text on a canvas of its own drawn under the screens' canvas, so the panels
// and the settings popup cover it. It follows the buyer's screen point and shows while the buyer does.
constexpr const char* kPriceTagsCanvas = "Price Tags";

// Looks the canvas up by name before making one, so later price tags reuse it. An object of that
// name without a Canvas does not count as a match, and a new one is then made.
engine::Transform& PriceTagsCanvas() {
    if (engine::SceneObject* found = engine::Runtime::Current().Find(kPriceTagsCanvas))
        if (found->GetComponent<engine::Canvas>()) return found->transform();
    auto* obj = engine::CreateObject(kPriceTagsCanvas);
    obj->AddComponent<engine::Canvas>()->SetSortingOrder(-1);
    return obj->transform();
}

class PriceLabel : public engine::Component {
    KELO_TYPE(PriceLabel)
public:
    std::string text;

protected:
    void OnEnable() override {
        if (!tag_) {
            engine::SceneObject* obj = Element("Price", PriceTagsCanvas(), {0, 0}, {0, 0}, {0, 0}, {240, 88});
            Label(obj, text, 60, kPriceInk);
            tag_ = obj;
        }
        Place();
    }
    void Update() override { Place(); }
    // The tag hangs under the price canvas, not under this object, so switching this object off
    // would leave the price on screen. It is hidden here and destroyed in OnDestroy.
    void OnDisable() override {
        if (engine::SceneObject* tag = tag_.Get()) tag->SetActive(false);
    }
    void OnDestroy() override {
        if (engine::SceneObject* tag = tag_.Get()) engine::Destroy(tag);
    }

private:
    // Runs on enable and on each update, so the price keeps up with a moving buyer or camera. With
    // no camera or canvas the tag is hidden, and the next call tries again.
    void Place() {
        engine::SceneObject* tag = tag_.Get();
        if (!tag) return;
        const engine::Camera* camera = engine::Camera::main();
        const engine::Canvas* canvas = engine::Canvas::RootOf(tag->transform());
        if (!camera || !canvas) {
            tag->SetActive(false);
            return;
        }
        // World point to screen point to canvas units. The result can serve as the anchored
        // position because the tag's anchors are {0, 0}, the canvas's corner.
        const Vector3 p = camera->WorldToScreenPoint(transform().position());
        if (auto* rect = tag->GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(canvas->ScreenToCanvas({p.x, p.y}));
        tag->SetActive(true);
    }

    engine::Ref<engine::SceneObject> tag_;
};

// A flat shape (quad or leaf, drawn in its local x-y plane) turned to lie face up on the table.
constexpr Vector3 kFaceUp{90, 0, 0};

// An open crate lying on the table: a floor, four low walls in the box's colour, the leaves' ring
// just above the floor. The box's origin is its floor's underside.
void BuildBox(engine::SceneObject& root, const SoundClips& clips, const BoardLayout& layout) {
    root.transform().SetLocalScale({layout.boxScale, layout.boxScale, layout.boxScale});
    auto* box = root.AddComponent<ContainerObject>();
    box->clickSound = clips.boxTap;
    box->getLeafSound = clips.leaf;
    box->completeSound = clips.boxDone;
    box->normalMaterial = engine::Material::Create("Box", kCrate);
    box->secretMaterial = engine::Material::Create("Box Secret", kSecret);
    // The ring turns slowly at first, then swings round.
    box->goOutCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    root.AddComponent<engine::SphereCollider>()->SetRadius(0.85f);

    // First child: the body (the couple set-up hides it and moves the partner's under the left half).
    auto* body = Child(root, "Body", {0, 0.15f, 0});
    // The floor fills the space between the walls, so no floor face lies behind a wall's in the
    // drawer's far-to-near order.
    box->skin = Shape(*body, engine::MeshShape::Box, {1.4f, 0.3f, 0.98f}, box->normalMaterial);
    // The walls in the box's colour, standing on the table round the floor: the near one low, so the
    // leaves inside show.
    struct Wall {
        const char* name;
        Vector3 at, size;
    };
    for (const Wall& w : {Wall{"Lip", {0, 0.1f, -0.57f}, {1.72f, 0.5f, 0.16f}},
                          Wall{"Back", {0, 0.215f, 0.57f}, {1.72f, 0.73f, 0.16f}},
                          Wall{"Post L", {-0.78f, 0.215f, 0}, {0.16f, 0.73f, 0.98f}},
                          Wall{"Post R", {0.78f, 0.215f, 0}, {0.16f, 0.73f, 0.98f}}}) {
        auto* wall = Child(*body, w.name, w.at);
        box->colorParts.emplace_back(Shape(*wall, engine::MeshShape::Box, w.size, box->normalMaterial));
    }

    auto* wide = Child(root, "Couple Body", {1, 0.15f, 0});
    Shape(*wide, engine::MeshShape::Box, {3.4f, 0.3f, 0.98f}, engine::Material::Create("Couple", kCouple));
    wide->SetActive(false);
    box->coupleObject = wide;

    // At the rim's height, clear of the floor in the drawer's far-to-near order.
    auto* leaves = Child(root, "Leaves", {0, 0.6f, 0.04f});
    leaves->transform().SetLocalEulerAngles(kFaceUp);
    leaves->transform().SetLocalScale({1 / layout.boxScale, 1 / layout.boxScale, 1 / layout.boxScale});
    auto* ring = leaves->AddComponent<engine::CircleLayout>();
    ring->SetRadius(0.3f);
    box->circleLayout = ring;
    box->curveAnimator = leaves->AddComponent<engine::CurveAnimator>();
    box->leafParent = leaves;

    auto* spin = Child(root, "Spin", {0, 0.8f, 0});
    auto* sparks = spin->AddComponent<engine::ParticleSystem>();
    sparks->startColor = {1, 1, 0.9f, 1};
    sparks->burstCount = 14;
    sparks->startLifetime = 0.6f;
    sparks->startSpeed = 2.4f;
    sparks->startSize = 0.1f;
    sparks->duration = 0.6f;
    spin->AddComponent<SelfDestroyer>()->destroyTime = 1.2f;
    spin->SetActive(false);
    box->spin = spin;

    auto* effect = Child(root, "Complete Effect", {0, 0.8f, 0});
    effect->AddComponent<SelfDestroyer>()->destroyTime = 2.0f;
    effect->SetActive(false);
    box->completeParticleEffect = effect;
}

// A slot pad a little larger than a box, with a gap between neighbours.
engine::Vector2 PadSize(const BoardLayout& layout) {
    // With the defaults the width is 1.0 * 0.9 = 0.9 and the height the smaller of 0.9 and 0.5 *
    // 1.55 = 0.775, around a box body of 0.85 by 0.65. The cap keeps a pad from growing taller
    // than it is wide.
    return {layout.columnGap * 0.9f, std::min(layout.columnGap * 0.9f, layout.boxScale * 1.55f)};
}

// The connector: a tray on the table with five pads on it, the rail along its near edge.
ConnectorController* BuildConnector(engine::Transform& table, int stageIndex, const BoardLayout& layout) {
    auto* obj = engine::CreateObject("Connector", &table);
    obj->transform().SetLocalPosition({0, 0, layout.connectorZ});
    auto* connector = obj->AddComponent<ConnectorController>();
    connector->StageIndex = stageIndex;
    const engine::Vector2 pad = PadSize(layout);
    auto* rail = Child(*obj, "Rail", {0, -0.06f, -pad.y / 2 - 0.12f});
    Shape(*rail, engine::MeshShape::Box, {layout.columnGap * 5 + 0.2f, 0.24f, 0.22f},
          engine::Material::Create("Connector Rail", kBar));
    const auto padLook = engine::Material::Create("Connector Slot", kSlot);
    for (int i = 0; i < ConnectorController::kSlotCount; i++) {
        const float x = (static_cast<float>(i) - 2) * layout.columnGap;
        auto* slot = Child(*obj, fmt::format("Slot {}", i).c_str(), {x, 0, 0});
        auto* padObj = Child(*slot, "Pad", {0, 0.005f, 0});
        padObj->transform().SetLocalEulerAngles(kFaceUp);
        Shape(*padObj, engine::MeshShape::Quad, {pad.x, pad.y, 1}, padLook);
        connector->slots.emplace_back(slot);
    }
    return connector;
}

// A raised tile over the fifth slot.
ConnectorBuyer* BuildBuyer(ConnectorController& connector, int price, const BoardLayout& layout) {
    const engine::Vector2 pad = PadSize(layout);
    engine::SceneObject* fifth = connector.slots.back().Get();
    auto* obj = Child(connector.gameObject(), "Slot Buyer",
                      fifth->transform().localPosition() + Vector3{0, 0.15f, 0});
    auto* buyer = obj->AddComponent<ConnectorBuyer>();
    buyer->cost = price;
    Shape(*obj, engine::MeshShape::Box, {pad.x * 0.9f, 0.3f, pad.y * 0.9f},
          engine::Material::Create("Slot Buyer", kForSale));
    obj->AddComponent<engine::BoxCollider>()->SetSize({pad.x, 1, pad.y});
    obj->AddComponent<PriceLabel>()->text = std::to_string(price);
    return buyer;
}

ContainerController* BuildBoxLines(engine::Transform& table, int stageIndex, const BoardLayout& layout) {
    auto* obj = engine::CreateObject("Boxes", &table);
    obj->transform().SetLocalPosition({0, 0, layout.boxesZ});
    auto* board = obj->AddComponent<ContainerController>();
    board->StageIndex = stageIndex;
    auto* grid = obj->AddComponent<engine::GridLayout>();
    grid->SetSpacing({layout.columnGap, 0, 0});
    board->grid = grid;
    for (int i = 0; i < 5; i++) {
        auto* lineObj = engine::CreateObject(fmt::format("Box Line {}", i), &obj->transform());
        auto* line = lineObj->AddComponent<ContainerLine>();
        line->POS_OFFSET = layout.lineStep;
        board->lines.emplace_back(line);
    }
    return board;
}

} // namespace

void RegisterBoxTemplate(const std::string& name, const SoundClips& clips, const BoardLayout& layout) {
    // The builder captures clips and layout by value, since it can run after the caller's
    // references are gone.
    engine::Runtime::Current().RegisterTemplate(
        name, [clips, layout](engine::SceneObject& root) { BuildBox(root, clips, layout); });
}

// The pointers in the result own nothing; they are good only as long as the objects under the
// table exist.
StageBoard BuildStageBoard(engine::Transform& table, int stageIndex, int price, const BoardLayout& layout) {
    StageBoard board;
    board.connector = BuildConnector(table, stageIndex, layout);
    board.buyer = BuildBuyer(*board.connector, price, layout);
    board.boxes = BuildBoxLines(table, stageIndex, layout);
    return board;
}

void BuildTapInput() {
    engine::CreateObject("ClickManager")->AddComponent<ClickManager>();
}

} // namespace scenes
