/*
 * Checks the logging helpers, which wrap a message in a colour tag and can send it to two places.
 * The log receives it with a prefix naming the sender's type, and subscribed listeners receive it
 * without that prefix. Two flags on each call switch these outputs separately, and bad arguments
 * are refused before either is written. The listeners and the DebugMode switch are static state
 * that outlives a call, so the tests that change them have to mind what they leave behind. The
 * last test covers the simpler handler, which writes plain text while DebugMode is on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Static/KLog.h"
#include "engine/core/Runtime.h"
#include "support/RuntimeFixture.h"

using engine::LogEntry;
using engine::LogLevel;
using testing_support::RuntimeTest;

namespace {

struct LevelAsset : engine::Object {
    KELO_TYPE(LevelAsset)
};

// A listener owned by the scene, so that a test can destroy it while it is still subscribed.
struct Console : engine::Component {
    KELO_TYPE(Console)
    std::vector<std::string> shown;
    void Show(const std::string& text) { shown.push_back(text); }
};

// A listener outside the engine's object system. Nothing tracks its lifetime, so it must outlive
// every message sent while it is subscribed.
struct Screen {
    std::vector<std::string> shown;
    void Show(const std::string& text) { shown.push_back(text); }
};

const std::string kSenderPrefix = "<color=yellow>[LevelAsset] </color> ";

class KLogTest : public RuntimeTest {
protected:
    // DebugMode is static, and the last test turns it off. Resetting it in the destructor also
    // works when an assertion ends that test early.
    ~KLogTest() override { Kelo::DebugHandler::DebugMode = true; }
    using Line = std::pair<LogLevel, std::string>;
    // Reduces the entries to level and text, so that a whole log can be compared with one expected
    // list.
    std::vector<Line> Lines() const {
        std::vector<Line> out;
        for (const LogEntry& e : log.entries)
            out.emplace_back(e.level, e.text);
        return out;
    }
    LevelAsset asset;
    const engine::Object* sender = &asset; // the run-time type names the line
};

} // namespace

TEST_F(KLogTest, EachCallWritesOneLineAtItsLevelInItsColour) {
    using C = KLog::LogColor;
    struct Case {
        const char* name;
        std::function<void()> call;
        std::pair<LogLevel, std::string> expected;
    };
    const std::vector<Case> cases = {
        {"KMessage, defaults",
         [&] { KLog::KMessage(sender, "hello"); },
         {LogLevel::Info, kSenderPrefix + "<color=#FFEB04>hello</color>"}},
        {"KError, red",
         [&] { KLog::KError(sender, "bad cell", C::Red); },
         {LogLevel::Error, kSenderPrefix + "<color=#ED4242>bad cell</color>"}},
        {"KWarning, green",
         [&] { KLog::KWarning(sender, "w", C::Green); },
         {LogLevel::Warning, kSenderPrefix + "<color=#62ED42>w</color>"}},
        {"Log.Message, blue",
         [&] { KLog::Log::Message(sender, "b", C::Blue); },
         {LogLevel::Info, kSenderPrefix + "<color=#4B42ED>b</color>"}},
        {"Log.Error, magenta",
         [&] { KLog::Log::Error(sender, "m", C::Magenta); },
         {LogLevel::Error, kSenderPrefix + "<color=#FF00FF>m</color>"}},
        {"core, warning, empty message",
         [&] { KLog::Log::Message(sender, {}, LogLevel::Warning); },
         {LogLevel::Warning, kSenderPrefix + "<color=#FFEB04></color>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        c.call();
        // Comparing the complete list also catches an extra line, which a search for the expected
        // text would miss.
        EXPECT_EQ(Lines(), (std::vector<Line>{c.expected}));
    }
}

TEST_F(KLogTest, DebuggingAndShowToPlayerDecideWhereTheTextGoes) {
    const std::string colored = "<color=#FFEB04>note</color>";
    struct Case {
        bool debugging, showToPlayer, subscriber;
        size_t lines;
        std::vector<std::string> shown;
    };
    // The number of lines follows debugging alone, and the shown text needs both showToPlayer and
    // a subscriber. In the second row debugging is off, so the log stays empty while the screen
    // still gets the coloured text.
    const std::vector<Case> cases = {
        {false, false, true, 0, {}},      {false, true, true, 0, {colored}}, {true, true, false, 1, {}},
        {true, true, true, 1, {colored}}, {true, false, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "debugging " << c.debugging << ", showToPlayer " << c.showToPlayer
                                        << ", subscriber " << c.subscriber);
        log.Clear();
        KLog::ClearLogActions();
        Screen screen;
        // The screen lives for one pass of the loop only. The clearing at the end of the pass
        // removes the listener before the object it points to is gone.
        if (c.subscriber) KLog::AddLogAction(&screen, &Screen::Show);
        KLog::KMessage(sender, "note", KLog::LogColor::Yellow, c.debugging, c.showToPlayer);
        EXPECT_EQ(log.entries.size(), c.lines);
        EXPECT_EQ(screen.shown, c.shown);
        KLog::ClearLogActions();
    }
}

TEST_F(KLogTest, LevelsOtherThanInfoWarningAndErrorAreRefusedBeforeAnythingIsWritten) {
    Screen screen;
    KLog::AddLogAction(&screen, &Screen::Show);
    for (LogLevel level : {LogLevel::Assert, LogLevel::Exception}) {
        try {
            // Both outputs are switched on here, so an empty log and an empty screen afterwards
            // prove that the level is checked first.
            KLog::Log::Message(sender, "x", level, KLog::LogColor::Yellow, true, true);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("logType"), std::string::npos) << e.what();
        }
    }
    // The value 9 is cast in from outside the colours the helper accepts, and it is refused with
    // the same exception type as a bad level.
    EXPECT_THROW(KLog::KMessage(sender, "x", static_cast<KLog::LogColor>(9)), std::out_of_range);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(screen.shown.empty());
}

TEST_F(KLogTest, SenderIsRequiredOnlyWhileDebugging) {
    Screen screen;
    KLog::AddLogAction(&screen, &Screen::Show);
    // The player's text carries no sender, yet the call still throws and shows nothing, because
    // the log line needs one.
    EXPECT_THROW(KLog::KError(nullptr, "x", KLog::LogColor::Yellow, true, true), std::invalid_argument);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(screen.shown.empty());
    // With debugging off no prefix is built, so a null sender is accepted and the text reaches the
    // screen.
    KLog::KError(nullptr, "x", KLog::LogColor::Yellow, false, true);
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"<color=#FFEB04>x</color>"}));
}

TEST_F(KLogTest, LogActionListenersAreRemovedByEqualityAndSkippedOnceTheirTargetIsGone) {
    Screen screen;
    auto* console = Make("Console")->AddComponent<Console>();
    KLog::AddLogAction(&screen, &Screen::Show);
    KLog::AddLogAction(console, &Console::Show);
    KLog::AddLogAction(&screen, &Screen::Show);
    // The screen was subscribed twice, and one removal takes away one of the two equal
    // subscriptions. It therefore receives "a" once and not twice.
    KLog::RemoveLogAction(&screen, &Screen::Show);
    KLog::KMessage(sender, "a", KLog::LogColor::Yellow, false, true);
    EXPECT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(console->shown.size(), 1u);

    // The console is destroyed without being unsubscribed, so the listener list itself has to
    // notice that its target is gone.
    runtime().Destroy(&console->gameObject());
    Frames(1);
    KLog::KMessage(sender, "b", KLog::LogColor::Yellow, false, true); // must not reach the freed console
    // One message before and one after the destruction: the remaining listener is still served
    // when a dead one is skipped.
    EXPECT_EQ(screen.shown.size(), 2u);
}

TEST_F(KLogTest, DebugHandlerWritesOnlyWhileDebugModeIsOn) {
    log.ExpectErrors(); // the handler is asked to write error lines
    Kelo::DebugHandler::DebugMode = false;
    Kelo::DebugHandler::Log("quiet");
    Kelo::DebugHandler::Log("quiet", sender);
    Kelo::DebugHandler::LogError("quiet");
    Kelo::DebugHandler::LogError("quiet", sender);
    // Values other than strings are accepted too. The number 42 appears as the text "42" once the
    // mode is on.
    Kelo::DebugHandler::Log(42);
    Kelo::DebugHandler::LogError(4.5, sender);
    EXPECT_TRUE(log.entries.empty());

    Kelo::DebugHandler::DebugMode = true;
    Kelo::DebugHandler::Log("plain <b>text</b>");
    Kelo::DebugHandler::Log("with context", sender);
    Kelo::DebugHandler::LogError("failed");
    Kelo::DebugHandler::LogError(42, sender);
    // The text arrives unchanged, with neither colour nor sender prefix, even when a context
    // object is given.
    EXPECT_EQ(Lines(), (std::vector<Line>{{LogLevel::Info, "plain <b>text</b>"},
                                          {LogLevel::Info, "with context"},
                                          {LogLevel::Error, "failed"},
                                          {LogLevel::Error, "42"}}));
}
