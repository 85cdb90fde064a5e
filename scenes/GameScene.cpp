#include <fmt/format.h>

#include <string>
#include <vector>

#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "GameSceneBoard.h"
#include "GameSceneDev.h"
#include "GameSceneScreens.h"
#include "SceneBuild.h"
#include "SceneContent.h"
#include "Scripts/Cloth/ClothManager.h"
#include "Scripts/GameSystems/BucketSystem/BucketController.h"
#include "Scripts/GameSystems/BucketSystem/BucketLine.h"
#include "Scripts/GameSystems/BucketSystem/BucketObject.h"
#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerController.h"
#include "Scripts/GameSystems/LeafSystem/LeafObject.h"
#include "Scripts/General/SoundManager.h"
#include "Scripts/Level Assets/LevelContent.h"
#include "Scripts/Managers/CameraManager.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/StageManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/MiniScripts/SelfDestroyer.h"
#include "Scripts/UI/Frames/GoldFrame.h"
#include "Scripts/UI/Frames/LevelFrame.h"
#include "_Scripts/Canvas/LevelFrameUi.h"
#include "_Scripts/Tutorial/MaskControl.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/layout/CircleLayout.h"
#include "engine/layout/CurveAnimator.h"
#include "engine/layout/GridLayout.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/Cloth.h"
#include "engine/render/Material.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// ---------------------------------------------------------------- content

// The shipped palette, templates, levels and loop level, read once per runtime.
struct ShippedContent {
    ItemParams items;
    LevelParams levels;
    GameParams game;
    bool tried = false;
};

ShippedContent& Content() {
    // Kept in the runtime's state and handed out by reference, because LevelManager and
    // LevelFrameUi hold plain pointers into it; a local copy would leave them dangling.
    auto& c = engine::RuntimeState<ShippedContent>();
    if (!c.tried) {
        // Set before the load, so content that failed is not read again, and the error is not
        // logged again, on each later build.
        c.tried = true;
        if (!LoadShippedContent(c.items, c.levels, c.game))
            engine::Log::Error("Game scene: the shipped content did not load; the board stays empty");
    }
    return c;
}

// ---------------------------------------------------------------- table geometry (table-local)

// The tables lie in the x-z plane with world y as height; the camera looks down on them at a tilt
// along +z, so a line's rear slots are further up the screen, a height shows as a lift towards the
// top of the screen, and a box's jump rises towards the viewer. Every line stands at height 0.
// Shipped levels have up to three stages, each on its own table; up to 4 bucket and 5 box lines.
constexpr int kStageTables = 3;
constexpr int kBucketLines = 4;
constexpr float kTableSpacing = 30.0f;
// The front buckets' row, behind the connector.
constexpr Vector3 kBucketBoard{0, 0, 2.4f};
constexpr float kBucketColumnGap = 1.45f;
// Rear buckets queue up behind the front one.
constexpr Vector3 kBucketStep{0, 0, 1.4f};
constexpr int kBucketSlots = BucketLine::MAX_OBJECTS;
// The camera's tilt below the horizontal, in degrees, and its distance from the point it looks at.
constexpr float kCameraTilt = 55.0f;
constexpr float kCameraDistance = 30.0f;
// The rig's place on a table: the point in the view's centre, chosen with the view's size so that
// on a 9:16 screen the board's picture fills the part below the heads-up display (its top 14 %).
constexpr Vector3 kRigOnTable{0, 0, 2.2f};
constexpr float kViewSize = 7.8f;
// The view keeps the width it has on a 9:16 screen on taller ones, as the canvas does.
constexpr float kViewAspect = 1080.0f / 1920.0f;
// The fifth slot's price.
constexpr int kSlotPrice = 50;

Vector3 TableOrigin(int stage) {
    // Tables stand in a row along x: stage 0 at 0, stage 1 at 30, stage 2 at 60.
    return {kTableSpacing * static_cast<float>(stage), 0, 0};
}

BoardLayout BoxLayout() {
    BoardLayout layout;
    layout.boxScale = 0.5f;
    layout.connectorZ = 0.0f;
    layout.boxesZ = -1.95f;
    layout.columnGap = 1.0f;
    layout.lineStep = {0, 0, -1.16f};
    return layout;
}

