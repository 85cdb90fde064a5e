// The win and lose panels on a hand-built board: when they open, what they pay and charge, the
// play-on's delayed resume, and their continues.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/UI/Panels/LosePanel.h"
#include "Scripts/UI/Panels/WinPanel.h"

using engine::SceneObject;

namespace {

class EndPanelsTest : public testing_support::ScreensTest {
protected:
    EndPanelsTest() { BuildPanels(); }

    void BuildPanels() {
        win = Screen<WinPanel>("Win Panel");
        win->confetiParticle = Make("Confetti", &win->transform());
        win->confetiParticle->SetActive(false);
        lose = Screen<LosePanel>("Lose Panel");
        lose->price = 100;
        lose->greenButton = Control("Play On", &lose->gameObject());
        lose->grayButton = Control("Play On Gray", &lose->gameObject());
        // The scene's bindings of the green control.
        auto& click = lose->greenButton->GetComponent<engine::Button>()->onClick;
        click.AddPersistentListener(lose, &LosePanel::PlayOn);
        click.AddPersistentListener(lose, &LosePanel::HidePanel);
        win->Initialize(true).Forget();
        lose->Initialize(true).Forget();
    }
    void FreshPanels() {
        Fresh();
        BuildPanels();
    }
    // The level ends as the level manager ends it.
    void EndLevel(bool won) {
        LevelManager::SetIsPlaying(true);
        level->LevelEnded(won);
    }
    // A bucket and a box that can still be played, so the resumed board neither wins nor loses.
    void Playable() {
        Bucket(0, 0, {1, 1, 1});
        LineBox(0, 0, 1, 0);
    }
    void TapGreen() { lose->greenButton->GetComponent<engine::Button>()->onClick.Invoke(); }
    bool GreenTakesTaps() const { return lose->greenButton->GetComponent<engine::Button>()->interactable(); }
    static float Alpha(const KUIObject* screen) {
        const engine::CanvasGroup* group = screen->transition->canvasGroup();
        return group ? group->alpha() : -1;
    }

    WinPanel* win = nullptr;
    LosePanel* lose = nullptr;
};

} // namespace

TEST_F(EndPanelsTest, TheLosePanelOffersGreenFromThePriceOnAndFadesInOneSecondAfterTheLoss) {
    struct Case {
        int money;
        bool green;
    };
    for (const Case c : {Case{100, true}, Case{99, false}, Case{250, true}, Case{-5, false}}) {
        SCOPED_TRACE(c.money);
        FreshPanels();
        SaveController::SetMoney(c.money);
        EndLevel(false);
        EXPECT_EQ(lose->greenButton->activeSelf(), c.green);
        EXPECT_EQ(lose->grayButton->activeSelf(), !c.green);
        EXPECT_FALSE(lose->gameObject().activeSelf());
        Frames(59);
        EXPECT_FALSE(lose->gameObject().activeSelf()) << "not before a second of game time";
        Frames(1);
        EXPECT_TRUE(lose->gameObject().activeSelf());
        EXPECT_TRUE(lose->IsAnimating());
        Frames(21); // the 0.35 s fade
        EXPECT_FALSE(lose->IsAnimating());
        EXPECT_FLOAT_EQ(Alpha(lose), 1.0f);
        EXPECT_EQ(SaveController::Money(), c.money) << "showing takes nothing";
        EXPECT_FALSE(win->gameObject().activeSelf()) << "a loss leaves the win panel alone";
        EXPECT_FALSE(win->confetiParticle->activeSelf());
    }
}

TEST_F(EndPanelsTest, TheWinPanelPaysTenOnceAndShowsInTheSameFrameWhileTheLosePanelStaysPut) {
    SaveController::SetMoney(20);
    lose->greenButton->SetActive(false);
    EndLevel(true);
    EXPECT_EQ(SaveController::Money(), 30);
    EXPECT_TRUE(win->gameObject().activeSelf()) << "no delay";
    EXPECT_TRUE(win->IsShown());
    EXPECT_TRUE(win->confetiParticle->activeSelf());
    EXPECT_FLOAT_EQ(Alpha(win), 0.0f);
    Frames(90);
    EXPECT_FLOAT_EQ(Alpha(win), 1.0f);
    EXPECT_EQ(SaveController::Money(), 30) << "once per level end";
    EXPECT_FALSE(lose->gameObject().activeSelf());
    EXPECT_FALSE(lose->greenButton->activeSelf()) << "the lose panel did not pick its controls";
    EXPECT_TRUE(lose->grayButton->activeSelf());
}

