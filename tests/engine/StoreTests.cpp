/*
 * Checks the key-value store in memory and on disk: values come back bit for bit, a flush touches
 * the file only after a change, and a missing, damaged or unwritable file still leaves a store
 * that works. The file tests share a fixture that owns a folder and a log capture, and they often
 * prove a write by opening a second store on the same path. One table of awkward samples goes
 * through Put and ExpectHolds for both kinds of store. Two tests change process-wide state, the
 * environment and the bound Prefs store, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "support/RuntimeFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class StoreFileTest : public ::testing::Test {
protected:
    // gtest calls this after the test body and before the destructor, while log is still alive. A
    // test that provokes errors names part of their text with log.ExpectError first.
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }
    StoreFileTest() {
        std::string tmpl = (fs::temp_directory_path() / "kelo-store-XXXXXX").string();
        // mkdtemp overwrites the six X in place and creates the folder, so it needs the string's
        // own writable buffer.
        dir = fs::path(::mkdtemp(tmpl.data()));
        path = (dir / "prefs.kv").string();
    }
    ~StoreFileTest() override {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void Write(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::vector<std::string> FolderEntries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A directory iterator gives entries in no fixed order, so they are sorted before a test
        // compares them with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string path;
    CaptureLog log;
};

// Floats are compared by their bits because == is no use here: a NaN never equals itself, and
// -0.0f equals 0.0f although the sign bit differs.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float FromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// One value of one kind: only the field that belongs to kind counts, and the others keep their
// defaults.
struct Sample {
    const char* key;
    enum { Int, Float, Text } kind;
    int32_t i = 0;
    uint32_t floatBits = 0;
    std::string text;
};

// Values that a careless format would lose: extremes, signed zero, NaN payloads, subnormals,
// and keys and texts with the format's own separators in them.
std::vector<Sample> Samples() {
    // The text with a NUL inside needs its explicit length: 3 bytes for "nul", 1 for the NUL, 7
    // for "inside " and 3 for the UTF-8 sign make 14. Built from the bare literal it would stop
    // after "nul".
    return {
        {"min", Sample::Int, std::numeric_limits<int32_t>::min(), 0, ""},
        {"max", Sample::Int, std::numeric_limits<int32_t>::max(), 0, ""},
        {"zero", Sample::Int, 0, 0, ""},
        {"negzero", Sample::Float, 0, Bits(-0.0f), ""},
        {"third", Sample::Float, 0, Bits(1.0f / 3.0f), ""},
        {"nanpayload", Sample::Float, 0, 0x7fc12345u, ""},
        {"subnormal", Sample::Float, 0, 0x00000001u, ""},
        {"inf", Sample::Float, 0, Bits(-std::numeric_limits<float>::infinity()), ""},
        {"empty", Sample::Text, 0, 0, ""},
        {"tabs\tand\nlines", Sample::Text, 0, 0, "a\tb\nc\r\\n\\"},
        {"", Sample::Text, 0, 0, "empty key"},
        {"utf8 key \xC3\xA9", Sample::Text, 0, 0, std::string("nul\0inside \xE2\x82\xAC", 14)},
        {"end\t0\tffff", Sample::Text, 0, 0, "end\t1\t0000000000000000\n"},
    };
}

void Put(KeyValueStore& s, const Sample& x) {
    if (x.kind == Sample::Int)
        s.SetInt(x.key, x.i);
    else if (x.kind == Sample::Float)
        s.SetFloat(x.key, FromBits(x.floatBits));
    else
        s.SetString(x.key, x.text);
}

// The defaults passed to the getters (7, 7.0f, "fallback") match no sample, so a value that is
// missing or stored as another kind cannot pass by accident. A failed ASSERT leaves only this
// helper, and the caller goes on with the next sample.
void ExpectHolds(const KeyValueStore& s, const Sample& x) {
    SCOPED_TRACE(x.key);
    ASSERT_TRUE(s.HasKey(x.key));
    if (x.kind == Sample::Int)
        EXPECT_EQ(s.GetInt(x.key, 7), x.i);
    else if (x.kind == Sample::Float)
        EXPECT_EQ(Bits(s.GetFloat(x.key, 7.0f)), x.floatBits);
    else
        EXPECT_EQ(s.GetString(x.key, "fallback"), x.text);
}

} // namespace

TEST(StoreTest, EachKindRoundTripsInMemory) {
    auto s = MakeMemoryStore();
    for (const auto& x : Samples())
        Put(*s, x);
    // Reading starts only after all samples are in, so a key that overwrote another one would
    // show.
    for (const auto& x : Samples())
        ExpectHolds(*s, x);
}

TEST_F(StoreFileTest, EachKindRoundTripsBitExactThroughTheFile) {
    {
        // This store is flushed and destroyed before the file is opened again, so what the second
        // store holds can only come from the file.
        auto s = MakeFileStore(path);
        for (const auto& x : Samples())
            Put(*s, x);
        s->Flush();
    }
    auto reopened = MakeFileStore(path);
    for (const auto& x : Samples())
        ExpectHolds(*reopened, x);
    // Equal counts rule out extra entries, such as a key with tabs or line breaks that was split
    // in two.
    EXPECT_EQ(reopened->Keys().size(), Samples().size());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(StoreTest, MissingKeysAndOtherKindsGiveTheDefault) {
    auto s = MakeMemoryStore();
    EXPECT_EQ(s->GetInt("none"), 0);
    EXPECT_EQ(s->GetFloat("none"), 0.0f);
    EXPECT_EQ(s->GetString("none"), "");
    EXPECT_EQ(s->GetInt("none", 5), 5);

    s->SetString("text", "12");
    s->SetInt("int", 12);
    s->SetFloat("float", 1.5f);
    // The text "12" is not converted to a number: a getter of another kind treats the key as
    // missing and gives the caller's default.
    EXPECT_EQ(s->GetInt("text", -1), -1);
    EXPECT_EQ(s->GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(s->GetString("float", "d"), "d");
    EXPECT_EQ(s->GetInt("text"), 0);
    // Keys come back sorted, not in the order text, int, float in which they were written.
    EXPECT_TRUE(s->Keys() == (std::vector<std::string>{"float", "int", "text"}));
}

TEST(StoreTest, HasKeyOfAnyKindAndDelete) {
    auto s = MakeMemoryStore();
    s->SetInt("a", 1);
    s->SetFloat("b", 2.0f);
    s->SetString("c", "");
    for (const char* k : {"a", "b", "c"})
        EXPECT_TRUE(s->HasKey(k)) << k;
    EXPECT_FALSE(s->HasKey("A"));

    // A key holds one kind: writing another kind replaces it.
    s->SetString("a", "now text");
    EXPECT_EQ(s->GetInt("a", -1), -1);
    EXPECT_EQ(s->GetString("a"), "now text");

    s->DeleteKey("a");
    s->DeleteKey("never there");
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_TRUE(s->HasKey("b"));
    s->DeleteAll();
    EXPECT_TRUE(s->Keys().empty());
}

TEST_F(StoreFileTest, FlushWritesOnlyWhenSomethingChanged) {
    auto s = MakeFileStore(path);
    s->Flush();
    EXPECT_FALSE(fs::exists(path)) << "nothing changed yet";

    s->SetInt("Levelint", 3);
    s->Flush();
    ASSERT_TRUE(fs::exists(path));

    // With the file gone, a flush that rewrites it shows that the store thought it was dirty.
    auto flushWrites = [&] {
        fs::remove(path);
        s->Flush();
        return fs::exists(path);
    };
    EXPECT_FALSE(flushWrites()) << "no change since the last flush";
    s->SetInt("Levelint", 3);
    s->DeleteKey("absent");
    EXPECT_FALSE(flushWrites()) << "same value again and deleting nothing are no changes";
    s->SetInt("Levelint", 4);
    EXPECT_TRUE(flushWrites());
    s->SetFloat("f", 0.0f);
    s->Flush();
    // The two zeros compare equal as floats, so the store has to look at the bits to notice this
    // change.
    s->SetFloat("f", -0.0f);
    EXPECT_TRUE(flushWrites()) << "-0 over 0 is a change";
    s->DeleteKey("f");
    EXPECT_TRUE(flushWrites());
    // Levelint is still stored here, so the first DeleteAll has something to remove. The second
    // finds an empty store and must not count as a change.
    s->DeleteAll();
    EXPECT_TRUE(flushWrites());
    s->DeleteAll();
    EXPECT_FALSE(flushWrites());
}

TEST_F(StoreFileTest, WriteCreatesTheFolderAndLeavesNoTempFile) {
    const fs::path nested = dir / "a" / "b" / "prefs.kv";
    auto s = MakeFileStore(nested.string());
    s->SetString("k", "v");
    s->Flush();
    EXPECT_EQ(FolderEntries(nested.parent_path()), std::vector<std::string>{"prefs.kv"});
    // The first flush had no file to replace and this one does; neither way may leave a second
    // entry in the folder.
    s->SetString("k", "w");
    s->Flush();
    EXPECT_EQ(FolderEntries(nested.parent_path()), std::vector<std::string>{"prefs.kv"});
    EXPECT_EQ(MakeFileStore(nested.string())->GetString("k"), "w");
}

TEST_F(StoreFileTest, FailedWriteIsLoggedAndKeptForTheNextFlush) {
    log.ExpectError("Key-value store: could not write");
    // The folder cannot be made: its name is taken by a plain file.
    const fs::path blocker = dir / "blocked";
    Write(blocker, "x");
    const std::string target = (blocker / "prefs.kv").string();
    auto s = MakeFileStore(target);
    s->SetInt("coins", 20);
    s->Flush();
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, target));
    EXPECT_EQ(s->GetInt("coins"), 20);

    // The value stayed in memory and still counts as unsaved, so once the folder can be made a
    // plain Flush writes it, without another SetInt.
    fs::remove(blocker);
    s->Flush();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(MakeFileStore(target)->GetInt("coins"), 20);
}

TEST_F(StoreFileTest, FailedRenameRemovesItsTempFile) {
    log.ExpectError("Key-value store: could not write");
    auto s = MakeFileStore(path);
    fs::create_directory(path); // rename cannot replace a folder with a file
    // The entry inside keeps the folder from being empty, so it cannot be replaced or removed as
    // an empty one. The store was opened before the folder existed and therefore started from a
    // missing file.
    fs::create_directory(fs::path(path) / "inside");
    s->SetInt("x", 1);
    s->Flush();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"prefs.kv"});
    fs::remove_all(path);
    s->Flush();
    EXPECT_EQ(MakeFileStore(path)->GetInt("x"), 1);
}

TEST_F(StoreFileTest, DamagedOrTruncatedFileIsLoggedAndReplacedByAnEmptyStore) {
    log.ExpectError("Key-value store: ");
    std::string good;
    {
        auto s = MakeFileStore(path);
        s->SetInt("Levelint", 12);
        s->SetString("IsLoopbool", "1");
        s->SetFloat("speed", 2.5f);
        s->Flush();
        good = Read(path);
    }
    const size_t valueAt = good.find("12");
    ASSERT_NE(valueAt, std::string::npos);
    std::string flipped = good;
    // Turns the first 12 in the bytes into 92: the length stays the same and the digits still read
    // as a number, so syntax alone does not give the damage away.
    flipped[valueAt] = '9';
    std::string otherVersion = good;
    // Only the first line is exchanged; everything after its line break stays as the store wrote
    // it.
    otherVersion.replace(0, good.find('\n'), "KELO-KV 99");
    const size_t endLine = good.rfind("end\t");

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"value changed", flipped},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"end line missing", good.substr(0, endLine)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"empty", ""},
        {"not ours", "\x89PNG\r\n\x1a\n binary junk"},
        {"other version", otherVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log makes the count of one error hold for each case on its own. It must
        // still be one at the end, so neither the rewrite nor the reopening may log another.
        log.Clear();
        Write(path, c.bytes);
        auto s = MakeFileStore(path);
        EXPECT_TRUE(s->Keys().empty());
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, path));
        // The store works on: a new write replaces the damaged file.
        s->SetInt("Levelint", 1);
        s->Flush();
        EXPECT_EQ(MakeFileStore(path)->GetInt("Levelint"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

TEST_F(StoreFileTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    auto s = MakeFileStore(path);
    EXPECT_TRUE(s->Keys().empty());
    // No entry at any level: a first start without a file is normal, unlike a file that exists but
    // is empty, which counts as damaged above.
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST(StoreTest, DefaultPathFollowsXdg) {
    // Copies the value, since a later setenv can invalidate the pointer that getenv returned. An
    // empty optional means the variable was not set, which differs from being set to an empty
    // text.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };

    set("HOME", "/home/player");
    set("XDG_DATA_HOME", "/data/xdg");
    // These checks are EXPECT and not ASSERT, so a failure still reaches the lines that restore
    // the environment.
    EXPECT_EQ(DefaultStorePath(), "/data/xdg/kelo/prefs.kv");
    set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(DefaultStorePath(), "/home/player/.local/share/kelo/prefs.kv");
    set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DefaultStorePath(), "/home/player/.local/share/kelo/prefs.kv");

    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

TEST_F(StoreFileTest, PrefsGoToTheBoundStoreOrTheFallback) {
    // Bind returns the store that was bound before. It is kept here and bound again at the end,
    // and with nothing bound the next write lands in the fallback.
    KeyValueStore* outer = Prefs::Bind(nullptr);
    Prefs::SetInt("fallback only", 1);

    auto mine = MakeFileStore(path);
    EXPECT_EQ(Prefs::Bind(mine.get()), nullptr);
    // A bound store hides the fallback completely; missing keys are not looked up there.
    EXPECT_FALSE(Prefs::HasKey("fallback only"));
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 0.5f);
    Prefs::SetString("s", "t");
    EXPECT_EQ(mine->GetInt("i"), 3);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.5f);
    EXPECT_EQ(Prefs::GetString("s"), "t");
    EXPECT_EQ(Prefs::GetInt("s"), 0);
    EXPECT_EQ(Prefs::GetString("nothing", "d"), "d");
    Prefs::DeleteKey("i");
    EXPECT_FALSE(mine->HasKey("i"));
    Prefs::Save();
    EXPECT_TRUE(MakeFileStore(path)->HasKey("s"));
    Prefs::DeleteAll();
    EXPECT_TRUE(mine->Keys().empty());

    EXPECT_EQ(Prefs::Bind(nullptr), mine.get());
    // The DeleteAll above emptied only the bound store, so the fallback kept its key. The next
    // DeleteAll then clears the fallback itself.
    EXPECT_EQ(Prefs::GetInt("fallback only"), 1);
    Prefs::DeleteAll();
    Prefs::Bind(outer);
}