// ---------------------------------------------------------------- looks

constexpr Color kSecretCover{0.56f, 0.57f, 0.63f, 1};
constexpr Color kSecretPot{0.36f, 0.37f, 0.42f, 1};
// Every pot: a light neutral stone that suggests no leaf colour, far from the dark secret pot.
constexpr Color kPlainPot{0.78f, 0.75f, 0.7f, 1};
constexpr Color kTableTop{0.86f, 0.78f, 0.64f, 1};
constexpr Color kPit{0.5f, 0.42f, 0.33f, 1};
constexpr Color kStand{0.47f, 0.36f, 0.28f, 1};
constexpr Color kBackground{0.55f, 0.77f, 0.86f, 1};

engine::SceneObject* Child(engine::Transform& parent, const char* name, Vector3 localPosition) {
    auto* obj = engine::CreateObject(name, &parent);
    // Local to the parent, so the part keeps its place when the parent moves.
    obj->transform().SetLocalPosition(localPosition);
    return obj;
}

engine::Renderer* Mesh(engine::SceneObject& obj, engine::MeshShape shape, Vector3 size,
                       engine::MaterialPtr material) {
    auto* r = obj.AddComponent<engine::Renderer>(shape, size);
    // Set as the shared material, so meshes given the same pointer use one material object and not
    // a copy each.
    r->SetSharedMaterial(std::move(material));
    return r;
}

// Shared by every copy (the cover's dissolve makes its own instance per leaf).
struct LeafLooks {
    engine::MaterialPtr plain = engine::Material::Create("Leaf", {0.3f, 0.75f, 0.35f, 1});
    engine::MaterialPtr cover = engine::Material::Create("Leaf Cover", kSecretCover);
    engine::AnimationClipPtr close = std::make_shared<engine::AnimationClip>("Close", 0.3f);
    engine::AnimationClipPtr open = std::make_shared<engine::AnimationClip>("Open", 0.5f);
};

// A leaf: the open leaf (stem at the holder's centre, tip outwards along its up axis), its secret
// cover, the closed leaf with its own cover, the reveal sparkle and the cloth switch.
void BuildLeaf(engine::SceneObject& root, const LeafLooks& looks) {
    auto* leaf = root.AddComponent<LeafObject>();
    auto* cloth = root.AddComponent<engine::Cloth>();
    // Off from the start; the ClothManager below gets the handle through which it can be switched.
    cloth->SetEnabled(false);
    auto* clothManager = root.AddComponent<ClothManager>();
    clothManager->cloth = cloth;
    leaf->clothManager = clothManager;

    // Raised by half of the leaf's 0.46 length, so the stem end sits at the root's origin and the
    // leaf turns about its stem.
    auto* open = Child(root.transform(), "Open", {0, 0.23f, 0});
    leaf->mainLeaf = open;
    leaf->meshRenderer = Mesh(*open, engine::MeshShape::Leaf, {0.26f, 0.46f, 1}, looks.plain);

    // A little larger than the leaf and 0.02 nearer the camera, so that when shown it hides the
    // leaf with a rim to spare instead of flickering through it.
    auto* cover = Child(root.transform(), "Secret Cover", {0, 0.23f, -0.02f});
    leaf->secretLeafMaterial = Mesh(*cover, engine::MeshShape::Leaf, {0.29f, 0.5f, 1}, looks.cover);
    cover->SetActive(false);

    auto* closed = Child(root.transform(), "Closed", {0, 0, 0});
    auto* mainAnimator = closed->AddComponent<engine::Animator>();
    mainAnimator->AddTransition("Close", looks.close);
    mainAnimator->AddTransition("Open", looks.open);
    leaf->mainAnimator = mainAnimator;
    leaf->mainAnimatorObject = closed;
    // Hung under the animated object, as is the closed cover, so what moves that object moves
    // both.
    auto* closedMesh = Child(closed->transform(), "Closed Leaf", {0, 0.14f, 0});
    leaf->downCloseObjectMesh = Mesh(*closedMesh, engine::MeshShape::Leaf, {0.14f, 0.3f, 1}, looks.plain);
    auto* closedCover = Child(closed->transform(), "Closed Cover", {0, 0.14f, -0.02f});
    leaf->downSecretLeafMaterial =
        Mesh(*closedCover, engine::MeshShape::Leaf, {0.17f, 0.34f, 1}, looks.cover);
    // The cover has an animator of its own, with the same two clips as the closed leaf, so the two
    // forms run for the same times.
    auto* secretAnimator = closedCover->AddComponent<engine::Animator>();
    secretAnimator->AddTransition("Close", looks.close);
    secretAnimator->AddTransition("Open", looks.open);
    leaf->secretAnimator = secretAnimator;
    closedCover->SetActive(false);
    // With this off and both covers off, a newly built leaf starts open and plain.
    closed->SetActive(false);

    auto* sparkle = Child(root.transform(), "Reveal", {0, 0.23f, -0.05f});
    auto* ps = sparkle->AddComponent<engine::ParticleSystem>();
    ps->startColor = {1, 1, 1, 1};
    ps->burstCount = 8;
    ps->startLifetime = 0.5f;
    ps->startSpeed = 1.2f;
    ps->startSize = 0.07f;
    ps->duration = 0.5f;
    sparkle->SetActive(false);
    // One sparkle serves the open and the closed form: both fields point at the same object.
    leaf->secretParticleEffect = sparkle;
    leaf->downSecretParticleEffect = sparkle;
}