TEST_F(EndPanelsTest, ASecondContinueBeforeTheReloadGivesOneLoadOneClickOneHapticAndForTheLoseOneEvent) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "win" : "loss");
        FreshPanels();
        SaveController::SetLevel(11);
        SaveController::SetLevelTotal(12);
        EndLevel(won);
        Frames(90);
        const int selections = Selections();
        ASSERT_EQ(Clicks(), 0);
        if (won) {
            win->Continue();
            EXPECT_FALSE(win->gameObject().activeSelf()) << "switched off at once, without a fade";
            EXPECT_FALSE(win->confetiParticle->activeSelf());
            win->Continue();
        } else {
            lose->Continue();
            lose->Continue();
        }
        EXPECT_EQ(loads, 0) << "the load happens at the end of the frame";
        Frames(1);
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(Clicks(), 1);
        EXPECT_EQ(Selections() - selections, 1);
        // The lose panel reports the stored 0-based index; the win panel reports nothing.
        EXPECT_EQ(Events("Restart:11"), won ? 0 : 1);
        EXPECT_EQ(EventsStartingWith("Restart:"), won ? 0 : 1);
    }
}

TEST_F(EndPanelsTest, APlayOnChargesAtOnceAndResumesTheLostBoardOneSecondLater) {
    Playable();
    SaveController::SetMoney(150);
    EndLevel(false);
    Frames(90);
    ASSERT_TRUE(lose->greenButton->activeSelf());
    EXPECT_FALSE(LevelManager::IsPlaying());
    TapGreen();
    EXPECT_EQ(SaveController::Money(), 50);
    EXPECT_EQ(Clicks(), 1);
    Frames(59);
    EXPECT_EQ(EventsStartingWith("PlayOn:"), 0);
    EXPECT_FALSE(LevelManager::IsPlaying());
    Frames(1);
    EXPECT_EQ(Events("PlayOn:1"), 1);
    EXPECT_TRUE(LevelManager::IsPlaying());
    EXPECT_TRUE(LevelManager::CanClick());
    EXPECT_FALSE(lose->gameObject().activeSelf()) << "hidden by its binding";
}

// Decided fault: the play-on is taken once per opening, only with the coins for it, and its control
// stops taking taps at once. Before, a second tap during the hide fade paid again, resumed twice and
// could drive the coins below zero.
TEST_F(EndPanelsTest, APlayOnIsTakenOncePerOpeningAndOnlyWithTheCoinsForIt) {
    Playable();
    SaveController::SetMoney(150);
    EndLevel(false);
    Frames(90);
    TapGreen();
    EXPECT_FALSE(GreenTakesTaps());
    Frames(5);
    ASSERT_TRUE(lose->gameObject().activeSelf()) << "still fading out";
    TapGreen();
    lose->PlayOn();
    Frames(150);
    EXPECT_EQ(SaveController::Money(), 50);
    EXPECT_EQ(EventsStartingWith("PlayOn:"), 1);
    EXPECT_EQ(Clicks(), 1);

    // The next loss opens the panel afresh: 50 coins only buy the gray control, and a play-on
    // reached anyway takes nothing and resumes nothing.
    EndLevel(false);
    EXPECT_TRUE(GreenTakesTaps());
    EXPECT_FALSE(lose->playedOn());
    Frames(90);
    EXPECT_TRUE(lose->grayButton->activeSelf());
    const int failures = Failures();
    lose->PlayOn();
    EXPECT_EQ(Failures() - failures, 1);
    EXPECT_TRUE(GreenTakesTaps());
    Frames(90);
    EXPECT_EQ(SaveController::Money(), 50);
    EXPECT_EQ(EventsStartingWith("PlayOn:"), 1);
    EXPECT_FALSE(LevelManager::IsPlaying());

    // And its continue works again in this second opening.
    lose->Continue();
    Frames(1);
    EXPECT_EQ(loads, 1);
}

TEST_F(EndPanelsTest, AStandingPanelListensFromItsFirstInitialisationUntilItIsDestroyed) {
    Fresh();
    win = Screen<WinPanel>("Win Panel");
    SaveController::SetMoney(0);
    win->Initialize(false).Forget();
    EndLevel(true);
    EXPECT_EQ(SaveController::Money(), 0);
    EXPECT_FALSE(win->gameObject().activeSelf());
    win->Initialize(true).Forget();
    EndLevel(true);
    EXPECT_EQ(SaveController::Money(), 10);
    EXPECT_TRUE(win->gameObject().activeSelf());
    engine::Destroy(&win->gameObject());
    Frames(1);
    EndLevel(true);
    EXPECT_EQ(SaveController::Money(), 10);
}
