/*
 * Builds a sample scene entirely in code: a camera, a particle pool demo, a spreadsheet demo and
 * two families of screens, one opened by tag and one faded in and out. RegisterKitSampleScene
 * hands the runtime a builder function, and BuildKitSampleScene then calls the helpers in turn.
 * Order matters there: the tagged screens must exist before the buttons that open them, and the
 * fading cards come last so that they cover the other samples. Buttons are joined to their targets
 * with persistent listeners, while the sheet label polls its demo instead of being told of
 * changes.
 */
#include "KitSampleScene.h"

#include <optional>
#include <string>
#include <vector>

#include "Assets/Kelo Pool/Demo/KeloPoolDemo.h"
#include "Assets/Kelo Pool/Scripts/Objects/ParticlePoolObject.h"
#include "Assets/Kelo Pool/Scripts/PoolManager.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "Assets/SheetConnector/SheetDemo.h"
#include "Assets/UI System/Examples/Scripts/AnyPopup.h"
#include "Assets/UI System/Examples/Scripts/UISystemExampleController.h"
#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "SceneBuild.h"
#include "SceneContent.h"
#include "Scripts/Controllers/UI/CanvasController.h"
#include "Scripts/Controllers/UI/UIController.h"
#include "Scripts/UI/Frame/GoldFrame.h"
#include "Scripts/UI/Frame/HapticFrame.h"
#include "Scripts/UI/Frame/LevelFrame.h"
#include "Scripts/UI/Panel/InGamePanel.h"
#include "Scripts/UI/Panel/PreGamePanel.h"
#include "Scripts/UI/Panel/WinPanel.h"
#include "Scripts/UI/Panels/LosePanel.h"
#include "Scripts/UI/Panels/WinPanel.h"
#include "Scripts/UI/Popup/ExamplePopup.h"
#include "engine/render/Camera.h"
#include "engine/render/Particles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector2;

