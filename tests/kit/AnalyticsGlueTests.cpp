/*
 * Checks that game events turn into the right analytics calls and log lines, and that the game
 * scene loads from the two places that ask for it. The event tests run SDKEventHandler and compare
 * the recorded calls and the log as text, with a log sink that also captures their order. The
 * scene tests register a boot and a game scene, then step frames one at a time, because a
 * requested load takes effect at the end of a frame. A marker component in the game scene shows
 * that its objects were really created.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Controllers/LoadSceneController.h"
#include "Scripts/Static/SDKEventHandler.h"
#include "Scripts/Static/SceneLoader.h"
#include "engine/core/Culture.h"
#include "engine/core/Runtime.h"
#include "engine/services/Analytics.h"
#include "support/RuntimeFixture.h"

using engine::AnalyticsCall;
using engine::LogLevel;
using testing_support::RuntimeTest;
using Kind = AnalyticsCall::Kind;

namespace {

// Notes, for each log line, how many analytics calls had been made when it was written.
struct OrderSink : engine::LogSink {
    // Registration follows the object's lifetime, so a sink declared inside a loop hears that
    // round's lines and is taken off the log before it is destroyed.
    OrderSink() { engine::Log::AddSink(this); }
    ~OrderSink() override { engine::Log::RemoveSink(this); }
    void Write(const engine::LogEntry& e) override {
        lines.push_back(e.text);
        // Pushed together with the text, so the same index in both vectors belongs to the same log
        // line.
        callsBefore.push_back(engine::Analytics::Calls().size());
    }
    std::vector<std::string> lines;
    std::vector<size_t> callsBefore;
};

// One expected analytics call: kind, completed flag, level, name.
struct Sdk {
    Kind kind;
    bool completed;
    int level;
    std::string name;
};

// Both overloads write the same layout, so a recorded and an expected call compare as plain
// strings and a mismatch can be read in the failure message.
std::string Describe(const AnalyticsCall& c) {
    return std::to_string(static_cast<int>(c.kind)) + "/" + (c.completed ? "done" : "-") + "/" +
           std::to_string(c.score) + "/" + std::to_string(c.level) + "/" + c.name;
}
// An expected call has no score and writes 0.0f in its place, so a recorded call with a non-zero
// score fails the comparison. A finished level 5 ends in "/done/0.000000/5/", with nothing after
// the last slash because its name is empty.
std::string Describe(const Sdk& s) {
    return std::to_string(static_cast<int>(s.kind)) + "/" + (s.completed ? "done" : "-") + "/" +
           std::to_string(0.0f) + "/" + std::to_string(s.level) + "/" + s.name;
}

class AnalyticsGlueTest : public RuntimeTest {};

} // namespace

TEST_F(AnalyticsGlueTest, EachEventMakesItsCallsInOrderThenOneLogLine) {
    struct Row {
        const char* what;
        std::function<void()> call;
        std::vector<Sdk> sdk;
        const char* line;
    };
    const Row rows[] = {
        {"Start",
         [] { SDKEventHandler::Start(3); },
         {{Kind::GameStarted, false, 3, ""}},
         "SDKEventController.Start(3)"},
        {"Win after the level number went from 4 to 5",
         [] { SDKEventHandler::Win(5); },
         {{Kind::GameFinished, true, 5, ""}, {Kind::CustomEvent, false, 0, "Win:Level:5"}},
         "SDKEventController.Win(5)"},
        {"Lose names the stage in the event, not in the line",
         [] { SDKEventHandler::Lose(7, 2); },
         {{Kind::GameFinished, false, 7, ""}, {Kind::CustomEvent, false, 0, "Lose:Level:7_2"}},
         "SDKEventController.Lose(7)"},
        {"Restart",
         [] { SDKEventHandler::Restart(4); },
         {{Kind::CustomEvent, false, 0, "Restart:4"}},
         "SDKEventController.Restart(4)"},
        {"SlotBooster",
         [] { SDKEventHandler::SlotBooster(6); },
         {{Kind::CustomEvent, false, 0, "ExtraSlot:6"}},
         "SDKEventController.SlotBooster(6)"},
        {"PlayOn, spelt Playon in the line",
         [] { SDKEventHandler::PlayOn(3); },
         {{Kind::CustomEvent, false, 0, "PlayOn:3"}},
         "SDKEventController.Playon(3)"},
        {"a big level number is not grouped",
         [] { SDKEventHandler::Lose(12345, 0); },
         {{Kind::GameFinished, false, 12345, ""}, {Kind::CustomEvent, false, 0, "Lose:Level:12345_0"}},
         "SDKEventController.Lose(12345)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The record must be empty before the call, because both the list of calls and the sink's
        // counts are compared with this row alone. Win makes two calls before its line, so its
        // callsBefore is {2}.
        engine::Analytics::ClearRecord();
        OrderSink sink;
        row.call();

        std::vector<std::string> got, want;
        for (const auto& c : engine::Analytics::Calls())
            got.push_back(Describe(c));
        for (const auto& s : row.sdk)
            want.push_back(Describe(s));
        EXPECT_EQ(got, want);
        EXPECT_EQ(sink.lines, std::vector<std::string>{row.line});
        // The line comes after every analytics call of the operation.
        EXPECT_EQ(sink.callsBefore, std::vector<size_t>{row.sdk.size()});
        // The fixture's log is not cleared between rows, so its count grows by one per row: for
        // the third row the pointer difference is 2 and three lines are expected. This needs row
        // to be a reference into the array, not a copy.
        EXPECT_EQ(log.Count(LogLevel::Info), static_cast<int>(&row - rows) + 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(AnalyticsGlueTest, SendEventOnlyWritesItsLine) {
    // The culture shows in the float row, where 1.5f is written as "1,5" with a decimal comma.
    engine::Culture::Scope culture("de-DE"); // numbers are written in the current culture
    struct Row {
        std::function<void()> call;
        const char* line;
    };
    const Row rows[] = {
        {[] { SDKEventHandler::SendEvent("a", 1); }, "SDKEventController.SendEvent(a, 1)"},
        {[] { SDKEventHandler::SendEvent("a"); }, "SDKEventController.SendEvent(a)"},
        {[] { SDKEventHandler::SendEvent("a", "b c"); }, "SDKEventController.SendEvent(a, b c)"},
        {[] { SDKEventHandler::SendEvent("a", 1.5f); }, "SDKEventController.SendEvent(a, 1,5)"},
        {[] {
             SDKEventHandler::SendEvent("a", std::map<std::string, std::string>{{"k", "v"}});
         },
         "SDKEventController.SendEvent(a, {\"k\": \"v\"})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        log.Clear();
        row.call();
        EXPECT_EQ(log.Lines(LogLevel::Info), std::vector<std::string>{row.line});
    }
    // Checked once after the loop: the record is not cleared between rows, so an analytics call
    // made by one of the overloads would still be there.
    EXPECT_TRUE(engine::Analytics::Calls().empty());
}

namespace {

struct Marker : engine::Component {
    KELO_TYPE(Marker)
};

// Boot scene with the controller, game scene with a marker.
void TwoScenes(engine::Runtime& rt) {
    // The builders run when their scene is loaded, so loading the game scene a second time makes a
    // new Marker.
    rt.RegisterScene(0, "Boot", [] { engine::CreateObject("Boot")->AddComponent<LoadSceneController>(); });
    rt.RegisterScene(1, "Game", [] { engine::CreateObject("Game")->AddComponent<Marker>(); });
}

} // namespace

TEST(LoadSceneControllerTest, TheGameSceneLoadsWhateverTheConsentFlagsSay) {
    // Counts through the four combinations of two flags: bit 0 is ad and bit 1 is tracking, so 2
    // means tracking without ad.
    for (int flags = 0; flags < 4; flags++) {
        const bool ad = flags & 1, tracking = flags & 2;
        SCOPED_TRACE(flags);
        engine::CaptureLog log;
        engine::Runtime rt;
        TwoScenes(rt);
        rt.LoadSceneNow(0);
        // With automatic initialization off, the event comes only from the calls below, and the
        // five frames give the controller time to start and subscribe without a load.
        engine::Analytics::SetAutoInitialize(false);
        engine::Analytics::SetConsent(ad, tracking);
        rt.StepFrames(5);
        EXPECT_EQ(rt.activeScene(), 0); // no event, no load
        engine::Analytics::RaiseInitializationFinished();
        EXPECT_EQ(rt.activeScene(), 0); // asked for; it happens at the end of a frame
        rt.Step();
        EXPECT_EQ(rt.activeScene(), 1);
        EXPECT_NE(rt.FindObjectOfType<Marker>(), nullptr);
        EXPECT_EQ(rt.FindObjectOfType<LoadSceneController>(true), nullptr);
        // The handler stays subscribed after its scene is gone: a further event loads the game
        // scene again.
        engine::Ref<Marker> marker(rt.FindObjectOfType<Marker>());
        // The scene number is 1 before and after this load, so it can't prove a reload. The
        // reference to the old marker can: it goes empty, while a new search finds the
        // replacement.
        engine::Analytics::RaiseInitializationFinished();
        rt.Step();
        EXPECT_FALSE(marker);
        EXPECT_EQ(rt.activeScene(), 1);
        EXPECT_NE(rt.FindObjectOfType<Marker>(), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

TEST(LoadSceneControllerTest, TheStandInsOwnEventLoadsTheGameSceneInTheSecondFrame) {
    engine::Runtime rt;
    TwoScenes(rt);
    rt.LoadSceneNow(0);
    rt.Step(); // the controller starts and subscribes
    EXPECT_EQ(rt.activeScene(), 0);
    rt.Step(); // the event comes, the load follows at the end of the frame
    EXPECT_EQ(rt.activeScene(), 1);
    // The event itself is the one recorded entry; neither the controller nor the scene load adds a
    // call.
    ASSERT_EQ(engine::Analytics::Calls().size(), 1u);
    EXPECT_EQ(engine::Analytics::Calls()[0].kind, Kind::InitializationFinished);
}

namespace {

// Calls the scene loader from its first update, as the kit's win panel does from a button.
struct Continuer : engine::Component {
    KELO_TYPE(Continuer)
    static inline engine::Task<> task;
    void Update() override {
        // A valid task means that the load was already asked for, so later updates don't ask
        // again. The task is static because this component goes away with its scene, while the
        // test still has to read the task afterwards.
        if (!task.IsValid()) task = SceneLoader::LoadScene();
    }
};

} // namespace

TEST_F(AnalyticsGlueTest, SceneLoaderLoadsTheGameSceneAndYieldsOnce) {
    rt->RegisterScene(1, "Game", [] { engine::CreateObject("Game")->AddComponent<Marker>(); });
    // The static task may hold a value from an earlier run, and Update starts nothing while it is
    // valid.
    Continuer::task = {};
    Make("Panel")->AddComponent<Continuer>();
    Frames(1);
    ASSERT_TRUE(Continuer::task.IsValid());
    // The load and the task end in different frames: after the first frame the scene is already
    // replaced, but the task is still waiting at its yield. It finishes in the next frame,
    // although the component that started it is gone.
    EXPECT_FALSE(Continuer::task.IsCompleted());
    EXPECT_EQ(rt->activeScene(), 1); // replaced at the end of the frame
    EXPECT_NE(rt->FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(rt->FindObjectOfType<Continuer>(), nullptr);
    Frames(1);
    EXPECT_TRUE(Continuer::task.IsCompleted());
    EXPECT_FALSE(Continuer::task.IsFaulted());
    // Drops the finished task so that it does not outlive this test's runtime in the static.
    Continuer::task = {};
}