// A bucket: a pot standing on the table (its first child, the part that sinks into the pit behind
// the last slot) with six places for leaves on a circle lying on its rim.
void BuildBucket(engine::SceneObject& root) {
    auto* bucket = root.AddComponent<BucketObject>();
    bucket->normalMaterial = engine::Material::Create("Pot", kPlainPot);
    bucket->secretMaterial = engine::Material::Create("Pot Secret", kSecretPot);
    auto* body = Child(root.transform(), "Body", {0, 0, 0});
    auto* pot = Child(body->transform(), "Pot", {0, 0.34f, 0});
    bucket->skin = Mesh(*pot, engine::MeshShape::Cylinder, {0.86f, 0.68f, 0.86f}, bucket->normalMaterial);
    // Face up: the leaves lie flat and point outwards across the table, so one turns to face a box.
    auto* leaves = Child(body->transform(), "Leaves", {0, 0.72f, 0});
    leaves->transform().SetLocalEulerAngles({90, 0, 0});
    auto* circle = leaves->AddComponent<engine::CircleLayout>();
    circle->SetRadius(0.1f);
    circle->SetSpacing(60);
    leaves->AddComponent<engine::CurveAnimator>()->duration = 0.2f;
    bucket->circleLayout = circle;
    bucket->leafParent = leaves;
}

// A box's completion burst in one palette colour; it goes a while after it shows.
void BuildBurst(engine::SceneObject& root, Color color) {
    auto* ps = root.AddComponent<engine::ParticleSystem>();
    ps->startColor = color;
    ps->burstCount = 24;
    ps->startLifetime = 0.8f;
    ps->startSpeed = 2.6f;
    ps->startSize = 0.12f;
    ps->duration = 0.8f;
}

// The board's templates, made once per runtime (pools keep their template across reloads), and
// their pools.
void RegisterBoardTemplates(const ItemParams& items, const SoundClips& clips) {
    engine::Runtime& rt = engine::Runtime::Current();
    if (!rt.GetTemplate(items.leafObjectTemplate)) {
        // The builder keeps a share in this set, so it lives as long as the template does and
        // every leaf built gets the same materials and clips.
        auto looks = std::make_shared<LeafLooks>();
        rt.RegisterTemplate(items.leafObjectTemplate,
                            [looks](engine::SceneObject& root) { BuildLeaf(root, *looks); });
    }
    if (!rt.GetTemplate(items.bucketObjectTemplate))
        rt.RegisterTemplate(items.bucketObjectTemplate, BuildBucket);
    if (!rt.GetTemplate(items.containerObjectTemplate))
        RegisterBoxTemplate(items.containerObjectTemplate, clips, BoxLayout());
    // Colours that name no particle are skipped. Where two colours name the same particle, the
    // first one registers it and its colour stays.
    for (const ColorData& c : items.colorData)
        if (!c.particle.empty() && !rt.GetTemplate(c.particle)) {
            // Copied into the builder, which runs later and so does not depend on a reference into
            // the colour list.
            const Color color = c.leaf;
            rt.RegisterTemplate(c.particle, [color](engine::SceneObject& root) { BuildBurst(root, color); });
        }
    // Done on every build, not only when a template is new. The bursts are not in the list and get
    // no pool here.
    for (const std::string* name :
         {&items.leafObjectTemplate, &items.bucketObjectTemplate, &items.containerObjectTemplate})
        if (engine::SceneObject* templ = rt.GetTemplate(*name)) PoolManagerExtensions::CreatePool(templ, 10);
}

