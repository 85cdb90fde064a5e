#include "GameSceneScreens.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Assets/Tutorial Finger/Scripts/TutorialFinger.h"
#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "Assets/UI System/Scripts/Core/KUITransition.h"
#include "SceneBuild.h"
#include "Scripts/Tutorial/TutorialManager.h"
#include "Scripts/UI/KUIInitialization.h"
#include "Scripts/UI/Panels/LosePanel.h"
#include "Scripts/UI/Panels/WinPanel.h"
#include "Scripts/UI/Settings/SettingsButton.h"
#include "Scripts/UI/Settings/SettingsPopup.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

const char* const kSettingsTemplate = "Settings Popup";

// The screens' palette. White captions sit on the deep fills and dark ink on the light card, each
// at 4.5:1 or more, so small text stays legible.
constexpr Color kDim{0.04f, 0.06f, 0.12f, 0.62f};
constexpr Color kCard{0.98f, 0.96f, 0.91f, 1};
constexpr Color kCardEdge{0.86f, 0.8f, 0.7f, 1};
constexpr Color kInk{0.24f, 0.2f, 0.17f, 1};
constexpr Color kSoftInk{0.45f, 0.4f, 0.35f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGold{1.0f, 0.8f, 0.22f, 1};
constexpr Color kGoldEdge{0.86f, 0.58f, 0.1f, 1};
constexpr Color kGreen{0.12f, 0.5f, 0.2f, 1};
constexpr Color kGreenEdge{0.07f, 0.34f, 0.12f, 1};
// A control that cannot be used: a flat slate, clearly off beside the green.
constexpr Color kGray{0.4f, 0.41f, 0.45f, 1};
constexpr Color kGrayEdge{0.28f, 0.29f, 0.32f, 1};
constexpr Color kBlue{0.12f, 0.4f, 0.78f, 1};
constexpr Color kBlueEdge{0.07f, 0.26f, 0.56f, 1};
constexpr Color kWinRibbon{0.76f, 0.32f, 0.04f, 1};
constexpr Color kLoseRibbon{0.78f, 0.2f, 0.2f, 1};
// The reward's pill on the light card.
constexpr Color kRewardPill{0.24f, 0.2f, 0.17f, 0.9f};
constexpr Color kHudPanel{0.13f, 0.2f, 0.3f, 0.82f};

// Screens fade in and out on the transition's ease (the tween library's default, OutQuad).
constexpr float kPanelFade = 0.35f;
constexpr float kPopupFade = 0.25f;

std::shared_ptr<engine::Sprite> SpriteAsset(const char* file) {
    return engine::Sprite::Load(engine::AssetPath(std::string("sprites/") + file));
}

// Anchors on opposite corners with no offset and no size delta: the rect fills its parent and
// follows its size.
engine::SceneObject* Stretch(const char* name, engine::Transform& parent) {
    return Element(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
}

// A picture that takes no presses.
engine::Image* Picture(engine::SceneObject* obj, const char* file, Color tint = kWhite) {
    auto* image = obj->AddComponent<engine::Image>();
    image->SetSprite(SpriteAsset(file));
    image->SetColor(tint);
    image->SetRaycastTarget(false);
    return image;
}

// A chunky rounded button: a darker edge under a lighter face, and its caption.
engine::SceneObject* ChunkyButton(const char* name, engine::Transform& parent, Vector2 anchor,
                                  Vector2 position, Vector2 size, Color face, Color edge,
                                  const std::string& caption, int fontSize) {
    // Makes only the look and the press area; a caller that wants a working button adds the
    // engine::Button itself. The inner boxes let presses through, so the transparent root box
    // receives them.
    auto* root = Element(name, parent, anchor, anchor, position, size);
    const float radius = size.y * 0.5f;
    Box(root, {0, 0, 0, 0}); // takes the presses over the whole shape
    Box(Element("Edge", root->transform(), {0, 0}, {1, 1}, {0, -8}, {0, 0}), edge, radius)
        ->SetRaycastTarget(false);
    // For a height of 160 the face is 152 high and raised by 4, so it runs from -72 to 80, flush
    // with the root's top. The edge is full size but lowered by 8, from -88 to 72, and shows as a
    // strip of 16 below the face.
    Box(Element("Face", root->transform(), {0, 0}, {1, 1}, {0, 4}, {0, -8}), face, radius)
        ->SetRaycastTarget(false);
    Box(Element("Shine", root->transform(), {0, 1}, {1, 1}, {0, -22}, {-radius * 1.1f, 14}), {1, 1, 1, 0.28f},
        7)
        ->SetRaycastTarget(false);
    if (!caption.empty())
        Label(Element("Caption", root->transform(), {0, 0}, {1, 1}, {0, 4}, {0, 0}), caption, fontSize,
              kWhite);
    return root;
}

// A screen's backdrop and centred card with a coloured ribbon holding the title.
engine::Transform& Card(engine::Transform& screen, Vector2 size, Color ribbon, const std::string& title) {
    auto* dim = Stretch("Backdrop", screen);
    Box(dim, kDim); // also keeps taps off the board
    auto* edge =
        Element("Card Edge", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40 - 10}, size + Vector2{0, 10});
    Box(edge, kCardEdge, 60)->SetRaycastTarget(false);
    auto* card = Element("Card", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, size);
    Box(card, kCard, 60);
    // The ribbon's darker edge is drawn before (under) the ribbon, showing below it.
    Box(Element("Ribbon Edge", card->transform(), {0.5f, 1}, {0.5f, 1}, {0, -10}, {size.x - 120, 150}),
        {ribbon.r * 0.72f, ribbon.g * 0.72f, ribbon.b * 0.72f, 1}, 44)
        ->SetRaycastTarget(false);
    auto* band = Element("Ribbon", card->transform(), {0.5f, 1}, {0.5f, 1}, {0, 0}, {size.x - 120, 150});
    Box(band, ribbon, 44)->SetRaycastTarget(false);
    Label(Element("Title", band->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), title, 72, kWhite);
    return card->transform();
}

// A screen of the show/hide framework on `obj`, fading.
// Its fade's group is part of the screen from the start, so that a first show adds nothing in play.
template <class Screen> Screen* AddScreen(engine::SceneObject& obj, float fade) {
    obj.AddComponent<engine::CanvasGroup>();
    auto* transition = obj.AddComponent<KUITransition>();
    transition->fadeDuration = fade;
    auto* screen = obj.AddComponent<Screen>();
    screen->transition = transition;
    return screen;
}

// A coin with its amount, as a pill.
// On a button the pill darkens the face; on the light card it is dark itself.
void CoinPill(engine::Transform& parent, Vector2 anchor, Vector2 position, const std::string& amount,
              int fontSize, Vector2 size, Color pillColor = {0, 0, 0, 0.22f}) {
    auto* pill = Element("Price", parent, anchor, anchor, position, size);
    Box(pill, pillColor, size.y * 0.5f)->SetRaycastTarget(false);
    const float coin = size.y - 16;
    auto* coinObj =
        Element("Coin", pill->transform(), {0, 0.5f}, {0, 0.5f}, {8 + coin * 0.5f, 0}, {coin, coin});
    Box(coinObj, kGoldEdge, coin * 0.5f)->SetRaycastTarget(false);
    Box(Element("Face", coinObj->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {coin - 10, coin - 10}),
        kGold, (coin - 10) * 0.5f)
        ->SetRaycastTarget(false);
    Label(Element("Amount", pill->transform(), {0, 0}, {1, 1}, {coin * 0.5f + 4, 0}, {-coin - 16, 0}), amount,
          fontSize, kWhite);
}

// ---------------------------------------------------------------- confetti

// Paper bits thrown up from the top of the card each time the object is switched on; they tumble
// and flutter down on game time and are gone after a few seconds.
class ConfettiBurst : public engine::Component {
    KELO_TYPE(ConfettiBurst)
public:
    // Counts only when the bits are first made. The origin is read again at each burst, in units
    // from the parent's lower left corner, where the bits are anchored.
    int count = 90;
    Vector2 origin{540, 1240};

protected:
    // The bits are made at the first enable and reused afterwards. Each enable gives every piece a
    // new start, so nothing of the last burst remains; rng_ is not seeded again, so one burst
    // differs from the next.
    void OnEnable() override {
        if (pieces_.empty()) Make();
        for (Piece& p : pieces_) {
            // 20 to 160 degrees keeps the throw above the horizontal: even the slowest and
            // flattest bit starts upward at about 240 units a second.
            const float angle = rng_.Range(20.0f, 160.0f) * 3.14159265f / 180.0f;
            const float speed = rng_.Range(700.0f, 1700.0f);
            p.position = origin + Vector2{rng_.Range(-120.0f, 120.0f), rng_.Range(-30.0f, 30.0f)};
            p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
            p.angle = rng_.Range(0.0f, 360.0f);
            p.spin = rng_.Range(-540.0f, 540.0f);
            p.phase = rng_.Range(0.0f, 6.28f);
            Place(p);
        }
    }
    void Update() override {
        const float dt = engine::Time::deltaTime();
        for (Piece& p : pieces_) {
            // Nothing stops a piece at the bottom: it falls past the edge and goes on moving until
            // the object is switched off. From a height of 1240, the top falling speed of 380
            // takes about 3.3 seconds to reach the parent's lower edge.
            p.velocity.y -= 1900 * dt;
            // Air drag: paper soon falls at a steady pace.
            const float drag = std::exp(-2.2f * dt);
            // The exponential keeps the drag independent of the frame rate, as two half steps
            // multiply to one whole step.
            p.velocity = p.velocity * drag;
            // Without this limit, gravity and drag would balance only at about 1900 / 2.2 = 864
            // units a second, too fast for a flutter.
            if (p.velocity.y < -380) p.velocity.y = -380;
            p.phase += dt * 5;
            // The sideways sway is added to the step, not to the velocity, so drag does not wear
            // it down. At 5 radians a second and up to 90 units a second it swings about 18 units
            // to each side, once in 1.26 seconds.
            p.position = p.position + (p.velocity + Vector2{std::sin(p.phase) * 90, 0}) * dt;
            p.angle += p.spin * dt;
            Place(p);
        }
    }

private:
    struct Piece {
        engine::Ref<engine::RectTransform> rect;
        Vector2 position{};
        Vector2 velocity{};
        float angle = 0;
        float spin = 0;
        float phase = 0;
    };
    void Make() {
        const Color colors[] = {{0.98f, 0.33f, 0.36f, 1}, {1.0f, 0.8f, 0.2f, 1},    {0.3f, 0.78f, 0.4f, 1},
                                {0.26f, 0.6f, 0.96f, 1},  {0.75f, 0.45f, 0.95f, 1}, {1.0f, 0.55f, 0.2f, 1}};
        for (int i = 0; i < count; i++) {
            const Vector2 size{rng_.Range(16.0f, 26.0f), rng_.Range(26.0f, 42.0f)};
            auto* bit = Element("Bit", transform(), {0, 0}, {0, 0}, {0, 0}, size);
            // Every third bit is rounded by half its width. With six colours in turn, only the
            // first and the fourth, red and blue, ever get the rounded shape.
            Box(bit, colors[i % 6], i % 3 == 0 ? size.x * 0.5f : 0)->SetRaycastTarget(false);
            pieces_.push_back({engine::RectTransform::Of(*bit)});
        }
    }
    static void Place(const Piece& p) {
        if (engine::RectTransform* rect = p.rect.Get()) {
            rect->SetAnchoredPosition(p.position);
            rect->transform().SetLocalEulerAngles({0, 0, p.angle});
        }
    }

    std::vector<Piece> pieces_;
    // Its own source, so the game's random draws stay as they are.
    engine::RandomSource rng_{0xc0ffee};
};

// ---------------------------------------------------------------- end panels

WinPanel* BuildWinPanel(engine::Transform& canvas) {
    auto* obj = Stretch("Win Panel", canvas);
    auto* panel = AddScreen<WinPanel>(*obj, kPanelFade);
    engine::Transform& card = Card(obj->transform(), {860, 900}, kWinRibbon, "Level Complete!");

    // Three stars, the middle one raised and larger.
    const float xs[3] = {-210, 0, 210};
    for (int i = 0; i < 3; i++) {
        const float size = i == 1 ? 250.0f : 190.0f;
        auto* star = Element(fmt::format("Star {}", i).c_str(), card, {0.5f, 1}, {0.5f, 1},
                             {xs[i], i == 1 ? -330.0f : -360.0f}, {size, size});
        Label(Element("Shadow", star->transform(), {0, 0}, {1, 1}, {0, -8}, {0, 0}), "\u2605",
              static_cast<int>(size), kGoldEdge);
        Label(Element("Face", star->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "\u2605",
              static_cast<int>(size), kGold);
    }
    Label(Element("Praise", card, {0.5f, 1}, {0.5f, 1}, {0, -540}, {760, 80}), "Every box is full!", 52,
          kSoftInk);
    Label(Element("Reward Caption", card, {0.5f, 0}, {0.5f, 0}, {0, 250}, {760, 60}), "Reward", 44, kSoftInk);
    CoinPill(card, {0.5f, 0}, {0, 160}, fmt::format("+{}", WinPanel::kReward), 60, {300, 100}, kRewardPill);

    auto* next = ChunkyButton("Continue", obj->transform(), {0.5f, 0.5f}, {0, -540}, {600, 160}, kGreen,
                              kGreenEdge, "Continue", 68);
    next->AddComponent<engine::Button>()->onClick.AddPersistentListener(panel, &WinPanel::Continue);

    auto* confetti = Stretch("Confetti", obj->transform());
    confetti->AddComponent<ConfettiBurst>();
    confetti->SetActive(false);
    panel->confetiParticle = confetti;
    obj->SetActive(false);
    return panel;
}

// A play-on control: the caption over the price.
engine::SceneObject* PlayOnControl(const char* name, engine::Transform& card, Color face, Color edge) {
    // Both play-on controls have the same place and size, so only one should be active at a time.
    // The caption argument is empty because the text belongs in the upper half here, above the
    // price, not across the whole face.
    auto* control = ChunkyButton(name, card, {0.5f, 0}, {0, 250}, {620, 200}, face, edge, "", 0);
    Label(Element("Caption", control->transform(), {0, 0.5f}, {1, 1}, {0, -6}, {0, 0}), "Play On", 66,
          kWhite);
    CoinPill(control->transform(), {0.5f, 0.5f}, {0, -40}, fmt::format("{}", kPlayOnPrice), 48, {220, 74});
    return control;
}

LosePanel* BuildLosePanel(engine::Transform& canvas) {
    auto* obj = Stretch("Lose Panel", canvas);
    auto* panel = AddScreen<LosePanel>(*obj, kPanelFade);
    // The price handed to the panel and the one printed by PlayOnControl come from the same
    // constant, so the two cannot drift apart.
    panel->price = kPlayOnPrice;
    engine::Transform& card = Card(obj->transform(), {860, 960}, kLoseRibbon, "Out of Moves!");

    auto* broken = Element("Stuck", card, {0.5f, 1}, {0.5f, 1}, {0, -300}, {240, 240});
    Label(Element("Shadow", broken->transform(), {0, 0}, {1, 1}, {0, -8}, {0, 0}), "\u2639", 220,
          {0.7f, 0.22f, 0.22f, 1});
    Label(Element("Face", broken->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "\u2639", 220, kLoseRibbon);
    Label(Element("Message", card, {0.5f, 1}, {0.5f, 1}, {0, -470}, {780, 70}), "No box can move on.", 50,
          kSoftInk);
    Label(Element("Offer", card, {0.5f, 1}, {0.5f, 1}, {0, -535}, {780, 60}), "Keep this board and play on?",
          42, kSoftInk);

    auto* green = PlayOnControl("Play On", card, kGreen, kGreenEdge);
    auto* greenButton = green->AddComponent<engine::Button>();
    greenButton->onClick.AddPersistentListener(panel, &LosePanel::PlayOn);
    greenButton->onClick.AddPersistentListener(panel, &LosePanel::HidePanel);
    panel->greenButton = green;

    // The gray control has no operation: it shows that the coins fall short.
    auto* gray = PlayOnControl("Play On Gray", card, kGray, kGrayEdge);
    Label(Element("Short Note", gray->transform(), {0.5f, 0}, {0.5f, 0}, {0, -56}, {700, 50}),
          "Not enough coins", 36, kLoseRibbon);
    panel->grayButton = gray;

    auto* again = ChunkyButton("Continue", obj->transform(), {0.5f, 0.5f}, {0, -580}, {520, 140}, kBlue,
                               kBlueEdge, "Try Again", 60);
    again->AddComponent<engine::Button>()->onClick.AddPersistentListener(panel, &LosePanel::Continue);
    obj->SetActive(false);
    return panel;
}

// ---------------------------------------------------------------- settings

// One settings row: its icon pair on the left, its name, and a switch whose on and off looks
// travel with the icons (the toggle itself draws nothing).
engine::Toggle* SettingsRow(engine::Transform& card, const char* name, float y, const char* onIcon,
                            const char* offIcon, engine::Ref<engine::SceneObject>& onLook,
                            engine::Ref<engine::SceneObject>& offLook) {
    // onLook and offLook are outputs: the caller passes the popup's own fields, which receive the
    // two groups. y counts from the card's top; the callers step by 180 for rows 150 high, which
    // leaves gaps of 30.
    auto* row = Element(name, card, {0.5f, 1}, {0.5f, 1}, {0, y}, {720, 150});
    Box(row, {0.93f, 0.89f, 0.82f, 1}, 40); // the row takes the press
    Label(Element("Name", row->transform(), {0, 0}, {1, 1}, {190, 0}, {0, 0}, {0, 0.5f}), name, 54, kInk,
          engine::TextAnchor::MiddleLeft);
    auto look = [&](const char* lookName, const char* icon, bool on) {
        auto* group = Stretch(lookName, row->transform());
        auto* badge = Element("Icon Badge", group->transform(), {0, 0.5f}, {0, 0.5f}, {95, 0}, {120, 120});
        Box(badge, on ? kBlue : kGray, 32)->SetRaycastTarget(false);
        Picture(Element("Icon", badge->transform(), {0, 0}, {1, 1}, {0, 0}, {-20, -20}), icon);
        auto* track = Element("Switch", group->transform(), {1, 0.5f}, {1, 0.5f}, {-120, 0}, {170, 84});
        Box(track, on ? kGreen : kGray, 42)->SetRaycastTarget(false);
        Label(Element("State", track->transform(), {0, 0}, {1, 1}, {on ? -30.0f : 30.0f, 0}, {0, 0}),
              on ? "ON" : "OFF", 30, kWhite);
        // The knob sits in the track's round end: 42 from the edge is the track's corner radius,
        // which leaves a rim of 7 around a knob of 70. The state text is shifted 30 the other way
        // to stay clear of it.
        auto* knob = Element("Knob", track->transform(), {on ? 1.0f : 0.0f, 0.5f}, {on ? 1.0f : 0.0f, 0.5f},
                             {on ? -42.0f : 42.0f, 0}, {70, 70});
        Box(knob, kWhite, 35)->SetRaycastTarget(false);
        return group;
    };
    onLook = look("On", onIcon, true);
    offLook = look("Off", offIcon, false);
    return row->AddComponent<engine::Toggle>();
}

void BuildSettingsPopup(engine::SceneObject& root) {
    // The root is handed in by the template's maker, not created by Stretch, so it is spread over
    // its parent by hand here.
    auto* rect = engine::RectTransform::Of(root);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* popup = AddScreen<SettingsPopup>(root, kPopupFade);
    engine::Transform& card = Card(root.transform(), {840, 1100}, kBlue, "Settings");
    popup->music =
        SettingsRow(card, "Music", -250, "music_on.png", "music_off.png", popup->musicOn, popup->musicOff);
    popup->sound =
        SettingsRow(card, "Sound", -430, "sound_on.png", "sound_off.png", popup->soundOn, popup->soundOff);
    popup->vibration = SettingsRow(card, "Vibration", -610, "vibration_on.png", "vibration_off.png",
                                   popup->vibrationOn, popup->vibrationOff);
    popup->resume =
        ChunkyButton("Resume", card, {0.5f, 0}, {0, 250}, {560, 140}, kGreen, kGreenEdge, "Resume", 60)
            ->AddComponent<engine::Button>();
    popup->restart = ChunkyButton("Restart", card, {0.5f, 0}, {0, 95}, {560, 120}, kWinRibbon,
                                  {kWinRibbon.r * 0.72f, kWinRibbon.g * 0.72f, kWinRibbon.b * 0.72f, 1},
                                  "Restart Level", 50)
                         ->AddComponent<engine::Button>();
}

void BuildSettingsButton(engine::Transform& canvas) {
    engine::Runtime& rt = engine::Runtime::Current();
    // Templates outlive reloads: made once per runtime.
    engine::SceneObject* templ = rt.GetTemplate(kSettingsTemplate);
    if (!templ) templ = rt.RegisterTemplate(kSettingsTemplate, BuildSettingsPopup);

    auto* obj = Element("Settings Button", canvas, {1, 1}, {1, 1}, {-40, -60}, {112, 112}, {1, 1});
    Box(obj, kHudPanel, 34);
    Picture(Element("Gear", obj->transform(), {0, 0}, {1, 1}, {0, 0}, {-26, -26}), "gear.png");
    auto* settings = obj->AddComponent<SettingsButton>();
    settings->button = obj->AddComponent<engine::Button>();
    // The popup component sits on the template's root, where AddScreen put it, so GetComponent on
    // the root finds it.
    settings->popupTemplate = templ->GetComponent<SettingsPopup>();
}

// ---------------------------------------------------------------- tutorial

void BuildTutorial(engine::Transform& canvas) {
    auto* obj = Stretch("Tutorial", canvas);
    auto* tutorial = obj->AddComponent<TutorialManager>();
    // A line's front slot is the line's own origin: the set-up leaves both pieces where they stand.
    tutorial->upPos = {0, 0, 0};
    tutorial->downPos = {0, 0, 0};

    // Nothing here takes a raycast: the taps must reach the board.
    auto* panel = Stretch("Tutorial Panel", obj->transform());
    auto* banner = Element("Banner", panel->transform(), {0.5f, 0}, {0.5f, 0}, {0, 150}, {900, 190});
    Box(banner, {0.1f, 0.14f, 0.24f, 0.86f}, 60)->SetRaycastTarget(false);
    Label(Element("Headline", banner->transform(), {0, 0.5f}, {1, 1}, {0, -6}, {0, 0}), "Tap the box!", 66,
          kGold);
    Label(Element("Hint", banner->transform(), {0, 0}, {1, 0.5f}, {0, 10}, {0, 0}),
          "It jumps up and collects its leaves", 40, kWhite);
    panel->SetActive(false);
    tutorial->panel = panel;

    // The fingertip is the hand's pivot, so it lands on the box's screen point.
    auto* hand = Element("Hand", obj->transform(), {0, 0}, {0, 0}, {0, 0}, {230, 230}, {0.36f, 0.95f});
    auto* finger = hand->AddComponent<TutorialFinger>();
    auto* normal = Picture(Stretch("Released", hand->transform()), "hand.png");
    auto* pressed = Picture(Stretch("Pressed", hand->transform()), "hand_pressed.png");
    finger->normalFinger = normal;
    finger->clickFinger = pressed;
    // Starts both transparent and inactive: switching the object on does not by itself make the
    // hand visible, its alpha has to be raised too.
    hand->AddComponent<engine::CanvasGroup>()->SetAlpha(0);
    hand->SetActive(false);
    tutorial->finger = finger;
}

} // namespace

void BuildGameScreens(engine::Transform& canvas) {
    // Added only when absent, so a canvas that already has one does not get a second.
    if (!canvas.gameObject().GetComponent<KCanvasObject>()) canvas.gameObject().AddComponent<KCanvasObject>();
    // Later siblings are drawn over earlier ones, so the end panels come last: their backdrops
    // cover the tutorial and the settings button and take the presses aimed at them.
    BuildTutorial(canvas);
    BuildSettingsButton(canvas);
    WinPanel* win = BuildWinPanel(canvas);
    LosePanel* lose = BuildLosePanel(canvas);
    // Sits on an active object of its own, as both panels are already inactive by now.
    auto* init = engine::CreateObject("UI Initialization")->AddComponent<KUIInitialization>();
    init->KUIObjects = {win, lose};
}

} // namespace scenes
