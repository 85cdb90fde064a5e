// The frames drawn right after the game scene loads (at boot, after a win's Continue, after a loss's
// Try Again), checked frame by frame on what the drawer would draw: the developer tools show only in
// developer mode and never from a duplicate that is on its way out, and the heads-up display shows
// the stored coins and level from its first drawn frame on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Assets/Development Debugger/Development.h"
#include "GameProbe.h"
#include "GameSceneDev.h"
#include "SceneContent.h"
#include "Scenes.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Managers/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDraw.h"
#include "support/RuntimeFixture.h"

namespace {

// The Development whose object holds `g`, or null.
const Development* DeveloperOwner(const engine::Graphic& g) {
    for (const engine::Transform* t = &g.transform(); t; t = t->parent())
        if (const auto* d = t->gameObject().GetComponent<Development>()) return d;
    return nullptr;
}

class FirstFramesTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }

    void Start(bool dev, int level, int coins) {
        engine::Input::SetScreenSize(540, 960);
        scenes::SetDeveloperMode(dev);
        SaveController::SetLevel(level);
        SaveController::SetLevelTotal(level + 1);
        SaveController::SetMoney(coins);
        RegisterScenes(*rt);
        rt->LoadSceneNow(scenes::kBootScene);
    }

    // One frame, then what it drew is checked. A load of the game scene in this frame starts a
    // window of frames in which the display must show the stored values.
    void Step() {
        rt->Step();
        frame++;
        LevelManager* level = LevelManager::Registered();
        if (level && lastLevel_.Get() != level) {
            loads++;
            sinceLoad_ = 0;
        } else if (sinceLoad_ >= 0) {
            sinceLoad_++;
        }
        lastLevel_ = level;
        CheckDrawn();
        if (sinceLoad_ >= 0 && sinceLoad_ < kFreshFrames) CheckDisplay();
    }
    void StepUntil(const std::function<bool()>& done, int limit, const char* what) {
        for (int i = 0; i < limit && !done(); i++)
            Step();
        ASSERT_TRUE(done()) << what;
    }

    void CheckDrawn() {
        std::vector<engine::UiDrawItem> items;
        engine::CollectUiDrawList(items);
        for (const engine::UiDrawItem& item : items) {
            const std::string name = item.graphic->gameObject().name();
            if (const Development* d = DeveloperOwner(*item.graphic)) {
                EXPECT_TRUE(scenes::DeveloperMode())
                    << "frame " << frame << " draws the developer tool " << name;
                EXPECT_FALSE(d->gameObject().IsDestroyRequested())
                    << "frame " << frame << " draws " << name << " of a duplicate developer object";
            }
            if (sinceLoad_ >= 0 && sinceLoad_ < kFreshFrames) {
                EXPECT_TRUE(name.rfind("Driver Mask", 0) != 0 && name.rfind("Screw Mask", 0) != 0)
                    << "frame " << frame << " draws the overlay mask " << name;
            }
        }
    }

    // The labels hold the stored values whether or not the fade lets them show yet; the stage
    // points are those of the stored level.
    void CheckDisplay() {
        const std::string at =
            "frame " + std::to_string(frame) + ", " + std::to_string(sinceLoad_) + " after the load";
        const std::string total = std::to_string(SaveController::LevelTotal());
        auto text = [&](const char* name) -> std::string {
            engine::SceneObject* obj = rt->Find(name);
            const engine::Text* t = obj ? obj->GetComponent<engine::Text>() : nullptr;
            return t ? t->text() : "(none)";
        };
        EXPECT_EQ(text("Coin Text"), std::to_string(SaveController::Money())) << at;
        EXPECT_EQ(text("Level Text"), "Level " + total + "/1") << at;
        EXPECT_EQ(text("Badge Text"), total) << at;
        const LevelManager* level = LevelManager::Registered();
        ASSERT_NE(level, nullptr);
        const size_t stages = level->CurrentLevelData().stages.size();
        for (size_t i = 0; i < 3; i++) {
            engine::SceneObject* point = rt->Find("Stage Point " + std::to_string(i));
            EXPECT_EQ(point != nullptr, i < stages) << at << ": stage point " << i;
        }
    }

    static constexpr int kFreshFrames = 45;
    engine::CaptureLog log;
    std::unique_ptr<engine::Runtime> rt;
    int frame = 0;
    int loads = 0;

private:
    // A handle: a new manager may take the freed one's address.
    engine::Ref<LevelManager> lastLevel_;
    int sinceLoad_ = -1;
};

} // namespace

TEST_F(FirstFramesTest, BootAndEachReloadDrawTheStoredDisplayAndNoDeveloperTools) {
    struct Case {
        bool dev;
        bool win;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.dev ? "--dev, " : "") + (c.win ? "Continue after a win" : "Try Again"));
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        frame = 0;
        loads = 0;
        Start(c.dev, 3, 120);
        StepUntil([] { return LevelManager::IsPlaying(); }, 120, "the level plays");
        ASSERT_EQ(loads, 1);
        for (int i = 0; i < kFreshFrames; i++)
            Step();

        // The level ends; its panel's Continue reloads the game scene.
        LevelManager::Registered()->LevelEnded(c.win);
        const int stages = static_cast<int>(LevelManager::Registered()->CurrentLevelData().stages.size());
        for (int s = 1; c.win && s < stages; s++) {
            StepUntil([] { return LevelManager::IsPlaying(); }, 120, "the next stage plays");
            LevelManager::Registered()->LevelEnded(true);
        }
        StepUntil([] { return scenes::ObjectScreenPoint("Continue").has_value(); }, 200, "a Continue shows");
        for (int i = 0; i < 30; i++)
            Step(); // the panel fades in
        ASSERT_TRUE(scenes::TapObject("Continue"));
        StepUntil([&] { return loads == 2; }, 3, "the Continue reloads the scene at once");
        for (int i = 0; i < kFreshFrames; i++)
            Step();
        EXPECT_EQ(SaveController::Money(), c.win ? 130 : 120);
        EXPECT_EQ(rt->FindObjectsOfType<Development>(true).size(), 1u);
    }
}
