// The file store against what the machine can do to it: files it cannot read, writes that keep
// failing, and a process killed in the middle of a flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "support/TempDir.h"

using namespace engine;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class StoreReliability : public ::testing::Test {
protected:
    StoreReliability() : dir(tmp.path()), path((dir / "prefs.kv").string()) {}
    static std::string Read(const fs::path& p) { return testing_support::ReadBytes(p); }
    static void Write(const fs::path& p, const std::string& bytes) { testing_support::WriteBytes(p, bytes); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string GoodFile(int coins) {
        auto s = MakeFileStore(path);
        s->SetInt("coins", coins);
        s->Flush();
        return Read(path);
    }

    testing_support::TempDir tmp;
    fs::path dir;
    std::string path;
    CaptureLog log;
};

} // namespace

// A file that is there but cannot be read is the player's progress all the same: it is logged
// once and never written over, while the run keeps its changes in memory.
TEST_F(StoreReliability, AFileThatCannotBeReadIsLeftAlone) {
    const std::string saved = GoodFile(41);
    struct Case {
        const char* name;
        std::function<void()> make;   // puts the unreadable thing at `path`
        std::function<bool()> intact; // it is still there as it was
        FileStoreOptions options{};
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directory(path); }, [&] { return fs::is_directory(path); }},
        {"a FIFO (would block the start)", [&] { ::mkfifo(path.c_str(), 0600); },
         [&] { return fs::is_fifo(path); }},
        {"an endless device", [&] { fs::create_symlink("/dev/zero", path); },
         [&] { return fs::is_symlink(path) && fs::read_symlink(path) == "/dev/zero"; }},
        {"longer than the bound", [&] { Write(path, saved); }, [&] { return Read(path) == saved; },
         FileStoreOptions{.maxFileBytes = 16}},
        {"no permission", [&] { Write(path, saved), fs::permissions(path, fs::perms::none); },
         [&] {
             return fs::permissions(path, fs::perms::owner_read, fs::perm_options::add), Read(path) == saved;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "no permission" && ::geteuid() == 0) continue; // root reads anyway
        std::error_code ec;
        fs::remove_all(path, ec);
        c.make();
        log.Clear();
        {
            auto s = MakeFileStore(path, c.options);
            EXPECT_TRUE(s->Keys().empty());
            s->SetInt("coins", 1);
            EXPECT_EQ(s->GetInt("coins"), 1) << "the run goes on from memory";
            for (int frame = 0; frame < 30; ++frame)
                s->Flush();
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, path));
        EXPECT_TRUE(c.intact());
        EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.kv"}) << "no temporary file either";
    }
}

// Each kill during a flush can leave a temporary file; the next start and the next write remove
// every one of this store's, and nothing else.
TEST_F(StoreReliability, LeftoverTemporaryFilesGoAtStartAndAfterAWrite) {
    GoodFile(3);
    for (const char* name : {"prefs.kv.tmpA1b2C3", "prefs.kv.tmpzzzzzz"})
        Write(dir / name, "half a write");
    for (const char* name : {"prefs.kv.tmpnotes.txt", "other.kv.tmpA1b2C3", "prefs.kv.bak"})
        Write(dir / name, "not the store's");
    const std::vector<std::string> others = {"other.kv.tmpA1b2C3", "prefs.kv", "prefs.kv.bak",
                                             "prefs.kv.tmpnotes.txt"};
    auto s = MakeFileStore(path);
    EXPECT_EQ(s->GetInt("coins"), 3);
    EXPECT_EQ(Entries(), others);

    Write(dir / "prefs.kv.tmpQ9q9Q9", "a kill after this start");
    s->SetInt("coins", 4);
    s->Flush();
    EXPECT_EQ(Entries(), others);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A write that keeps failing is logged once per reason, and again after a success; retries go at
// a calm pace instead of every frame.
TEST_F(StoreReliability, AFailingWriteIsLoggedOncePerReason) {
    const fs::path blocker = dir / "blocked";
    const std::string target = (blocker / "prefs.kv").string();
    Write(blocker, "a file where the folder should be");
    auto s = MakeFileStore(target, FileStoreOptions{.retryDelay = 0ms, .maxRetryDelay = 0ms});
    s->SetInt("coins", 1);
    for (int frame = 0; frame < 600; ++frame)
        s->Flush();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // Another reason: the folder exists now, but a folder holds the file's name.
    fs::remove(blocker);
    fs::create_directories(fs::path(target) / "inside");
    for (int frame = 0; frame < 600; ++frame)
        s->Flush();
    EXPECT_EQ(log.Count(LogLevel::Error), 2);

    fs::remove_all(target);
    s->Flush();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "written again"));
    EXPECT_EQ(MakeFileStore(target)->GetInt("coins"), 1);

    // Failing again after the success is news again.
    fs::remove(target);
    fs::create_directories(fs::path(target) / "inside");
    s->SetInt("coins", 2);
    s->Flush();
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(blocker), fs::directory_iterator(), [](auto&) { return true; }),
        1)
        << "failed writes leave no temporary file";
}

TEST_F(StoreReliability, RetriesWaitAfterRepeatedFailures) {
    const fs::path blocker = dir / "blocked";
    const std::string target = (blocker / "prefs.kv").string();
    Write(blocker, "x");
    auto s = MakeFileStore(target, FileStoreOptions{.retryDelay = 1h});
    s->SetInt("coins", 5);
    s->Flush();
    s->Flush(); // the second failure in a row starts the wait
    fs::remove(blocker);
    for (int frame = 0; frame < 100; ++frame)
        s->Flush();
    EXPECT_FALSE(fs::exists(target)) << "no attempt before the wait is over";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// A child flushes a counter in a loop and reports each value once its flush returned; it is killed
// at random instants. After each kill the file reads cleanly and holds the last reported value or
// the one in flight. KELO_STORE_CRASH_KILLS sets the number of kills (scripts/crash-test runs thousands).
TEST_F(StoreReliability, KilledDuringFlushesTheFileIsNeverDamagedOrBehind) {
    int kills = 300;
    if (const char* env = std::getenv("KELO_STORE_CRASH_KILLS")) kills = std::max(1, std::atoi(env));
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> pause(0, 2000); // microseconds before the kill
    int lastReported = 0;
    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            auto s = MakeFileStore(path);
            for (int32_t next = s->GetInt("counter") + 1;; ++next) {
                s->SetInt("counter", next);
                s->SetString("text", std::string(static_cast<size_t>(next % 97), 'x'));
                s->Flush();
                if (::write(pipeFds[1], &next, sizeof next) != sizeof next) ::_exit(3);
            }
        }
        ::close(pipeFds[1]);
        int32_t value = 0;
        ASSERT_EQ(::read(pipeFds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value))
            << "the child flushes";
        lastReported = value;
        ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";
        while (::read(pipeFds[0], &value, sizeof value) == sizeof value)
            lastReported = value;
        ::close(pipeFds[0]);

        log.Clear();
        auto s = MakeFileStore(path);
        ASSERT_EQ(log.Count(LogLevel::Error), 0) << "round " << round << ": " << Read(path);
        const int32_t stored = s->GetInt("counter");
        ASSERT_TRUE(stored == lastReported || stored == lastReported + 1)
            << "round " << round << ": stored " << stored << ", last flushed " << lastReported;
        ASSERT_EQ(s->GetString("text"), std::string(static_cast<size_t>(stored % 97), 'x'));
        lastReported = stored;
        ASSERT_EQ(Entries(), std::vector<std::string>{"prefs.kv"}) << "round " << round;
    }
    EXPECT_GE(lastReported, kills) << "the child flushed between the kills";
}