// ---------------------------------------------------------------- tables and rig

BucketController* BuildBucketBoard(engine::Transform& table, int stageIndex) {
    auto* obj = Child(table, "Buckets", kBucketBoard);
    auto* board = obj->AddComponent<BucketController>();
    board->StageIndex = stageIndex;
    auto* grid = obj->AddComponent<engine::GridLayout>();
    // Spacing along x only: the grid sets the columns apart, while the step of each line queues
    // its buckets up and back.
    grid->SetSpacing({kBucketColumnGap, 0, 0});
    board->grid = grid;
    for (int i = 0; i < kBucketLines; i++) {
        auto* lineObj = engine::CreateObject(fmt::format("Bucket Line {}", i), &obj->transform());
        auto* line = lineObj->AddComponent<BucketLine>();
        line->POS_OFFSET = kBucketStep;
        // The order of the list is the order of the columns, so index i is "Bucket Line i".
        board->bucketLines.emplace_back(line);
    }
    return board;
}

// The top under one table's bucket lines, `width` wide: a board under the four front slots and,
// behind it, the pit the last slot's bucket stands sunk in (its floor at that bucket's height), so a
// new bucket rises out of it onto the table as its line moves up. One piece per slot row keeps each
// piece behind the buckets standing on it in the drawer's far-to-near order.
void BuildTableTop(engine::Transform& top, float width) {
    constexpr float kThickness = 0.24f;
    constexpr float kSunkFloor = BucketLine::kSunkHeight;
    const float depth = kBucketStep.z;
    const Vector3 origin = top.position();
    for (int slot = 0; slot + 1 < kBucketSlots; slot++)
        Shape(fmt::format("Row {}", slot).c_str(), engine::MeshShape::Box, {width, kThickness, depth},
              origin + kBucketStep * static_cast<float>(slot) + Vector3{0, -kThickness / 2, 0}, {0, 0, 0},
              kTableTop, &top);
    const Vector3 pit = origin + kBucketStep * static_cast<float>(kBucketSlots - 1);
    Shape("Pit Floor", engine::MeshShape::Box, {width, kThickness, depth},
          pit + Vector3{0, kSunkFloor - kThickness / 2, 0}, {0, 0, 0}, kPit, &top);
    Shape("Pit Back", engine::MeshShape::Box, {width, -kSunkFloor + kThickness, kThickness},
          pit + Vector3{0, (kSunkFloor - kThickness) / 2, depth / 2}, {0, 0, 0}, kTableTop, &top);
}

// The top under each table: the first table shows one of three widths by its line count.
std::vector<engine::Transform*> BuildTables(LevelManager& level) {
    std::vector<engine::Transform*> roots;
    for (int i = 0; i < kStageTables; i++) {
        engine::SceneObject* root = engine::CreateObject(fmt::format("Table {}", i));
        root->transform().SetPosition(TableOrigin(i));
        roots.push_back(&root->transform());
    }
    const float widths[3] = {3.4f, 4.9f, 6.3f};
    for (int k = 0; k < 3; k++) {
        auto* top = engine::CreateObject(fmt::format("Table Top {}", k + 2));
        top->transform().SetPosition(TableOrigin(0) + kBucketBoard);
        BuildTableTop(top->transform(), widths[k]);
        top->SetActive(k == 2);
        level.tables.emplace_back(top);
    }
    for (int i = 1; i < kStageTables; i++) {
        auto* top = engine::CreateObject(fmt::format("Table Top Stage {}", i));
        top->transform().SetPosition(TableOrigin(i) + kBucketBoard);
        BuildTableTop(top->transform(), widths[2]);
    }
    auto* stand = Shape("Stand And Games", engine::MeshShape::Box, {2.4f, 0.5f, 0.8f},
                        TableOrigin(0) + Vector3{0, -0.25f, -9.0f}, {0, 0, 0}, kStand);
    level.standAndGames = stand;
    return roots;
}

