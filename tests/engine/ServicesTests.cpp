/*
 * Checks the haptics, analytics, notification and log console services and the events file they
 * write to. Calls are recorded in memory with their frame, whether or not a file is open, and an
 * open file also gets one JSON line per call. The services are reached through static functions,
 * so a test makes its calls, steps frames where time matters, and then reads the shared record
 * back. The last two tests cover the bounded record itself: old entries fall out while the counts
 * go on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "engine/services/Events.h"
#include "engine/services/Haptics.h"
#include "engine/services/LogConsole.h"
#include "engine/services/Notifications.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using testing_support::RuntimeTest;
using namespace std::chrono_literals;

namespace {

class ServicesTest : public RuntimeTest {};

// Subscribes to the analytics initialisation when it starts, as the boot scene's loader does.
struct InitWaiter : Component {
    KELO_TYPE(InitWaiter)
    std::vector<int> framesCalled;
    // These hold the flags of the latest call, while framesCalled gets an entry per call, so a
    // repeated raise would show.
    bool ad = false, tracking = false;
    void Start() override {
        // Passing this as the owner ties the listener to the component: once it is destroyed, the
        // callback, which writes to its fields, is not run.
        Analytics::AddInitializationFinishedListener(this, [this](bool a, bool t) {
            framesCalled.push_back(Time::frameCount());
            ad = a;
            tracking = t;
        });
    }
};

// The process id keeps test processes that run at the same time out of each other's files. The
// file itself is not created here.
std::filesystem::path TempFile(const char* tag) {
    return std::filesystem::temp_directory_path() /
           ("kelo-" + std::string(tag) + "-" + std::to_string(::getpid()) + ".jsonl");
}

// Each line has to be a complete JSON value, as parse throws on anything else, an empty line
// included. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

} // namespace

TEST_F(ServicesTest, HapticsRecordsEveryPresetWithItsFrame) {
    const std::pair<HapticPreset, const char*> presets[] = {
        {HapticPreset::Selection, "selection"}, {HapticPreset::Success, "success"},
        {HapticPreset::Warning, "warning"},     {HapticPreset::Failure, "failure"},
        {HapticPreset::LightImpact, "light"},   {HapticPreset::MediumImpact, "medium"},
        {HapticPreset::HeavyImpact, "heavy"},   {HapticPreset::RigidImpact, "rigid"},
        {HapticPreset::SoftImpact, "soft"}};
    for (const auto& [preset, name] : presets) {
        // Stepping before each play gives every preset a frame of its own: the one at index i is
        // recorded in frame i + 1.
        Frames(1);
        Haptics::Play(preset);
        EXPECT_EQ(HapticPresetName(preset), name);
    }
    Haptics::Play(HapticPreset::Selection); // twice in one frame: both kept
    const auto& played = Haptics::Played();
    ASSERT_EQ(played.size(), 10u);
    for (size_t i = 0; i < 9; i++) {
        EXPECT_EQ(played[i].preset, presets[i].first);
        EXPECT_EQ(played[i].frame, static_cast<int>(i) + 1);
    }
    // The tenth play shares frame 9 with the ninth, as no frame passed between them.
    EXPECT_EQ(played[9].frame, 9);
    EXPECT_EQ(Haptics::Count(HapticPreset::Selection), 2);
    Haptics::ClearRecord();
    EXPECT_TRUE(Haptics::Played().empty());
}

TEST_F(ServicesTest, AnalyticsKeepsTheGameEventsInOrder) {
    // The arguments are read back below as completed, score and level.
    Analytics::GameFinished(false, 0, 7);
    Analytics::CustomEvent("Lose:Level:7_2");
    Analytics::GameStarted(8);
    const auto& calls = Analytics::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, AnalyticsCall::Kind::GameFinished);
    EXPECT_FALSE(calls[0].completed);
    EXPECT_EQ(calls[0].score, 0);
    EXPECT_EQ(calls[0].level, 7);
    EXPECT_EQ(calls[1].kind, AnalyticsCall::Kind::CustomEvent);
    EXPECT_EQ(calls[1].name, "Lose:Level:7_2");
    EXPECT_EQ(calls[2].kind, AnalyticsCall::Kind::GameStarted);
    EXPECT_EQ(calls[2].level, 8);
}

TEST_F(ServicesTest, AnalyticsInitialisationIsRaisedOnceOnTheFrameAfterTheFirstSubscriber) {
    Frames(3);
    EXPECT_FALSE(Analytics::initializationRaised()) << "nobody asked yet";
    // Set before anyone subscribes; the two different values show that ad and tracking reach the
    // listener in the right order.
    Analytics::SetConsent(false, true);
    auto* first = Make("Boot")->AddComponent<InitWaiter>();
    Frames(1); // frame 4: subscribes in its start
    EXPECT_TRUE(first->framesCalled.empty());
    auto* second = Make("Second")->AddComponent<InitWaiter>();
    Frames(1); // frame 5: raised before the updates, then the second subscribes
    EXPECT_EQ(first->framesCalled, (std::vector<int>{5}));
    EXPECT_FALSE(first->ad);
    EXPECT_TRUE(first->tracking);
    Frames(5);
    EXPECT_EQ(first->framesCalled.size(), 1u) << "raised once";
    EXPECT_TRUE(second->framesCalled.empty()) << "a listener after the raise is not called";
    int inits = 0;
    for (const auto& c : Analytics::Calls())
        inits += c.kind == AnalyticsCall::Kind::InitializationFinished;
    EXPECT_EQ(inits, 1);
}

TEST_F(ServicesTest, AnalyticsInitialisationSkipsDestroyedOwnersAndCanBeHeldOrRaisedByATest) {
    // Has to come before the first subscription, which would otherwise set off the automatic raise
    // on the next frame.
    Analytics::SetAutoInitialize(false);
    auto* gone = Make("Gone")->AddComponent<InitWaiter>();
    int plain = 0;
    // Adds 100 so that a call to this removed listener could not be mistaken for the single 1 the
    // remaining one adds.
    const int id = Analytics::AddInitializationFinishedListener([&](bool, bool) { plain += 100; });
    Analytics::AddInitializationFinishedListener([&](bool ad, bool tracking) { plain += ad && tracking; });
    Analytics::RemoveInitializationFinishedListener(id);
    // The first of these frames also runs the component's Start, so it has subscribed by the time
    // it is destroyed.
    Frames(30);
    EXPECT_FALSE(Analytics::initializationRaised()) << "held";
    runtime().Destroy(&gone->gameObject());
    Frames(1);

    Analytics::RaiseInitializationFinished();
    // Exactly 1 means that the remaining listener ran once and got true for both flags.
    EXPECT_EQ(plain, 1);
    Analytics::SetAutoInitialize(true);
    Frames(3);
    EXPECT_EQ(plain, 1) << "a raise by the test stands for the automatic one";
}

TEST_F(ServicesTest, NotificationsFollowThePermissionAndKeepPendingOnes) {
    LocalNotifications::Initialize();
    EXPECT_TRUE(LocalNotifications::initialized());
    EXPECT_FALSE(LocalNotifications::HasPermission());
    // An id of 0 stands for a refused notification; accepted ones get an id above 0.
    EXPECT_EQ(LocalNotifications::Schedule({"Title", "Text", 24h, "icon_0", "icon_1", ""}), 0);
    EXPECT_TRUE(LocalNotifications::Pending().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no permission"));

    // Sets what the next request will be answered with. The callback runs within
    // RequestPermission, as both answers are checked without a frame in between.
    LocalNotifications::SetRequestAnswer(false, "denied by user");
    std::vector<std::pair<bool, std::string>> answers;
    auto record = [&](bool granted, const std::string& message) { answers.emplace_back(granted, message); };
    LocalNotifications::RequestPermission(record);
    LocalNotifications::SetRequestAnswer(true, "");
    LocalNotifications::RequestPermission(record);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{false, "denied by user"}, {true, ""}}));
    EXPECT_TRUE(LocalNotifications::HasPermission());

    const char* titles[] = {"Come back", "We miss you", "Leaves wait"};
    for (int i = 0; i < 3; i++)
        EXPECT_GT(LocalNotifications::Schedule({titles[i], "desc", 24h * (i + 1), "icon_0", "icon_1", ""}),
                  0);
    // Due first but scheduled last: it is found at index 3 below, so the pending list keeps the
    // order of scheduling and not of delivery.
    const int soon = LocalNotifications::Schedule({"Soon", "", 0.5s, "icon_0", "icon_1", "data"});
    auto pending = LocalNotifications::Pending();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[1].notification.title, "We miss you");
    // The delay is held in seconds, so the second notification's 24h x 2 reads as 172800.
    EXPECT_DOUBLE_EQ(pending[1].notification.delay.count(), 48 * 3600.0);
    EXPECT_EQ(pending[3].id, soon);
    EXPECT_EQ(pending[3].notification.customData, "data");

    // 31 frames are about 0.52 s, just past the 0.5 s delay, and the three that wait for days
    // stay.
    Frames(31);
    EXPECT_EQ(LocalNotifications::Pending().size(), 3u) << "a notification whose time came was delivered";
    LocalNotifications::CancelAll();
    EXPECT_TRUE(LocalNotifications::Pending().empty());

    using K = NotificationCall::Kind;
    std::vector<K> kinds;
    for (const auto& c : LocalNotifications::Calls())
        kinds.push_back(c.kind);
    // The first Schedule is the refused one: a call is recorded even when it has no effect. Asking
    // for permission is recorded too, while reading Pending() or setting the answer is not.
    EXPECT_EQ(kinds, (std::vector<K>{K::Initialize, K::HasPermission, K::Schedule, K::RequestPermission,
                                     K::RequestPermission, K::HasPermission, K::Schedule, K::Schedule,
                                     K::Schedule, K::Schedule, K::CancelAll}));
    // Index 6 is the first Schedule after permission was granted.
    EXPECT_EQ(LocalNotifications::Calls()[6].notification.title, "Come back");
}

TEST_F(ServicesTest, LogConsoleKeepsTheLastLinesWhetherShownOrNot) {
    SceneObject* holder = Make("Console");
    // The console is added to an inactive object and still collects lines.
    holder->SetActive(false);
    auto* console = holder->AddComponent<LogConsole>(3);
    EXPECT_FALSE(console->shown());
    for (int i = 1; i <= 5; i++)
        Log::Info("line " + std::to_string(i));
    Log::Warning("<color=yellow>careful</color>");
    ASSERT_EQ(console->lines().size(), 3u);
    EXPECT_EQ(console->lines().front().text, "line 4");
    EXPECT_EQ(console->lines().back().level, LogLevel::Warning);
    // The console keeps the tags in the text; taking them out is left to whoever shows the line.
    EXPECT_EQ(console->lines().back().text, "<color=yellow>careful</color>");

    holder->SetActive(true);
    EXPECT_TRUE(console->shown());
    // A smaller capacity drops the surplus lines at once, not at the next log call.
    console->SetCapacity(1);
    EXPECT_EQ(console->lines().size(), 1u);
    runtime().Destroy(holder);
    Frames(1);
    Log::Info("after the console"); // its sink is gone with it
}

TEST_F(ServicesTest, EventsFileGetsOneJsonLinePerCallWithFrameAndTime) {
    const auto path = TempFile("events");
    // OpenFile appends, so lines left by an earlier run would spoil the counts.
    std::filesystem::remove(path);
    Haptics::Play(HapticPreset::Failure); // no file yet: recorded only
    ASSERT_TRUE(Events::OpenFile(path.string()));
    Frames(2);
    Haptics::Play(HapticPreset::Selection);
    Analytics::GameFinished(true, 0, 5);
    Frames(1);
    Analytics::CustomEvent("Win:Level:5");
    LocalNotifications::SetPermissionGranted(true);
    LocalNotifications::Schedule({"T", "X", 24h, "icon_0", "icon_1", ""});
    SceneObject* console = Make("Console");
    console->AddComponent<LogConsole>();
    // Showing and hiding the console are calls of their own in the file, and give its last two
    // lines.
    console->SetActive(false);
    EXPECT_TRUE(Events::Close()) << "every line was written";
    Haptics::Play(HapticPreset::Success); // closed again

    const auto lines = ReadLines(path);
    // Selection, game finished, custom event, the schedule, shown and hidden. Granting the
    // permission writes no line.
    ASSERT_EQ(lines.size(), 6u);
    // Two frames are 2 / 60 s, written with six decimals.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"frame":2,"time":0.033333,"service":"haptics",
                                                 "call":"play","preset":"selection"})"));
    EXPECT_EQ(lines[1]["call"], "game_finished");
    EXPECT_EQ(lines[1]["completed"], true);
    EXPECT_EQ(lines[1]["level"], 5);
    EXPECT_EQ(lines[2]["frame"], 3);
    EXPECT_EQ(lines[2]["name"], "Win:Level:5");
    EXPECT_EQ(lines[3]["service"], "notifications");
    EXPECT_EQ(lines[3]["delay"], 86400.0);
    EXPECT_EQ(lines[3]["large_icon"], "icon_1");
    EXPECT_EQ(lines[4]["call"], "shown");
    EXPECT_EQ(lines[5]["call"], "hidden");
    // The play before the file was opened and the one after it was closed are in the record too.
    EXPECT_EQ(Haptics::Played().size(), 3u);

    // A later run appends.
    ASSERT_TRUE(Events::OpenFile(path.string()));
    Haptics::Play(HapticPreset::Warning);
    Events::Close();
    EXPECT_EQ(ReadLines(path).size(), 7u);
    std::filesystem::remove(path);
}

TEST_F(ServicesTest, EventsFileOnAFullDiskIsLoggedOnceAndItsCloseSaysSo) {
    log.ExpectError("Cannot write to the events file /dev/full");
    // On Linux this device opens normally but refuses each write for lack of space, so the failure
    // shows when lines are written and not on opening.
    ASSERT_TRUE(Events::OpenFile("/dev/full"));
    Haptics::Play(HapticPreset::Selection);
    Haptics::Play(HapticPreset::Failure);
    // Close reports the failed writes, and it still closes the file, so the second call has
    // nothing to complain about.
    EXPECT_FALSE(Events::Close());
    EXPECT_TRUE(Events::Close()) << "nothing open any more";
}

TEST_F(ServicesTest, EventsFileThatCannotBeOpenedIsLogged) {
    log.ExpectError("Cannot open the events file");
    EXPECT_FALSE(Events::OpenFile("/nonexistent-dir/events.jsonl"));
    EXPECT_FALSE(Events::IsOpen());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent-dir/events.jsonl"));
    // A failed opening leaves the record in memory working.
    Haptics::Play(HapticPreset::Selection);
    EXPECT_EQ(Haptics::Played().size(), 1u);
}

// A long run keeps only the last records: the ring drops the oldest, in order, and reuses its slots.
TEST_F(ServicesTest, RecordersKeepTheLastRecordsInOrder) {
    struct Call {
        int value = 0;
        std::string text;
        int frame = 0;
    };
    // Room for three records, so seven calls go round the ring more than twice.
    Events::Recorder<Call> recorder(3);
    for (int i = 1; i <= 7; i++) {
        Frames(1);
        // Returns the slot to fill in. The test never sets frame, yet the last record reads 7
        // below: the recorder stamps it.
        Call& c = recorder.RecordInPlace();
        c.value = i;
        c.text.assign(std::string(40, static_cast<char>('a' + i)));
    }
    const auto& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 3u);
    std::vector<int> values;
    for (const Call& c : calls)
        values.push_back(c.value);
    EXPECT_EQ(values, (std::vector<int>{5, 6, 7}));
    // The oldest record left is the fifth, and 'a' + 5 is 'f'.
    EXPECT_EQ(calls.front().text, std::string(40, 'f'));
    EXPECT_EQ(calls.back().frame, 7);
    EXPECT_EQ(calls.end() - calls.begin(), 3);
    recorder.Clear();
    EXPECT_TRUE(recorder.calls().empty());
    // A cleared recorder takes new records as before.
    recorder.Record({9, "x", 0});
    EXPECT_EQ(recorder.calls().back().value, 9);
}

// Counts are of every play, also of those the ring no longer holds.
TEST_F(ServicesTest, HapticCountsOutlastTheRing) {
    // Ten more plays than the ring holds, so the counts must come from somewhere other than the
    // kept records.
    const int n = static_cast<int>(Events::kRecordCapacity) + 10;
    for (int i = 0; i < n; i++)
        Haptics::Play(i % 2 ? HapticPreset::Failure : HapticPreset::Success);
    EXPECT_EQ(Haptics::Played().size(), Events::kRecordCapacity);
    EXPECT_EQ(Haptics::Count(HapticPreset::Failure), n / 2);
    // Odd indices play Failure, so the last play is one when n is even. This relies on
    // kRecordCapacity being even.
    EXPECT_EQ(Haptics::Played().back().preset, HapticPreset::Failure);
    // Clearing the record resets the counts along with it.
    Haptics::ClearRecord();
    EXPECT_EQ(Haptics::Count(HapticPreset::Failure), 0);
}