constexpr Color kCard{0.96f, 0.95f, 0.92f, 1};
// The alpha of 0.85 lets a little of the background through the bands, unlike the opaque card
// colour.
constexpr Color kBand{0.13f, 0.2f, 0.3f, 0.85f};
constexpr Color kInk{0.16f, 0.18f, 0.24f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kCaption{0.8f, 0.86f, 0.95f, 1};
// Faces and accents deep enough for white captions (and, for the orange, to stand on the card).
constexpr Color kOrange{0.7f, 0.28f, 0.02f, 1};
constexpr Color kGreen{0.12f, 0.48f, 0.22f, 1};
constexpr Color kRed{0.75f, 0.2f, 0.25f, 1};
constexpr Color kBlue{0.27f, 0.42f, 0.78f, 1};
// Both the lookup and the registration in RegisterPoolTemplate use this key, so a repeated build
// finds the same template.
constexpr const char* kPoolTemplate = "Sample Spark";

// Shows the sheet demo's column: the values, "(empty)", or that there was no such column.
class SheetDemoLabel : public engine::Component {
    KELO_TYPE(SheetDemoLabel)
public:
    engine::Ref<SheetDemo> demo;
    engine::Ref<engine::Text> label;

protected:
    // Polls the demo and rebuilds the text when the column differs from the copy kept in shown_.
    // If either reference is gone, it does nothing.
    void Update() override {
        const SheetDemo* d = demo.Get();
        engine::Text* t = label.Get();
        // The flag is needed because shown_ starts as nullopt, which equals a missing column. On
        // the comparison alone, a demo without the column would leave the label blank for good.
        if (!d || !t || (shownOnce_ && d->l == shown_)) return;
        shownOnce_ = true;
        shown_ = d->l;
        std::string text = std::string(SheetDemo::kColumn) + ": ";
        // An absent optional means no column, an empty vector a column without values. Otherwise
        // the values are joined with a comma before all but the first, so "a" and "b" end as "a,
        // b" after the column name.
        if (!shown_)
            text += "no such column";
        else if (shown_->empty())
            text += "(empty)";
        else
            for (size_t i = 0; i < shown_->size(); i++)
                text += (i ? ", " : "") + (*shown_)[i];
        t->SetText(std::move(text));
    }

private:
    bool shownOnce_ = false;
    // A copy of the last column shown, not a pointer into the demo, so a later change there can be
    // detected.
    std::optional<std::vector<std::string>> shown_;
};

// Centres a caption on the canvas's bottom edge anchor, so y counts upwards from the bottom.
engine::Text* SectionTitle(engine::Transform& canvas, const char* name, float y, const char* text) {
    return Label(Element(name, canvas, {0.5f, 0}, {0.5f, 0}, {0, y}, {1000, 50}), text, 34, kCaption);
}

void BuildWorld() {
    // The camera stands 1.2 below the origin, so the effects appear 1.2 units above the middle of
    // the view. Its z of -10 keeps it back from the plane they play in.
    auto* camObj = engine::CreateObject("Main Camera");
    // The effects start at the world origin; the camera puts it between the button rows and the
    // pool demo's label.
    camObj->transform().SetPosition({0, -1.2f, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->SetTaggedMain(true);
    cam->SetOrthographicSize(5);
    cam->SetBackgroundColor({0.13f, 0.17f, 0.26f, 1});
}

// The effect template: a spark burst that hands itself back after its time.
ParticlePoolObject* RegisterPoolTemplate() {
    engine::Runtime& rt = engine::Runtime::Current();
    // Looking first keeps a second build of the scene from registering the same name again.
    engine::SceneObject* templ = rt.GetTemplate(kPoolTemplate);
    if (!templ)
        templ = rt.RegisterTemplate(kPoolTemplate, [](engine::SceneObject& root) {
            // Each spark lives 1.6 seconds and starts at speed 1.3, so it travels about 2.1 units
            // if nothing slows it.
            auto* ps = root.AddComponent<engine::ParticleSystem>();
            ps->startColor = {1.0f, 0.78f, 0.25f, 1};
            ps->burstCount = 32;
            ps->startLifetime = 1.6f;
            ps->startSpeed = 1.3f;
            ps->startSize = 0.13f;
            ps->duration = 1.6f;
            auto* pooled = root.AddComponent<ParticlePoolObject>();
            pooled->particleItem = ps;
            // Longer than the sparks' 1.6 seconds, which leaves 0.4 seconds for the last of them
            // to vanish before the object goes back to the pool. Raise this too if the lifetime
            // grows.
            pooled->duration = 2;
        });
    // This is the component on the template itself, which the pool demo receives as its source,
    // not a live effect.
    return templ->GetComponent<ParticlePoolObject>();
}

// The tag-addressed screens under their controller: the in-game panel with the kit's frames at the
// top, the pre-game panel at the bottom, the win panel and the sample popup over everything.
UIController* BuildTaggedScreens(engine::Transform& canvas) {
    auto* screens = Element("Tagged Screens", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    engine::Transform& s = screens->transform();

    // The anchors stretch across the top, so the width is relative: -60 leaves 30 free on each
    // side, and a canvas 1080 wide gives a band of 1020. With the pivot on the upper edge, the
    // band starts 250 below the top and is 190 tall.
    auto* inGame = Element("InGame", s, {0, 1}, {1, 1}, {0, -250}, {-60, 190}, {0.5f, 1});
    Box(inGame, kBand, 36);
    inGame->AddComponent<InGamePanel>()->SetTag("InGame");
    engine::Transform& g = inGame->transform();
    auto* coins = Element("Gold Frame", g, {0, 0.5f}, {0, 0.5f}, {190, 0}, {300, 110});
    Box(coins, {0.2f, 0.27f, 0.38f, 1}, 55);
    Box(Element("Coin", coins->transform(), {0, 0.5f}, {0, 0.5f}, {55, 0}, {70, 70}), {1.0f, 0.8f, 0.22f, 1},
        35);
    auto* gold = coins->AddComponent<Kelo::GoldFrame>();
    gold->SetTag("Gold");
    // The text stretches with its frame but is 80 narrower and shifted by 40, so it spans 80 to
    // 300 of the 300 width and sits beside the coin.
    gold->goldText =
        Label(Element("Gold Text", coins->transform(), {0, 0}, {1, 1}, {40, 0}, {-80, 0}), "0", 50, kWhite);
    auto* levelObj = Element("Level Frame", g, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {320, 110});
    auto* level = levelObj->AddComponent<Kelo::LevelFrame>();
    level->SetTag("Level");
    level->text = Label(Element("Level Text", levelObj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}),
                        "Level 01", 54, kWhite);
    auto* hapticObj = Element("Haptic Frame", g, {1, 0.5f}, {1, 0.5f}, {-110, 0}, {120, 120});
    auto* haptic = hapticObj->AddComponent<HapticFrame>();
    haptic->SetTag("Haptic");
    // Off and On fill the same rectangle, and On is the later sibling, so it would cover Off if
    // both were active.
    auto* off = Element("Off", hapticObj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    haptic->off = Box(off, {0.45f, 0.45f, 0.5f, 1}, 60);
    Caption(off->transform(), "off", 34, kWhite);
    auto* on = Element("On", hapticObj->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    haptic->on = Box(on, kGreen, 60);
    Caption(on->transform(), "vib", 34, kWhite);
    // The pictures only show; the frame takes the presses.
    haptic->off->SetRaycastTarget(false);
    haptic->on->SetRaycastTarget(false);
    // Fully transparent, so nothing is drawn, but it gives the button a surface to be pressed on
    // now that the two pictures ignore raycasts.
    Box(hapticObj, {0, 0, 0, 0});
    hapticObj->AddComponent<engine::Button>()->onClick.AddPersistentListener(haptic, &HapticFrame::OnClick);

    auto* preGame = Element("PreGame", s, {0, 0}, {1, 0}, {0, 60}, {-60, 180}, {0.5f, 0});
    Box(preGame, kBand, 36);
    auto* pre = preGame->AddComponent<PreGamePanel>();
    pre->SetTag("PreGame");
    Label(Element("PreGame Caption", preGame->transform(), {0, 0.5f}, {0, 0.5f}, {240, 0}, {420, 80}),
          "pre-game panel", 40, kCaption);
    // No listener is added here, unlike on the other buttons: the panel gets the button through
    // this field.
    pre->tapToStart = TextButton("Tap To Start", preGame->transform(), {1, 0.5f}, {-260, 0}, {420, 120},
                                 "Tap to start", kOrange, 46);

    // Win and Popup are created after the two bands, and later siblings draw on top.
    auto* winObj = Element("Win", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {820, 560});
    Box(winObj, kCard, 48);
    // The Kelo namespace matters: the plain WinPanel used in BuildShowHideSamples is a different
    // class, from the show/hide framework.
    auto* win = winObj->AddComponent<Kelo::WinPanel>();
    win->SetTag("Win");
    win->deActiveObjectOnCreate = true;
    Label(Element("Win Title", winObj->transform(), {0.5f, 1}, {0.5f, 1}, {0, -110}, {700, 110}),
          "Level complete", 70, kInk);
    Label(Element("Win Note", winObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {760, 60}),
          "the kit's win panel: continue reloads the game", 32, kInk);
    TextButton("Continue", winObj->transform(), {0.5f, 0}, {0, 110}, {460, 120}, "Continue", kGreen, 48)
        ->onClick.AddPersistentListener(win, &Kelo::WinPanel::OnContinueButtonClick);

    auto* popupObj = Element("Popup", s, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {700, 520});
    Box(popupObj, kCard, 48);
    auto* popup = popupObj->AddComponent<ExamplePopup>();
    // The tags must match the strings in BuildTagButtons exactly, since those are what gets passed
    // to Open.
    popup->SetTag("Popup");
    popup->deActiveObjectOnCreate = true;
    Label(Element("Popup Title", popupObj->transform(), {0.5f, 1}, {0.5f, 1}, {0, -90}, {600, 90}),
          "Welcome back", 60, kInk);
    popup->scoreText =
        Label(Element("Score", popupObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {400, 120}), "0",
              96, kOrange);
    TextButton("Close", popupObj->transform(), {0.5f, 0}, {0, 100}, {360, 110}, "Close", kRed, 46)
        ->onClick.AddPersistentListener(popup, &PopupBase::OnButtonClick);

    return screens->AddComponent<UIController>();
}

// A screen of the show/hide framework: a card that fades in and out.
template <class T> T* FadeCard(engine::Transform& canvas, const char* name, const char* title, Color color) {
    // T must be a component with a `transition` field that accepts a KUITransition pointer. The
    // caller adds the buttons, because their listeners differ by type.
    auto* obj = Element(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {760, 480});
    // Switched off at once, so the card is not seen when the scene loads and waits for its first
    // show.
    obj->SetActive(false);
    Box(obj, color, 48);
    Label(Element("Title", obj->transform(), {0.5f, 1}, {0.5f, 1}, {0, -100}, {680, 100}), title, 60, kWhite);
    auto* transition = obj->AddComponent<KUITransition>();
    transition->fadeDuration = 0.3f;
    T* screen = obj->AddComponent<T>();
    screen->transition = transition;
    return screen;
}

void BuildShowHideSamples(engine::Transform& canvas) {
    auto* controller = engine::CreateObject("UI System Example")->AddComponent<UISystemExampleController>();
    // The colour is rebuilt from its parts because the constant is opaque, and the card wants an
    // alpha of 0.97.
    auto* win =
        FadeCard<WinPanel>(canvas, "Game Win Panel", "Win panel", {kGreen.r, kGreen.g, kGreen.b, 0.97f});
    TextButton("Next", win->transform(), {0.5f, 0}, {0, 100}, {380, 110}, "Next level", kOrange)
        ->onClick.AddPersistentListener(win, &WinPanel::Continue);
    auto* lose =
        FadeCard<LosePanel>(canvas, "Game Lose Panel", "Lose panel", {kRed.r, kRed.g, kRed.b, 0.97f});
    TextButton("Again", lose->transform(), {0.5f, 0}, {0, 100}, {380, 110}, "Try again", kOrange)
        ->onClick.AddPersistentListener(lose, &LosePanel::Continue);
    controller->winPanel = win;
    controller->losePanel = lose;

    // The popup is a template: each show makes a copy under the marked canvas, gone after its hide.
    engine::Runtime& rt = engine::Runtime::Current();
    engine::SceneObject* templ = rt.GetTemplate("AnyPopup");
    if (!templ)
        templ = rt.RegisterTemplate("AnyPopup", [](engine::SceneObject& root) {
            // The root does not come from Element as the other widgets do, so its size and
            // position are set by hand.
            auto* rect = engine::RectTransform::Of(root);
            rect->SetSizeDelta({700, 420});
            rect->SetAnchoredPosition({0, 120});
            Box(&root, {0.3f, 0.35f, 0.7f, 0.97f}, 48);
            Label(Element("Title", root.transform(), {0.5f, 1}, {0.5f, 1}, {0, -100}, {600, 100}),
                  "Any popup", 60, kWhite);
            auto* transition = root.AddComponent<KUITransition>();
            transition->fadeDuration = 0.3f;
            auto* popup = root.AddComponent<AnyPopup>();
            popup->transition = transition;
            TextButton("Continue", root.transform(), {0.5f, 0}, {0, 100}, {380, 110}, "Continue", kOrange)
                ->onClick.AddPersistentListener(popup, &AnyPopup::Continue);
        });
    // The controller holds the template's component here, whereas winPanel and losePanel point to
    // objects standing in the scene.
    controller->anyPopup = templ->GetComponent<AnyPopup>();

    SectionTitle(canvas, "Show Hide Caption", 820, "show/hide screens");
    // The index of a caption is the id passed to ButtonClick, so reordering this list would put
    // captions on the wrong actions.
    const char* captions[4] = {"Win", "Lose", "Popup", "+action"};
    for (int id = 0; id < 4; id++) {
        // Gives centres at -375, -125, 125 and 375. Buttons 220 wide then leave gaps of 30 and
        // stay symmetric about the middle.
        const float x = -375 + 250 * static_cast<float>(id);
        const std::string name = std::string("Show ") + captions[id];
        // The listener captures id by value, as the loop variable is gone by the time of a press,
        // and holds the controller in a Ref that is tested before use.
        TextButton(name.c_str(), canvas, {0.5f, 0}, {x, 730}, {220, 110}, captions[id], kBlue)
            ->onClick.AddPersistentListener([controller = engine::Ref(controller), id] {
                if (controller) controller->ButtonClick(id);
            });
    }
    // The panels cover the buttons when they show.
    win->transform().SetAsLastSibling();
    // Lose is moved after win, so it would lie on top if both showed.
    lose->transform().SetAsLastSibling();
}

void BuildTagButtons(engine::Transform& canvas, UIController* screens) {
    SectionTitle(canvas, "Tag Caption", 1010, "tag-addressed screens");
    const char* tags[3] = {"Win", "Popup", "PreGame"};
    for (int i = 0; i < 3; i++) {
        // Gives centres at -340, 0 and 340, with gaps of 40 between buttons 300 wide.
        const float x = -340 + 340 * static_cast<float>(i);
        // A string of its own, which the listener copies, so each button keeps its tag after the
        // loop ends.
        const std::string tag = tags[i];
        const std::string name = "Open " + tag;
        TextButton(name.c_str(), canvas, {0.5f, 0}, {x, 920}, {300, 110}, tags[i], {0.55f, 0.3f, 0.85f, 1})
            ->onClick.AddPersistentListener([screens = engine::Ref(screens), tag] {
                if (screens) screens->Open(tag);
            });
    }
}

void BuildSheetSample(engine::Transform& canvas) {
    // No sheet is configured here: the demo reads an empty connector, logs its lines and shows that
    // the column is missing.
    auto* connector = engine::CreateObject("SheetConnector")->AddComponent<SheetConnectorManager>();
    // An empty settings object rather than a null pointer, so the connector has data to read even
    // though it holds no sheet.
    connector->settingsData = std::make_shared<SheetConnectorData>();
    auto* demo = engine::CreateObject("SheetDemo")->AddComponent<SheetDemo>();

    // Anchored by its lower edge, the band covers 300 to 600 above the canvas bottom. That clears
    // the pre-game band, which ends at 240, and the show/hide buttons, which start at 675.
    auto* band = Element("Sheet Demo", canvas, {0, 0}, {1, 0}, {0, 300}, {-60, 300}, {0.5f, 0});
    Box(band, kBand, 36);
    Label(Element("Sheet Title", band->transform(), {0.5f, 1}, {0.5f, 1}, {0, -50}, {900, 60}),
          "spreadsheet demo", 36, kCaption);
    auto* view = band->AddComponent<SheetDemoLabel>();
    view->demo = demo;
    view->label =
        Label(Element("Sheet Data", band->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -30}, {620, 80}),
              "", 40, kWhite);
    // Load goes straight to the demo. The label is not notified; it picks up the new column in its
    // next Update.
    TextButton("Sheet Load", band->transform(), {1, 0.5f}, {-170, -30}, {260, 110}, "Load", kBlue)
        ->onClick.AddPersistentListener(demo, &SheetDemo::Load);
}

} // namespace

void BuildKitSampleScene() {
    AnnounceSceneLoad(kKitSampleScene, "KitSamples");
    BuildWorld();
    // The buttons need an event system to receive presses.
    engine::CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

    // As in the game scene, so the demo's pool does not have to make its manager.
    engine::CreateObject("PoolManager")->AddComponent<PoolManager>();
    auto* demo = engine::CreateObject("KeloPoolDemo")->AddComponent<KeloPoolDemo>();
    demo->particlePoolObject = RegisterPoolTemplate();

    // The tag-addressed screens on a canvas of their own, over the samples' one. It outlives scene
    // loads: the kit win panel's continue reloads the game scene and opens "PreGame" and "InGame"
    // there again.
    auto* panelsObj = engine::CreateObject("Kit Panels");
    panelsObj->AddComponent<engine::Canvas>()->SetSortingOrder(1);
    panelsObj->AddComponent<CanvasController>();
    // Kept for BuildTagButtons below, whose buttons call Open on this controller across the two
    // canvases.
    UIController* screens = BuildTaggedScreens(panelsObj->transform());

    // The samples' canvas, where the show/hide framework puts the popup's copies.
    auto* canvasObj = engine::CreateObject("Canvas");
    canvasObj->AddComponent<engine::Canvas>();
    canvasObj->AddComponent<KCanvasObject>();
    engine::Transform& canvas = canvasObj->transform();
    Label(Element("Title", canvas, {0.5f, 1}, {0.5f, 1}, {0, -70}, {900, 100}), "Kit samples", 76, kWhite);
    BuildSheetSample(canvas);
    BuildTagButtons(canvas, screens);
    // Must stay after the other two: it moves its cards to the end of the sibling list, and
    // anything added to this canvas later would draw over them.
    BuildShowHideSamples(canvas);
}

// Passes the builder as a function, so nothing is built at this point. The id and name are the
// same pair that BuildKitSampleScene announces.
void RegisterKitSampleScene(engine::Runtime& runtime) {
    runtime.RegisterScene(kKitSampleScene, "KitSamples", BuildKitSampleScene);
}

} // namespace scenes