// The rig stands on the table's view point; the camera hangs back from it along its tilted view.
void BuildCameraRig() {
    auto* rig = engine::CreateObject("Camera Rig");
    rig->transform().SetPosition(TableOrigin(0) + kRigOnTable);
    auto* manager = rig->AddComponent<CameraManager>();
    for (int i = 0; i < kStageTables; i++) {
        auto* target = engine::CreateObject(fmt::format("Camera Target {}", i));
        target->transform().SetPosition(TableOrigin(i) + kRigOnTable);
        manager->targets.emplace_back(target);
    }
    const engine::Quaternion tilt = engine::Quaternion::Euler(kCameraTilt, 0, 0);
    auto* camObj = Child(rig->transform(), "Main Camera", tilt * Vector3{0, 0, -kCameraDistance});
    camObj->transform().SetLocalRotation(tilt);
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(kViewSize);
    cam->SetMinimumAspect(kViewAspect);
    cam->SetBackgroundColor(kBackground);
}

// ---------------------------------------------------------------- display

void BuildDisplay(LevelParams& levels) {
    engine::CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* canvasObj = engine::CreateObject("Display");
    canvasObj->AddComponent<engine::Canvas>();
    // As the fade-in starts (the frame drawn at the load comes before any start runs): transparent,
    // the masks hidden.
    canvasObj->AddComponent<engine::CanvasGroup>()->SetAlpha(0);
    auto* mask = canvasObj->AddComponent<MaskControl>();
    engine::Transform& canvas = canvasObj->transform();
    const Color panel{0.13f, 0.2f, 0.3f, 0.82f};
    const Color ink{1, 1, 1, 1};
    const Color gold{1.0f, 0.8f, 0.22f, 1};

    // Coins, top left: one label kept by the purse and by the coin frame.
    auto* coins = Element("Coins", canvas, {0, 1}, {0, 1}, {40, -60}, {300, 96}, {0, 1});
    Box(coins, panel, 48);
    auto* coin = Element("Coin", coins->transform(), {0, 0.5f}, {0, 0.5f}, {52, 0}, {64, 64});
    Box(coin, gold, 32);
    auto* coinText =
        Label(Element("Coin Text", coins->transform(), {0, 0}, {1, 1}, {40, 0}, {-90, 0}), "0", 54, ink);
    auto* purse = canvasObj->AddComponent<CoinManager>();
    purse->coinText = coinText;
    canvasObj->AddComponent<GoldFrame>()->_goldText = coinText;

    // Level and stage, top centre.
    auto* levelObj = Element("Level", canvas, {0.5f, 1}, {0.5f, 1}, {90, -60}, {380, 96}, {0.5f, 1});
    Box(levelObj, panel, 48);
    auto* levelText = Label(Element("Level Text", levelObj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}),
                            "Level 1/1", 54, ink);
    canvasObj->AddComponent<LevelFrame>()->levelText = levelText;

    // Leaf progress: the level number, the bar, then one point per stage.
    auto* progress = Element("Progress", canvas, {0.5f, 1}, {0.5f, 1}, {0, -190}, {820, 80}, {0.5f, 1});
    auto* frameUi = canvasObj->AddComponent<LevelFrameUi>();
    frameUi->levelParams = &levels;
    auto* badge = Element("Level Badge", progress->transform(), {0, 0.5f}, {0, 0.5f}, {40, 0}, {80, 80});
    Box(badge, gold, 40);
    frameUi->levelText = Label(Element("Badge Text", badge->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "1",
                               42, {0.25f, 0.16f, 0.02f, 1});
    auto* sliderObj =
        Element("Leaf Bar", progress->transform(), {0, 0.5f}, {0, 0.5f}, {100, 0}, {470, 34}, {0, 0.5f});
    Box(sliderObj, panel, 17);
    auto* fillArea = Element("Fill Area", sliderObj->transform(), {0, 0}, {1, 1}, {0, 0}, {-8, -8});
    auto* fill = Element("Fill", fillArea->transform(), {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
    Box(fill, {0.36f, 0.8f, 0.4f, 1}, 13)->SetRaycastTarget(false);
    auto* slider = sliderObj->AddComponent<engine::Slider>();
    slider->SetInteractable(false);
    slider->SetFillRect(engine::RectTransform::Of(*fill));
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    slider->SetValue(0);
    frameUi->slider = slider;
    for (int i = 0; i < kStageTables; i++) {
        const float x = 620 + 80 * static_cast<float>(i);
        auto* point = Element(fmt::format("Stage Point {}", i).c_str(), progress->transform(), {0, 0.5f},
                              {0, 0.5f}, {x, 0}, {46, 46});
        Box(point, panel, 23);
        auto* reached = Element("Reached", point->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 30});
        Box(reached, gold, 15);
        reached->SetActive(false);
        frameUi->stagePoints.emplace_back(point);
        frameUi->activeStagePoints.emplace_back(reached);
        if (i + 1 < kStageTables) {
            auto* bar = Element(fmt::format("Stage Link {}", i).c_str(), progress->transform(), {0, 0.5f},
                                {0, 0.5f}, {x + 40, 0}, {34, 8});
            Box(bar, gold, 4);
            bar->SetActive(false);
            frameUi->yellowBars.emplace_back(bar);
        }
    }

    // The tutorial's overlay masks, hidden until a tutorial asks for them.
    auto* driver = Element("Driver Mask", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Box(driver, {0, 0, 0, 0.55f});
    driver->SetActive(false);
    mask->driverMask = driver;
    for (int i = 0; i < 2; i++) {
        auto* screw =
            Element(fmt::format("Screw Mask {}", i).c_str(), canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Box(screw, {0, 0, 0, 0.55f});
        screw->SetActive(false);
        mask->screwMasks.emplace_back(screw);
    }
}

} // namespace

void BuildGameScene() {
    AnnounceSceneLoad(kGameScene, "Game");
    const SoundClips clips = SoundClips::Load();

    // Top-level, so the first one outlives reloads (and keeps the music going); the copy each
    // reload brings destroys itself.
    auto* sound = engine::CreateObject("SoundManager")->AddComponent<SoundManager>();
    sound->buttonClick = clips.buttonClick;
    sound->musicClip = clips.music;

    // Outlives reloads with its pools.
    engine::CreateObject("PoolManager")->AddComponent<PoolManager>();

    // A reference and not a copy: the pointers handed to the level below must lead to the
    // runtime's content.
    ShippedContent& content = Content();
    // Needs the PoolManager made just above, since it also asks for the pools.
    RegisterBoardTemplates(content.items, clips);

    auto* level = engine::CreateObject("LevelManager")->AddComponent<LevelManager>();
    level->levelParams = &content.levels;
    level->gameParams = &content.game;
    level->itemParams = &content.items;
    level->win = clips.win;
    level->lose = clips.lose;
    level->stage = clips.stage;

    engine::CreateObject("TaskManager")->AddComponent<TaskManager>();
    BuildTapInput();
    // Follows the LevelManager, because it adds the table tops and the stand to it.
    const std::vector<engine::Transform*> tables = BuildTables(*level);

    auto* stages = engine::CreateObject("StageManager")->AddComponent<StageManager>();
    for (int i = 0; i < kStageTables; i++) {
        engine::Transform& table = *tables[static_cast<size_t>(i)];
        StageData data;
        // Both boards get the same stage index and the same table as parent, so the rear and the
        // front of a stage stay together.
        data.bucketController = BuildBucketBoard(table, i);
        const StageBoard boxes = BuildStageBoard(table, i, kSlotPrice, BoxLayout());
        data.connectorController = boxes.connector;
        data.containerController = boxes.boxes;
        // Pushed in stage order, so stageDatas[i] is stage i; code that indexes the list by the
        // current stage depends on it.
        stages->stageDatas.push_back(data);
    }

    BuildCameraRig();
    BuildDisplay(content.levels);
    // Found by the name given in BuildDisplay. The two must match, or the screens are left out
    // without a message.
    if (engine::SceneObject* display = engine::Runtime::Current().Find("Display"))
        BuildGameScreens(display->transform());
    BuildDeveloperTools(content.levels);
}

} // namespace scenes
