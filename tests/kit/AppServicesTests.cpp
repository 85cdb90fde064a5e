/*
 * Drives small app services inside a simulated runtime and checks the traces they leave in the
 * preferences, the pending notifications, the log and the renderer. The timed and focus-driven
 * cases add a component to a new object, run one frame so that its start-up work is done, then
 * step seconds or send focus changes by hand. Order matters where start-up reads something: stored
 * times, permission answers and flags are set before that first frame. The material case needs no
 * stepping, as its calls act at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Assets/Notification/Scripts/KNotification.h"
#include "Scripts/Controllers/FrameRateSetter.h"
#include "Scripts/General/Classes/RendererMaterialCollection.h"
#include "Scripts/General/OfflineTime.h"
#include "Scripts/Static/ADSController.h"
#include "engine/core/Culture.h"
#include "engine/services/Notifications.h"
#include "engine/store/Prefs.h"
#include "support/RuntimeFixture.h"

using engine::LogLevel;
using engine::Prefs;
using testing_support::RuntimeTest;
namespace Notify = engine::LocalNotifications;

namespace {

class AppServicesTest : public RuntimeTest {
protected:
    std::vector<std::string> Info() const { return log.Lines(LogLevel::Info); }
    // Compares whole lines, so a longer message that merely contains the text is not counted.
    int InfoCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : Info())
            n += l == line;
        return n;
    }
};

// ---- OfflineTime

TEST_F(AppServicesTest, FirstRunStoresTheTimeAtOnceAndEvery30Seconds) {
    ASSERT_FALSE(Prefs::HasKey(OfflineTime::TimeStampKey));
    Make("offline")->AddComponent<OfflineTime>();
    Frames(1);
    ASSERT_TRUE(Prefs::HasKey(OfflineTime::TimeStampKey));
    const auto stored = engine::Culture::ParseDateTime(Prefs::GetString(OfflineTime::TimeStampKey));
    ASSERT_TRUE(stored);
    EXPECT_LE(std::abs(engine::DateTime::Now().TotalSeconds() - stored->TotalSeconds()), 2);
    EXPECT_FALSE(OfflineTime::OldTimeStamp().empty()) << "the first run's old time is now";
    EXPECT_LE(OfflineTime::GetTimeAway().count(), 2);

    // With the key removed, its return proves a new write: after 29 s it must still be missing,
    // and after 29 + 1.1 = 30.1 s it must be back.
    Prefs::DeleteKey(OfflineTime::TimeStampKey);
    runtime().StepSeconds(29);
    EXPECT_FALSE(Prefs::HasKey(OfflineTime::TimeStampKey));
    runtime().StepSeconds(1.1);
    EXPECT_TRUE(Prefs::HasKey(OfflineTime::TimeStampKey));
}

TEST_F(AppServicesTest, SecondRunReadsThePreviousTimeThenOverwritesIt) {
    const engine::DateTime now = engine::DateTime::Now();
    engine::DateTime hourAgo = now;
    // In the hour after midnight there is no lower hour to take, so the year is lowered instead;
    // the gap is then far above the 3599 s checked below.
    if (hourAgo.hour > 0)
        hourAgo.hour--;
    else
        hourAgo.year--;
    const std::string old = engine::Culture::FormatDateTime(hourAgo);
    // The old time must be stored before the component exists, because its first frame replaces
    // the key with the present time.
    Prefs::SetString(OfflineTime::TimeStampKey, old);
    auto* offline = Make("offline")->AddComponent<OfflineTime>();
    Frames(1);
    EXPECT_EQ(OfflineTime::OldTimeStamp(), old);
    EXPECT_NE(Prefs::GetString(OfflineTime::TimeStampKey), old);
    // One second of slack is left under the full hour of 3600 s.
    EXPECT_GE(OfflineTime::GetTimeAway().count(), 3599);

    // Focus loss and quit write; focus regained does not; a duplicate starts nothing.
    Make("again")->AddComponent<OfflineTime>();
    Frames(1);
    EXPECT_EQ(runtime().FindObjectsOfType<OfflineTime>().size(), 1u);
    // The key is deleted before each trigger, so that its presence afterwards can only come from
    // that trigger and not from an earlier write.
    Prefs::DeleteKey(OfflineTime::TimeStampKey);
    runtime().NotifyFocus(true);
    EXPECT_FALSE(Prefs::HasKey(OfflineTime::TimeStampKey));
    runtime().NotifyFocus(false);
    EXPECT_TRUE(Prefs::HasKey(OfflineTime::TimeStampKey));
    Prefs::DeleteKey(OfflineTime::TimeStampKey);
    runtime().Quit();
    EXPECT_TRUE(Prefs::HasKey(OfflineTime::TimeStampKey));
    EXPECT_EQ(OfflineTime::OldTimeStamp(), old) << "read once per run";
    EXPECT_TRUE(offline->gameObject().IsAlive());
}

// ---- KNotification

TEST_F(AppServicesTest, RemindersFollowFocusAndPermission) {
    // The answer has to be in place before the component is made, since the request goes out
    // during its first frame.
    Notify::SetRequestAnswer(false, "refused by the user");
    auto* n = Make("notify")->AddComponent<KNotification>();
    Frames(1);
    EXPECT_EQ(Info(), (std::vector<std::string>{"init", "no permission detected asking for permission",
                                                "refused by the user"}));
    runtime().NotifyFocus(false);
    EXPECT_TRUE(Notify::Pending().empty()) << "no permission, no reminders";

    Notify::SetPermissionGranted(true);
    // Titles and texts are paired by index, and pair i is due i + 1 days ahead: 24, 48 and 72
    // hours.
    n->title = {"A", "B", "C"};
    n->desc = {"a", "b", "c"};
    runtime().NotifyFocus(false);
    const auto pending = Notify::Pending();
    ASSERT_EQ(pending.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(pending[i].notification.title, n->title[i]);
        EXPECT_EQ(pending[i].notification.text, n->desc[i]);
        EXPECT_EQ(pending[i].notification.delay, std::chrono::hours(24 * (i + 1)));
        EXPECT_EQ(pending[i].notification.smallIcon, "icon_0");
        EXPECT_EQ(pending[i].notification.largeIcon, "icon_1");
        EXPECT_EQ(pending[i].notification.customData, "");
    }
    // Coming back clears the schedule, so the next focus loss starts from an empty list instead of
    // adding to three old reminders.
    runtime().NotifyFocus(true);
    EXPECT_TRUE(Notify::Pending().empty());

    // A shorter text list schedules the pairs that exist and warns.
    n->desc = {"a"};
    // Three titles against one text leave one full pair, so one reminder is pending and one
    // warning is logged.
    runtime().NotifyFocus(false);
    ASSERT_EQ(Notify::Pending().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AppServicesTest, GrantedPermissionIsReportedOnce) {
    Notify::SetPermissionGranted(true);
    auto* n = Make("notify")->AddComponent<KNotification>();
    Frames(1);
    EXPECT_EQ(Info(), (std::vector<std::string>{"init", "already has permission"}));
    EXPECT_EQ(n->title.size(), n->desc.size()) << "the shipped reminders come in pairs";
    // The callback is called by hand with a yes, and adds its own line to the two logged at
    // start-up.
    n->PermissionGranted(true, "ignored");
    EXPECT_EQ(InfoCount("Permission Granted"), 1);
}

// ---- FrameRateSetter, ADSController

TEST_F(AppServicesTest, FrameRateIsCutToAWholeNumber) {
    // The rate is assigned after AddComponent, so the component must read it no earlier than its
    // first frame. Cutting gives 59 where rounding would give 60.
    Make("fps")->AddComponent<FrameRateSetter>()->targetFrameRate = 59.9f;
    Frames(1);
    EXPECT_EQ(runtime().time().targetFrameRate, 59);
}

TEST_F(AppServicesTest, InterstitialLoopLogsAtMostOncePer45Seconds) {
    engine::SceneObject* parent = Make("parent");
    Make("ads", &parent->transform())->AddComponent<ADSController>();
    Frames(1);
    ADSController* ads = ADSController::Instance();
    EXPECT_EQ(ads->transform().parent(), nullptr);
    // The running totals are about 44, 50.5, 93.5 and 100.5 s. The first line comes at 50 s, so at
    // 93.5 s only 43.5 s have passed since it and nothing new may appear; by 100.5 s the gap is
    // over 45 s again.
    runtime().StepSeconds(44);
    EXPECT_EQ(InfoCount("Interstitial"), 0);
    runtime().StepSeconds(6.5); // the 50 s tick
    EXPECT_EQ(InfoCount("Interstitial"), 1);
    runtime().StepSeconds(43);
    EXPECT_EQ(InfoCount("Interstitial"), 1);
    runtime().StepSeconds(7);
    EXPECT_EQ(InfoCount("Interstitial"), 2);
    runtime().Destroy(&ads->gameObject());
    runtime().StepSeconds(120);
    EXPECT_EQ(InfoCount("Interstitial"), 2) << "the loop ends with its object";
}

TEST_F(AppServicesTest, WithoutTheLoopOnlyDirectCallsLog) {
    auto* obj = Make("ads");
    // The object is inactive while the flag is set, so that the component wakes with the loop
    // already off.
    obj->SetActive(false);
    obj->AddComponent<ADSController>()->autoInterstitial = false;
    obj->SetActive(true);
    Frames(1);
    runtime().StepSeconds(10);
    // Direct calls obey the 45 s gap too: at 10 s nothing is logged, at 10 + 40 = 50 s the call
    // goes through.
    ADSController::ShowInterstitial();
    EXPECT_TRUE(log.entries.empty());
    runtime().StepSeconds(40);
    ADSController::ShowInterstitial();
    EXPECT_EQ(InfoCount("Interstitial"), 1);

    bool rewarded = false;
    // No frame runs before the check, so the callback must be called with true inside
    // ShowRewardedVideo itself.
    ADSController::ShowRewardedVideo("shop", [&](bool ok) { rewarded = ok; });
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(Info().back(), "ShowRewardedVideo:shop");
}

// ---- RendererMaterialCollection

TEST_F(AppServicesTest, AssignMaterialChecksItsIndex) {
    log.ExpectError("RendererMaterialCollection: no material set");
    auto* renderer = Make("mesh")->AddComponent<engine::Renderer>();
    const auto red = engine::Material::Create("red"), blue = engine::Material::Create("blue");
    Kelo::RendererMaterialCollection sets{renderer, {{{red}}, {{blue, red}}}};
    sets.AssignMaterial(1);
    EXPECT_EQ(renderer->sharedMaterials(), (std::vector<engine::MaterialPtr>{blue, red}));
    // Two sets make 0 and 1 the valid indices. One past the end and a negative index each log an
    // error and leave the materials of set 1 on the renderer.
    sets.AssignMaterial(2);
    sets.AssignMaterial(-1);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(renderer->sharedMaterials().size(), 2u);
    sets.AssignMaterial(0);
    EXPECT_EQ(renderer->sharedMaterial(), red);
}

} // namespace
