// The settings button and its popup: when the button opens popups, what the popup shows and stores,
// the feedback of its switches, and its resume and restart.
#include <gtest/gtest.h>

#include <vector>

#include "Assets/UI System/Scripts/Core/KCanvasObject.h"
#include "ScreensFixture.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/UI/Settings/SettingsButton.h"
#include "Scripts/UI/Settings/SettingsPopup.h"

using engine::SceneObject;

namespace {

// The popup's template, built the way the scene builds it: three switches with their icons, resume
// and restart.
void BuildPopup(SceneObject& root) {
    // At the fixture's 1/60 s per frame, 0.25 s is 15 frames. That is why a test waits Frames(15)
    // for a closed popup to go and Frames(30) to be well past the opening.
    auto* transition = root.AddComponent<KUITransition>();
    transition->fadeDuration = 0.25f;
    auto* popup = root.AddComponent<SettingsPopup>();
    popup->transition = transition;
    auto child = [&root](const char* name) { return engine::CreateObject(name, &root.transform()); };
    popup->music = child("Music")->AddComponent<engine::Toggle>();
    popup->sound = child("Sound")->AddComponent<engine::Toggle>();
    popup->vibration = child("Vibration")->AddComponent<engine::Toggle>();
    popup->musicOn = child("Music On");
    popup->musicOff = child("Music Off");
    popup->soundOn = child("Sound On");
    popup->soundOff = child("Sound Off");
    popup->vibrationOn = child("Vibration On");
    popup->vibrationOff = child("Vibration Off");
    popup->resume = child("Resume")->AddComponent<engine::Button>();
    popup->restart = child("Restart")->AddComponent<engine::Button>();
}

// Adds a canvas and the registered popup template to the screens' board. The tests store a level,
// make a button, press it and look at the popups in the scene. canvas and templ belong to the
// runtime of the base constructor, so calling Fresh() here would replace that runtime and leave
// both stale.
class SettingsTest : public testing_support::ScreensTest {
protected:
    SettingsTest() {
        rt->BeginBatch();
        canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<KCanvasObject>();
        rt->EndBatch();
        // Kept for the button to copy. The template is not among the objects Popups() finds: the
        // first test expects an empty list while it is registered.
        templ = rt->RegisterTemplate("Settings Popup", BuildPopup)->GetComponent<SettingsPopup>();
    }
    // The button standing in the scene, enabled on the stored level index as it is now.
    SettingsButton* MakeButton() {
        // The batch stays open until both fields are set, so the button is complete when it ends.
        // The level must be stored before this call, because the click is bound on enabling: at
        // level 0 the button gets no listener.
        rt->BeginBatch();
        SceneObject* obj = Make("Settings Button", &canvas->transform());
        auto* settings = obj->AddComponent<SettingsButton>();
        settings->button = obj->AddComponent<engine::Button>();
        settings->popupTemplate = templ;
        rt->EndBatch();
        return settings;
    }
    static void Press(SettingsButton* settings) { settings->button->onClick.Invoke(); }
    std::vector<SettingsPopup*> Popups() const { return rt->FindObjectsOfType<SettingsPopup>(true); }
    // Level 3 is simply above 0, where the button stays unbound. Returns null when the press
    // opened nothing, so callers assert on the result before they use it.
    SettingsPopup* Open() {
        SaveController::SetLevel(3);
        SettingsButton* settings = MakeButton();
        Press(settings);
        const auto popups = Popups();
        return popups.empty() ? nullptr : popups.back();
    }
    bool Stored(const char* key) { return rt->store().HasKey(key); }

    SceneObject* canvas = nullptr;
    SettingsPopup* templ = nullptr;
};

} // namespace

TEST_F(SettingsTest, OnTheFirstLevelTheButtonOpensNothingLaterEachPressStacksAFreshPopup) {
    SaveController::SetLevel(0);
    SettingsButton* settings = MakeButton();
    Press(settings);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(Clicks(), 0);
    // With no listener at all, the press did nothing because nothing was bound, not because a
    // handler turned it down.
    EXPECT_EQ(settings->button->onClick.GetRuntimeListenerCount(), 0);

    // Enabled again on a later level, it binds once, however often it is enabled.
    SaveController::SetLevel(1);
    // Two rounds of disabling and enabling: a button that bound on each enable without unbinding
    // would now have 2 listeners, and the two presses below would open four popups.
    settings->gameObject().SetActive(false);
    settings->gameObject().SetActive(true);
    settings->gameObject().SetActive(false);
    settings->gameObject().SetActive(true);
    EXPECT_EQ(settings->button->onClick.GetRuntimeListenerCount(), 1);
    const int selections = Selections();
    Press(settings);
    Press(settings);
    const auto popups = Popups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_NE(popups[0], popups[1]);
    for (SettingsPopup* popup : popups) {
        EXPECT_TRUE(popup->isInstantiated);
        EXPECT_EQ(popup->transform().parent(), &canvas->transform());
    }
    EXPECT_EQ(popups[1]->transform().GetSiblingIndex(), popups[0]->transform().GetSiblingIndex() + 1)
        << "the second over the first";
    EXPECT_EQ(Clicks(), 2);
    EXPECT_EQ(Selections() - selections, 2);
}

