#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "support/RuntimeFixture.h"

namespace fs = std::filesystem;

namespace {

class ReadWholeFile : public ::testing::Test {
protected:
    ReadWholeFile() : dir(fs::path(::testing::TempDir()) / ("kelo-readfile-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
    }
    ~ReadWholeFile() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

} // namespace

// The one reader behind scripts, content, settings, saves and the store: a folder is no file (it
// used to read as empty, so `--script DIR` ran an empty script).
TEST_F(ReadWholeFile, GivesTheBytesOfARegularFile) {
    const std::string bytes("line\n\0binary\xff", 13);
    std::ofstream(dir / "file", std::ios::binary) << bytes;
    std::ofstream(dir / "empty", std::ios::binary).close();
    EXPECT_EQ(engine::ReadWholeFile(Path("file")).text, bytes);
    EXPECT_EQ(engine::ReadWholeFile(Path("empty")).text, "");
    // A bound the file just fits.
    EXPECT_EQ(engine::ReadWholeFile(Path("file"), bytes.size()).text, bytes);

    const engine::FileRead missing = engine::ReadWholeFile(Path("missing"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.missing);
    EXPECT_TRUE(engine::ReadWholeFile(Path("no/such/folder/file")).missing);
}

// None of these may hang or read without end: each is refused at once with its reason, and none
// counts as a missing file.
TEST_F(ReadWholeFile, RefusesWhatIsNoRegularFileOrTooLong) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    std::ofstream(dir / "long", std::ios::binary) << std::string(101, 'x');
    const struct {
        std::string path;
        std::size_t bound;
        const char* why;
    } rows[] = {
        {Path("fifo"), engine::kMaxReadBytes, "it is not a regular file"},
        {"/dev/zero", engine::kMaxReadBytes, "it is not a regular file"},
        {"/dev/null", engine::kMaxReadBytes, "it is not a regular file"},
        {Path("folder"), engine::kMaxReadBytes, "it is a folder"},
        {dir.string(), engine::kMaxReadBytes, "it is a folder"},
        {Path("long"), 100, "it is longer than 100 bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const engine::FileRead read = engine::ReadWholeFile(row.path, row.bound);
        EXPECT_FALSE(read);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(read.why, row.why);
    }
    EXPECT_EQ(engine::kMaxReadBytes, 64u << 20);
}

// The store reads through the same reader: a FIFO in its file's place is one log line, and the
// store runs from memory without writing over it.
TEST_F(ReadWholeFile, TheStoreTakesTheSameRefusals) {
    ASSERT_EQ(::mkfifo(Path("prefs.kv").c_str(), 0600), 0);
    engine::CaptureLog log;
    log.ExpectError("not a regular file");
    auto store = engine::MakeFileStore(Path("prefs.kv"));
    store->SetInt("a", 1);
    store->Flush();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(fs::is_fifo(dir / "prefs.kv"));
    testing_support::FailOnUnexpectedErrors(log);
}

// The XDG rules ask for private data and configuration folders, whatever the umask.
TEST_F(ReadWholeFile, FoldersAreCreatedPrivate) {
    fs::permissions(dir, static_cast<fs::perms>(0751));
    const mode_t old = ::umask(0);
    std::string why;
    const bool made = engine::CreatePrivateFolders(Path("a/b/kelo"), why);
    {
        engine::CaptureLog log;
        auto store = engine::MakeFileStore(Path("data/kelo/prefs.kv"));
        store->SetInt("a", 1);
        store->Flush();
        EXPECT_TRUE(log.entries.empty());
    }
    ::umask(old);
    ASSERT_TRUE(made) << why;
    for (const char* folder : {"a", "a/b", "a/b/kelo", "data", "data/kelo"}) {
        struct stat st {};
        ASSERT_EQ(::stat(Path(folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    // Folders that were there keep their mode.
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_TRUE(engine::CreatePrivateFolders(Path("a/b/kelo/"), why)) << why;
    std::ofstream(dir / "plain") << "x";
    EXPECT_FALSE(engine::CreatePrivateFolders(Path("plain/kelo"), why));
    EXPECT_NE(why.find("plain"), std::string::npos) << why;
}
