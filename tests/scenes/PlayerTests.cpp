/*
 * Exercises the player at three levels: command lines through ParseOptions, exit codes through
 * player::Main, and whole headless runs through player::Player. The parsing and exit code tests
 * walk tables, one row per command line. The run tests share a fixture that gives them a private
 * folder, a captured log and a list of notes. A probe component reaches that list through a static
 * pointer, because the runtime builds the component and the test never holds it. What a run did is
 * then judged from its return code, the notes, the log and the files it left in the folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Player.h"
#include "PlayerOptions.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/services/Events.h"
#include "engine/store/KeyValueStore.h"
#include "support/RuntimeFixture.h"

using namespace engine;
using player::ParseOptions;
using player::PlayerOptions;

namespace fs = std::filesystem;

namespace {

// An accepted command line and the check for its parsed result. The check is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct Good {
    std::vector<std::string> args;
    void (*check)(const PlayerOptions&);
};

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// alike. The callers look for known text, which neither would satisfy.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    explicit TempDir(const char* tag)
        : path_(fs::temp_directory_path() /
                (std::string("kelo-player-") + tag + "-" + std::to_string(::getpid()))) {
        // Process ids come round again, so a folder left by a killed run may already have this
        // name. Clearing it keeps an old prefs.kv or log from being taken for this run's output.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    // Returns a string rather than a path so that it drops straight into the option fields. The
    // name has to be relative: std::filesystem lets an absolute one replace the folder.
    std::string operator/(const char* name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

TEST(PlayerOptions, GoodCommandLines) {
    const Good rows[] = {
        {{},
         [](const PlayerOptions& o) {
             EXPECT_FALSE(o.headless);
             // With -1 no frame count ends the run; AStopRequestedByTheGameEndsTheRun relies on
             // that.
             EXPECT_EQ(o.frames, -1);
             EXPECT_DOUBLE_EQ(o.fixedDt, 1.0 / 60.0);
             // Tells a step the user gave from the default one, which the value alone could not do
             // for 1/60.
             EXPECT_FALSE(o.fixedDtGiven);
             EXPECT_EQ(o.width, 540);
             EXPECT_EQ(o.height, 960);
             EXPECT_TRUE(o.dataDir.empty());
         }},
        {{"--headless", "--frames", "60"},
         [](const PlayerOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 60);
         }},
        {{"--frames", "0"}, [](const PlayerOptions& o) { EXPECT_EQ(o.frames, 0); }},
        {{"--fixed-dt", "0.02"},
         [](const PlayerOptions& o) {
             EXPECT_DOUBLE_EQ(o.fixedDt, 0.02);
             EXPECT_TRUE(o.fixedDtGiven);
         }},
        {{"--fixed-dt=1e-3", "--size=1080x1920"},
         [](const PlayerOptions& o) {
             // This row also covers the "--name=value" form and a number with an exponent.
             EXPECT_DOUBLE_EQ(o.fixedDt, 0.001);
             EXPECT_EQ(o.width, 1080);
             EXPECT_EQ(o.height, 1920);
         }},
        {{"--size", "1x1"}, [](const PlayerOptions& o) { EXPECT_EQ(o.width * o.height, 1); }},
        {{"--fixed-dt", "0.0001"}, [](const PlayerOptions& o) { EXPECT_DOUBLE_EQ(o.fixedDt, 0.0001); }},
        // Up to the longest frame time the real clock steps.
        {{"--fixed-dt", "0.3333"}, [](const PlayerOptions& o) { EXPECT_DOUBLE_EQ(o.fixedDt, 0.3333); }},
        {{"--data-dir", "/tmp/d", "--script", "s.txt", "--screenshot", "shot.png", "--events", "ev.jsonl",
          "--log", "run.log", "--assets", "/a"},
         [](const PlayerOptions& o) {
             EXPECT_EQ(o.dataDir, "/tmp/d");
             EXPECT_EQ(o.script, "s.txt");
             EXPECT_EQ(o.screenshot, "shot.png");
             EXPECT_EQ(o.events, "ev.jsonl");
             EXPECT_EQ(o.log, "run.log");
             EXPECT_EQ(o.assets, "/a");
         }},
        {{"--frames", "5", "--frames", "7"},
         [](const PlayerOptions& o) { EXPECT_EQ(o.frames, 7); }}, // last wins
        {{"--log", "--weird-name"}, [](const PlayerOptions& o) { EXPECT_EQ(o.log, "--weird-name"); }},
        {{"--help"}, [](const PlayerOptions& o) { EXPECT_TRUE(o.help); }},
        {{"--scene", "90"}, [](const PlayerOptions& o) { EXPECT_EQ(o.scene, 90); }},
        {{"--level", "0", "--seed", "18446744073709551615", "--state", "s.json"},
         [](const PlayerOptions& o) {
             EXPECT_EQ(o.level, 0);
             // The largest unsigned 64-bit value, 2^64 - 1. The table of refused lines holds the
             // number one higher, so the two rows pin the limit from both sides.
             EXPECT_EQ(o.seed, 18446744073709551615ULL);
             EXPECT_EQ(o.state, "s.json");
         }},
        {{"--headless"},
         [](const PlayerOptions& o) {
             EXPECT_EQ(o.level, -1); // the stored level stays
             // An absent seed is kept apart from every number, so 0 need not double as "none".
             EXPECT_FALSE(o.seed.has_value());
         }},
    };
    for (const Good& row : rows) {
        std::string joined;
        for (const auto& a : row.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        // New options for each row, so a value set by one command line cannot satisfy the check of
        // the next.
        PlayerOptions o;
        std::string error;
        // A refused line ends the whole test here, as checking options that were never filled in
        // would only add misleading failures.
        ASSERT_TRUE(ParseOptions(row.args, o, error)) << error;
        row.check(o);
    }
}

TEST(PlayerOptions, BadCommandLinesAreRefusedWithAReason) {
    const struct {
        std::vector<std::string> args;
        // A piece of the expected message, looked up with find, so a row may give just its
        // beginning.
        const char* reason;
    } rows[] = {
        {{"--frame", "5"}, "unknown option --frame"},
        {{"--scene", "-1"}, "--scene wants"},
        {{"extra"}, "unknown option extra"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames wants"},
        {{"--frames", "5x"}, "--frames wants"},
        {{"--frames", "+5"}, "--frames wants"},
        {{"--frames", "99999999999"}, "--frames wants"},
        {{"--frames="}, "--frames needs a value"},
        {{"--fixed-dt", "0"}, "--fixed-dt wants"},
        {{"--fixed-dt", "-0.1"}, "--fixed-dt wants"},
        {{"--fixed-dt", "inf"}, "--fixed-dt wants"},
        {{"--fixed-dt", "nan"}, "--fixed-dt wants"},
        {{"--fixed-dt", "fast"}, "--fixed-dt wants"},
        // Frame times the clocks cannot hold: a float step of 0, an infinite game time.
        {{"--fixed-dt", "1e-300"}, "--fixed-dt wants"},
        {{"--fixed-dt", "1e300"}, "--fixed-dt wants"},
        {{"--fixed-dt", "0.00009"}, "--fixed-dt wants"},
        {{"--fixed-dt", "60.5"}, "--fixed-dt wants"},
        // Longer than any frame of the real clock (level 1's set-up would fall due before its stage).
        {{"--fixed-dt", "0.34"}, "--fixed-dt wants a number of seconds from 0.0001 to 0.3333 (the longest"},
        {{"--fixed-dt", "1"}, "--fixed-dt wants"},
        {{"--fixed-dt", "60"}, "--fixed-dt wants"},
        {{"--size", "540"}, "--size wants"},
        {{"--size", "0x960"}, "--size wants"},
        {{"--size", "540x"}, "--size wants"},
        {{"--size", "540x960x2"}, "--size wants"},
        {{"--size", "-540x960"}, "--size wants"},
        {{"--size", "99999x960"}, "--size wants"},
        {{"--size", "540 x960"}, "--size wants"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script"}, "--script needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--level", "-1"}, "--level wants"},
        {{"--level", "1e3"}, "--level wants"},
        {{"--seed", "-5"}, "--seed wants"},
        {{"--seed", "18446744073709551616"}, "--seed wants"},
        {{"--state"}, "--state needs a value"},
    };
    for (const auto& row : rows) {
        std::string joined;
        for (const auto& a : row.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        PlayerOptions o;
        // A marker that is neither the default of -1 nor a number used in the rows. If "--frames
        // 5x" stored its 5 before being refused, the last check of the loop would see it.
        o.frames = 123;
        std::string error;
        EXPECT_FALSE(ParseOptions(row.args, o, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        EXPECT_EQ(o.frames, 123); // untouched on failure
    }
}

// Expects 0 for a run or help that went well, 1 for a run that failed and 2 for a refused command
// line. The rows run in order and share one data folder, so a later run starts with whatever the
// earlier ones stored there.
TEST(PlayerMain, ExitCodes) {
    TempDir dir("main");
    const std::string data = dir.path().string();
    // Opening a fifo for reading normally blocks until a writer appears, and none does here. A
    // player that simply opened it as a script would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first row runs.
    std::ofstream(dir / "noisy.txt") << "this line is no event\n";
    const struct {
        std::vector<std::string> args;
        int code;
        // Stays null in rows that give only arguments and a code; the log is not searched for
        // those.
        const char* line = nullptr; // an error line the run logs
    } rows[] = {
        {{"--headless", "--frames", "3", "--data-dir", data}, 0},
        {{"--headless", "--frames", "0", "--data-dir", data}, 0},
        {{"--help"}, 0},
        {{"--headless", "--frames", "nope"}, 2},
        {{"--bogus"}, 2},
        {{"--headless", "--frames", "3", "--data-dir", data, "--script", dir / "missing.txt"}, 1},
        // A folder is no script (it used to read as an empty one).
        {{"--headless", "--frames", "3", "--data-dir", data, "--script", data},
         1,
         "Cannot read the pointer script"},
        // Neither may hang nor read without end.
        {{"--headless", "--frames", "3", "--data-dir", data, "--script", "/dev/zero"},
         1,
         "Cannot read the pointer script /dev/zero: it is not a regular file"},
        {{"--headless", "--frames", "3", "--data-dir", data, "--script", dir / "fifo"},
         1,
         "Cannot read the pointer script"},
        {{"--headless", "--frames", "3", "--fixed-dt", "1e-300"}, 2},
        {{"--headless", "--frames", "3", "--fixed-dt", "0.5"}, 2},
        // Output files that cannot be written whole.
        {{"--headless", "--frames", "3", "--data-dir", data, "--scene", "90", "--state", "/dev/full"},
         1,
         "Cannot write the game state to /dev/full"},
        {{"--headless", "--frames", "3", "--data-dir", data, "--state", dir / "no/such/folder/state.json"},
         1,
         "Cannot write the game state"},
        {{"--headless", "--frames", "3", "--data-dir", data, "--screenshot", "/dev/full"},
         1,
         "cannot write the screenshot"},
        {{"--headless", "--frames", "3", "--data-dir", data, "--script", dir / "noisy.txt", "--log",
          "/dev/full"},
         1,
         "Player: the log file /dev/full is not written whole"},
        {{"--headless", "--frames", "3", "--data-dir", data, "--events", "/dev/full"},
         1,
         "Player: the events file /dev/full is not written whole"},
    };
    CaptureLog log;
    for (const auto& row : rows) {
        // Main takes its arguments as the system passes them, so the program name comes first.
        std::vector<std::string> argv{"kelo-game"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        // The pointers are taken only once argv is complete. Growing the vector later could move
        // the strings and leave the pointers dangling.
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] + " " + argv.back() : "");
        // Both streams are captured and joined, so the usage text is found whichever one it goes
        // to. Each capture must be fetched before the next row starts a new one.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = player::Main(static_cast<int>(raw.size()), raw.data());
        const std::string out =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, row.code);
        // The usage text is demanded only with code 2; the help row returns 0 and is not checked
        // for it.
        if (row.code == 2) {
            EXPECT_NE(out.find("usage: kelo-game"), std::string::npos) << out;
        }
        if (row.line) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, row.line)) << row.line;
        }
        // Several rows expect the same words, such as "Cannot read the pointer script". Without
        // clearing, a line logged by one row could satisfy a later one.
        log.Clear();
    }
}

namespace {

// Records what a headless run does to it, frame by frame.
struct Probe : Component {
    KELO_TYPE(Probe)
    static inline std::vector<std::string>* calls = nullptr;
    // Stays -1 until Awake runs, which tells "never built" from "built at frame 0".
    static inline int awakeFrame = -1;
    void Awake() override { awakeFrame = Time::frameCount(); }
    void Update() override {
        const int f = Time::frameCount();
        if (Input::GetMouseButtonDown(0)) {
            const Vector3 p = Input::mousePosition();
            // The casts drop fractions, so the notes hold whole numbers such as "100,200".
            Note("down " + std::to_string(f) + " " + std::to_string(int(p.x)) + "," +
                 std::to_string(int(p.y)));
        }
        if (Input::GetMouseButtonUp(0)) Note("up " + std::to_string(f));
        // Leaves one trace in each output, the store, the log and the events, for the wiring test
        // to read back. A run must reach frame 10 for this, so the three-frame run leaves none.
        if (f == 10) {
            Runtime::Current().store().SetInt("probe", 42);
            Log::Info("probe says hello");
            Events::Write("probe", "ping");
        }
    }
    void OnApplicationQuit() override { Note("quit " + std::to_string(Time::frameCount())); }
    // Does nothing without a list, so a probe that outlives its test's fixture cannot write into a
    // destroyed vector.
    static void Note(std::string s) {
        if (calls) calls->push_back(std::move(s));
    }
};

struct Quitter : Component {
    KELO_TYPE(Quitter)
    void Update() override {
        // Asks for the stop from inside a frame. That frame still counts, so the run is expected
        // to report 3 frames.
        if (Time::frameCount() == 3) Runtime::Current().Quit();
    }
};

class PlayerRun : public ::testing::Test {
protected:
    // Runs after each test body and before the members are destroyed, so the log is still there to
    // examine. Tests that provoke errors announce them with ExpectError.
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }
    // The probe's statics outlive a test, so both are set anew; an awakeFrame left at 0 by an
    // earlier test would otherwise pass for this one's.
    PlayerRun() : dir("run"), oldRoot(AssetRoot()) {
        Probe::calls = &calls;
        Probe::awakeFrame = -1;
    }
    // The asset root is shared by the whole process, and one test points it at its temporary
    // folder. It is put back here, before dir is destroyed, so later tests that boot the real game
    // scenes do not look in a deleted folder.
    ~PlayerRun() override {
        Probe::calls = nullptr;
        SetAssetRoot(oldRoot);
    }
    // Passed as the player's second argument to replace the game's own scenes with a single one
    // holding a Probe.
    static void ProbeScenes(Runtime& rt) {
        rt.RegisterScene(0, "ProbeBoot", [] { CreateObject("Probe")->AddComponent<Probe>(); });
    }
    // The data folder is the test's own, so runs neither read nor change a real player's stored
    // data. The step stays at the default of 1/60 s unless the test sets it.
    PlayerOptions Headless(int frames) {
        PlayerOptions o;
        o.headless = true;
        o.frames = frames;
        o.dataDir = dir.path().string();
        return o;
    }
    CaptureLog log;
    TempDir dir;
    std::string oldRoot;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(PlayerRun, HeadlessRunsNFixedFramesOfTheBootSceneThenQuits) {
    player::Player p(Headless(60), ProbeScenes);
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.framesRun(), 60);
    // Fatal, because the lines below dereference the pointer. The runtime is still there after Run
    // and can be examined while p lives.
    ASSERT_NE(p.runtime(), nullptr);
    EXPECT_EQ(p.runtime()->time().frameCount, 60);
    // 60 frames of 1/60 s make one second; the tolerance absorbs the rounding of the added steps.
    EXPECT_NEAR(p.runtime()->time().time, 1.0, 1e-4);
    EXPECT_EQ(p.runtime()->activeSceneName(), "ProbeBoot");
    EXPECT_EQ(Probe::awakeFrame, 0); // built before the first frame
    // The quit note is the only one, so no pointer press or release reached the scene without a
    // script.
    EXPECT_EQ(calls, (std::vector<std::string>{"quit 60"}));
}

TEST_F(PlayerRun, TheGameScenesBootHeadless) {
    PlayerOptions o = Headless(5);
    // No scene function is given, so the game's own scenes are registered.
    player::Player p(o);
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PlayerRun, ScriptFixedStepStoreLogEventsAndAssetsAreWiredIn) {
    const std::string script = dir / "taps.txt";
    std::ofstream(script) << "# times inside frames of 20 ms\n"
                             "at 0.21 tap 100 200\n"
                             "at 0.49 down 5 6\n"
                             "at 0.59 up 5 6\n";
    // 40 frames of 20 ms last 0.8 s, long enough for the last scripted event at 0.59 s.
    PlayerOptions o = Headless(40);
    o.fixedDt = 1.0 / 50.0; // 0.21 s falls in frame 11, 0.49 s in frame 25, 0.59 s in frame 30
    o.script = script;
    o.log = dir / "run.log";
    o.events = dir / "events.jsonl";
    o.assets = dir.path().string();
    {
        player::Player p(o, ProbeScenes);
        ASSERT_EQ(p.Run(), 0);
        EXPECT_EQ(AssetRoot(), dir.path().string());
        // Frame n covers the time from (n - 1) * 0.02 to n * 0.02 s, so 0.21 s lies in frame 11
        // (0.20 to 0.22). A tap is a press and a release one frame later, hence "up 12", while
        // down and up keep their own times.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"down 11 100,200", "up 12", "down 25 5,6", "up 30", "quit 40"}));
    }
    // Everything is written once the player is gone.
    auto store = MakeFileStore(dir / "prefs.kv");
    // Read through a second store opened on the file, so the value must have reached the disk and
    // not just the player's memory.
    EXPECT_EQ(store->GetInt("probe"), 42);
    EXPECT_NE(Slurp(dir / "run.log").find("probe says hello"), std::string::npos);
    const std::string events = Slurp(dir / "events.jsonl");
    EXPECT_NE(events.find("\"ping\""), std::string::npos) << events;
    // The event carries the number of the frame in which Probe wrote it.
    EXPECT_NE(events.find("\"frame\":10"), std::string::npos) << events;
}

// A disk that takes only part of the state file or the picture: the run says so (exit 1, one line
// each) and the files of the last run stay whole. The state used to be cut to what fitted, and
// the old file emptied before the new one was complete.
TEST_F(PlayerRun, StateAndScreenshotAreWrittenWholeOrNotAtAll) {
    log.ExpectError("Cannot write the game state");
    log.ExpectError("cannot write the screenshot");
    PlayerOptions o = Headless(3);
    o.state = dir / "state.json";
    o.screenshot = dir / "shot.png";
    // Both old files are written and closed before the limit is set. At 20 bytes or more they are
    // longer than the 16 allowed later, which does not matter, since the limit stops new writes
    // and leaves existing files alone.
    std::ofstream(o.state) << "the last run's state";
    std::ofstream(o.screenshot) << "the last run's picture";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the file size limit raises SIGXFSZ, which by default kills the process. With
    // the signal ignored the write fails with an error instead, and the player can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, because a process without privileges
    // could not raise it again afterwards.
    small.rlim_cur = 16;
    int code = -1;
    {
        player::Player p(o, ProbeScenes);
        // The limit spans Run alone: it is set after the player is built and lifted before its
        // destructor, so nothing written at either end is cut short.
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        code = p.Run();
        ::setrlimit(RLIMIT_FSIZE, &old);
    }
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Slurp(o.state), "the last run's state");
    EXPECT_EQ(Slurp(o.screenshot), "the last run's picture");
    // One error for each file, so failing to write one does not keep the player from trying the
    // other.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // A failed write must not leave a partial temporary file beside its target either.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PlayerRun, AStopRequestedByTheGameEndsTheRun) {
    // Without a frame count the stop asked for by Quitter is what ends this run; if it were
    // ignored, the test would not return.
    player::Player p(Headless(-1), [](Runtime& rt) {
        rt.RegisterScene(0, "QuitsAtFrame3", [] { CreateObject("Q")->AddComponent<Quitter>(); });
    });
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.framesRun(), 3);
}

TEST_F(PlayerRun, NoScenesMeansTheRunCannotStart) {
    // Announces the error to the log, so the check in TearDown does not fail the test for it. The
    // wording itself is checked at the end.
    log.ExpectError("Player: ");
    // The function registers nothing, so there is no boot scene to load, and Run is expected to
    // return 1 rather than crash.
    player::Player p(Headless(5), [](Runtime&) {});
    EXPECT_EQ(p.Run(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no scenes"));
}