TEST_F(SettingsTest, OpeningShowsTheStoredSettingsAndStoresAndPlaysNothing) {
    // The one setting stored before opening, so music must show as off, while sound and vibration
    // have no stored value and must show their default, on.
    SaveController::SetMusic(false);
    // Cleared before Open(), so that the single haptic expected at the end is the one from the
    // press itself.
    engine::Haptics::ClearRecord();
    SettingsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const int clicks = Clicks(); // the button's own click
    EXPECT_FALSE(popup->music->isOn());
    EXPECT_FALSE(popup->musicOn->activeSelf());
    EXPECT_TRUE(popup->musicOff->activeSelf());
    EXPECT_TRUE(popup->sound->isOn());
    EXPECT_TRUE(popup->soundOn->activeSelf());
    EXPECT_FALSE(popup->soundOff->activeSelf());
    EXPECT_TRUE(popup->vibration->isOn());
    EXPECT_TRUE(popup->vibrationOn->activeSelf());
    EXPECT_FALSE(popup->vibrationOff->activeSelf());
    // Half a second outlasts the fade, so a late write or sound is caught too. The missing keys
    // below show that filling the switches did not store the defaults back.
    Frames(30);
    EXPECT_FALSE(Stored("SettingsSoundbool"));
    EXPECT_FALSE(Stored("SettingsHapticbool"));
    EXPECT_TRUE(Stored("SettingsVfxbool")) << "as the test stored it";
    EXPECT_EQ(Clicks(), clicks);
    EXPECT_EQ(engine::Haptics::Played().size(), 1u) << "the button's selection only";
}

TEST_F(SettingsTest, EachSwitchStoresItsSettingBeforeItsFeedback) {
    SettingsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    Frames(30);
    int clicks = Clicks();
    int selections = Selections();

    // Sound: switched off it is silent; back on, its click is heard.
    popup->sound->SetIsOn(false);
    EXPECT_FALSE(SaveController::Sound());
    EXPECT_FALSE(popup->soundOn->activeSelf());
    EXPECT_TRUE(popup->soundOff->activeSelf());
    // The order shows here: a click played before the new value was stored would already have
    // raised the count.
    EXPECT_EQ(Clicks(), clicks);
    popup->sound->SetIsOn(true);
    EXPECT_TRUE(SaveController::Sound());
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Selections(), selections + 2);

    // Vibration: switched off it does not vibrate; back on, it does.
    selections = Selections();
    popup->vibration->SetIsOn(false);
    EXPECT_FALSE(SaveController::Haptic());
    EXPECT_TRUE(popup->vibrationOff->activeSelf());
    // A selection played before the value was stored would show up here. The total after switching
    // back could not tell, as that order gives 1 as well.
    EXPECT_EQ(Selections(), selections);
    popup->vibration->SetIsOn(true);
    EXPECT_TRUE(SaveController::Haptic());
    EXPECT_EQ(Selections(), selections + 1);

    // Music: stored under "SettingsVfx" and nothing that sounds is touched.
    clicks = Clicks();
    // Counts all recorded audio events, stops included, unlike Clicks(). Exactly one more after
    // the switch, and that one the click, means that no other sound was started or stopped.
    const size_t sounds = engine::Audio::Recorded().size();
    popup->music->SetIsOn(false);
    EXPECT_FALSE(SaveController::Music());
    // The store's key carries the value's type word.
    ASSERT_TRUE(Stored("SettingsVfxbool"));
    EXPECT_TRUE(popup->musicOff->activeSelf());
    EXPECT_FALSE(popup->musicOn->activeSelf());
    ASSERT_EQ(engine::Audio::Recorded().size(), sounds + 1);
    EXPECT_EQ(engine::Audio::Recorded().back().clip, "Click");
}

TEST_F(SettingsTest, ResumeClosesThePopupAndRestartClosesItAndRestartsOnceTheBoardIsAtRest) {
    SettingsPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    Frames(30);
    popup->resume->onClick.Invoke();
    EXPECT_EQ(Clicks(), 2);
    Frames(15);
    EXPECT_TRUE(Popups().empty()) << "the copy goes at the end of its hide";

    SaveController::SetLevel(11);
    SaveController::SetLevelTotal(12);
    MakeButton()->button->onClick.Invoke();
    ASSERT_EQ(Popups().size(), 1u);
    popup = Popups()[0];
    Frames(30);
    SceneObject* moving = Make("Moving Bucket");
    TaskManagerExtensions::AddTask(moving);
    popup->restart->onClick.Invoke();
    // The popup goes while the task is still running, so only the restart waits for the board, not
    // the hide.
    Frames(30);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(EventsStartingWith("Restart:"), 0) << "waits while a piece is busy";
    TaskManagerExtensions::RemoveTask(moving);
    Frames(2);
    // The level flow's restart sends the shown number, unlike the lose panel's continue.
    EXPECT_EQ(Events("Restart:12"), 1);
    // One exact match and one prefix match together rule out a second restart event with another
    // number. Only recorded events are read here, since a scene load would destroy the popup and
    // the piece.
    EXPECT_EQ(EventsStartingWith("Restart:"), 1);
}
