#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Scripts/General/Save/Runtime/KeloFileSave.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "support/SheetServiceFixture.h"

using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

struct Score {
    std::string player;
    int32_t points = 0;
    double ratio = 0;
    bool best = false;
    std::vector<int32_t> history;
    bool operator==(const Score&) const = default;
};
KELO_JSON_FIELDS(Score, player, points, ratio, best, history)

} // namespace

template <> struct KeloXml<Score> {
    static constexpr std::string_view Name = "Score";
    static void Write(pugi::xml_node node, const Score& v) {
        KeloSaveXml::WriteField(node, "player", v.player);
        KeloSaveXml::WriteField(node, "points", v.points);
        KeloSaveXml::WriteField(node, "ratio", v.ratio);
        KeloSaveXml::WriteField(node, "best", v.best);
        KeloSaveXml::WriteField(node, "history", v.history);
    }
    static Score Read(pugi::xml_node node) {
        // The braces fill Score by position, so these reads must follow the order of its fields;
        // the XML lookup itself goes by name.
        return {KeloSaveXml::ReadField<std::string>(node, "player"),
                KeloSaveXml::ReadField<int32_t>(node, "points"),
                KeloSaveXml::ReadField<double>(node, "ratio"), KeloSaveXml::ReadField<bool>(node, "best"),
                KeloSaveXml::ReadField<std::vector<int32_t>>(node, "history")};
    }
};

// No field names are passed here, so Read must take the values in exactly the order in which Write
// puts them. A field added to one has to be added to the other at the same place.
template <> struct KeloBinary<Score> {
    static constexpr std::string_view Name = "Score";
    static void Write(KeloBinaryWriter& w, const Score& v) {
        w.Value(v.player);
        w.Value(v.points);
        w.Value(v.ratio);
        w.Value(v.best);
        w.Value(v.history);
    }
    static Score Read(KeloBinaryReader& r) {
        Score s;
        r.Value(s.player);
        r.Value(s.points);
        r.Value(s.ratio);
        r.Value(s.best);
        r.Value(s.history);
        return s;
    }
};

// A type without a JSON mapping cannot be saved at all, nor one mapped for plain nlohmann::json
// only: its fields would be read without the number check.
struct Unmapped {};
static_assert(!KeloJsonMapped<Unmapped>);
namespace {
struct PlainMapped {
    int32_t n = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PlainMapped, n)
} // namespace
static_assert(!KeloJsonMapped<PlainMapped>);
static_assert(KeloJsonMapped<Score> && KeloJsonMapped<int> && KeloJsonMapped<std::string>);

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes around KeloFileSave to plant damaged content. The temporary stream is closed at the end of
// the statement, so the bytes can be read back at once.
void WriteRaw(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// GetParam() selects the format. The members are built anew for each test, so the log starts empty
// and the folder holds only what the test itself writes.
class FileSaveTest : public ::testing::TestWithParam<FileFormat> {
protected:
    std::string Path(const char* name) const { return (dir.path() / name).string(); }
    engine::CaptureLog log;
    testing_support::TempDir dir;
    // The name contains characters that XML or JSON must escape, plus a non-ASCII letter. 0.1 has
    // no exact binary form, so passing it through a float would break the equality.
    const Score score{"Ann \"<&>\" ü", -42, 0.1, true, {3, 1, 4}};
};

TEST_P(FileSaveTest, WritesAndReadsBackEqualValues) {
    KeloFileSave save(GetParam());
    save.WriteToFile(Path("score"), score);
    EXPECT_EQ(save.ReadFromFile<Score>(Path("score")), score);
    save.WriteToFile(Path("n"), 7);
    // The default 5 differs from the saved 7, so a read that fell back to it would be noticed.
    EXPECT_EQ(save.ReadFromFile<int>(Path("n"), 5), 7);
    save.WriteToFile(Path("text"), std::string("line\nnext"));
    EXPECT_EQ(save.ReadFromFile<std::string>(Path("text")), "line\nnext");
    // A second write replaces the first.
    save.WriteToFile(Path("n"), 8);
    EXPECT_EQ(save.ReadFromFile<int>(Path("n")), 8);
    EXPECT_TRUE(log.entries.empty());
}

TEST_P(FileSaveTest, MissingFileGivesTheCallersDefaultQuietly) {
    KeloFileSave save(GetParam());
    EXPECT_EQ(save.ReadFromFile<int>(Path("none"), 9), 9);
    EXPECT_EQ(save.ReadFromFile<Score>(Path("none")), Score{});
    EXPECT_TRUE(log.entries.empty());
}

TEST_P(FileSaveTest, DamagedFileGivesTheTypesDefaultNotTheCallersAndIsLogged) {
    KeloFileSave save(GetParam());
    WriteRaw(Path("bad"), "this is { not <any> format");
    // 9 is offered but 0 comes back, which lets a caller tell a damaged file from a missing one.
    EXPECT_EQ(save.ReadFromFile<int>(Path("bad"), 9), 0);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the message free.
    EXPECT_EQ(log.Lines(LogLevel::Error)[0].rfind("Error while loading: Read ERRORS-file.\n", 0), 0u);
}

TEST_P(FileSaveTest, WriteIntoAMissingFolderIsLoggedAndCreatesNothing) {
    KeloFileSave save(GetParam());
    save.WriteToFile(Path("no/such/folder/score"), score);
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(log.Lines(LogLevel::Error)[0].rfind("Error while saving: Read ERRORS-file.\n", 0), 0u);
    EXPECT_FALSE(fs::exists(Path("no")));
}

TEST_P(FileSaveTest, FailedWriteLeavesTheOldFileAsItWas) {
    KeloFileSave save(GetParam());
    save.WriteToFile(Path("text"), std::string("old"));
    const std::string before = ReadAll(Path("text"));
    // Used after each failed write. Counting the folder's entries works because the test saves
    // under a single name, so a second entry could only be a leftover.
    const auto unchanged = [&] {
        EXPECT_EQ(ReadAll(Path("text")), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
            << "no temporary file is left";
    };
    // A value the format refuses: a NUL has no XML form, broken UTF-8 no JSON form.
    if (GetParam() != FileFormat::Binary) {
        // The explicit length 3 is needed, as the literal would otherwise end at the NUL. The byte
        // 0xFF does not occur in valid UTF-8.
        save.WriteToFile(Path("text"),
                         GetParam() == FileFormat::Xml ? std::string("a\0b", 3) : std::string("\xff"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        unchanged();
    }
    // The disk refusing the bytes halfway: a file size limit (honoured by root too).
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into an ordinary write error that the save code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The text below
    // has 65536 characters, far over 4096 bytes in whichever format.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    save.WriteToFile(Path("text"), std::string(1 << 16, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // Searches the log instead of counting, because the Xml and Json runs have already logged an
    // error above.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error while saving: Read ERRORS-file.\n"));
    unchanged();
}

// What stands at a save's path is outside input: a FIFO (it used to block the read for ever),
// an endless device, a folder or an overlong file is refused at once, with the load message and
// its reason, and gives T's default.
TEST_P(FileSaveTest, WhatIsNoRegularFileOrTooLongIsRefusedAtOnce) {
    KeloFileSave save(GetParam());
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directories(Path("folder"));
    std::ofstream(Path("huge")).close();
    fs::resize_file(Path("huge"), engine::kMaxReadBytes + 1); // sparse: costs no disk
    const struct {
        std::string path;
        const char* why;
    } rows[] = {
        {Path("fifo"), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {Path("folder"), "it is a folder"},
        {Path("huge"), "it is longer than"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        log.Clear();
        EXPECT_EQ(save.ReadFromFile<int>(row.path, 9), 0);
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        const std::string line = log.Lines(LogLevel::Error)[0];
        EXPECT_EQ(line.rfind("Error while loading: Read ERRORS-file.\n", 0), 0u) << line;
        EXPECT_NE(line.find(row.why), std::string::npos) << line;
    }
}

// A killed write leaves its temporary file; the next write or read of that file removes it, and
// nothing else beside it.
TEST_P(FileSaveTest, TheNextWriteOrReadRemovesTemporaryFilesAKilledWriteLeft) {
    KeloFileSave save(GetParam());
    const auto leave = [&] {
        WriteRaw(Path("score.tmpAb12Cd"), "half a cop");
        WriteRaw(Path("score.tmpZz99Zz"), "y");
    };
    WriteRaw(Path("score.tmpLong123"), "not ours: the name is longer");
    WriteRaw(Path("other.tmpAb12Cd"), "another file's");
    fs::create_directories(Path("score.tmpFolder"));
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> kept{"other.tmpAb12Cd", "score", "score.tmpFolder", "score.tmpLong123"};
    leave();
    save.WriteToFile(Path("score"), score);
    EXPECT_EQ(names(), kept);
    leave();
    EXPECT_EQ(save.ReadFromFile<Score>(Path("score")), score);
    EXPECT_EQ(names(), kept);
    EXPECT_TRUE(log.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FileSaveTest,
                         ::testing::Values(FileFormat::Binary, FileFormat::Xml, FileFormat::Json),
                         [](const auto& info) {
                             // The returned text becomes part of the test name, where the test
                             // framework accepts only letters, digits and underscores.
                             return std::string(info.param == FileFormat::Binary ? "Binary"
                                                : info.param == FileFormat::Xml  ? "Xml"
                                                                                 : "Json");
                         });

// Reuses the fixture's folder, log and score, but its tests run once and name their format
// themselves. GetParam() must not be called in them, since TEST_F supplies no parameter.
class FileSaveFormatTest : public FileSaveTest {};

TEST_F(FileSaveFormatTest, JsonIsOneCompactLine) {
    KeloFileSave(FileFormat::Json).WriteToFile(Path("score"), score);
    // The keys come out in alphabetical order, not in the order of the fields, because the
    // library's default object type is sorted.
    EXPECT_EQ(ReadAll(Path("score")),
              R"({"best":true,"history":[3,1,4],"player":"Ann \"<&>\" ü","points":-42,"ratio":0.1})");
}

// A JSON number reads into a field only when the field holds it: an integer field takes an integer
// inside its range, a floating-point field any finite number inside its range. Anything else is
// content not of the type (the XML form refuses the same), never a wrapped or cut value.
TEST_F(FileSaveFormatTest, JsonNumbersMustFitTheirFields) {
    KeloFileSave json(FileFormat::Json);
    const auto read = [&]<class T>(const std::string& text, T) {
        WriteRaw(Path("n"), text);
        log.Clear();
        const T got = json.ReadFromFile<T>(Path("n"), T{7});
        return std::pair(got, log.Count(LogLevel::Error));
    };
    const auto refused = [&](const std::string& text, auto type) {
        const auto [got, errors] = read(text, type);
        EXPECT_EQ(got, decltype(type){}) << text;
        EXPECT_EQ(errors, 1) << text;
        if (errors == 1) {
            EXPECT_EQ(log.Lines(LogLevel::Error)[0].rfind("Error while loading: Read ERRORS-file.\n", 0), 0u);
        }
    };
    const auto taken = [&](const std::string& text, auto value) {
        EXPECT_EQ(read(text, value), std::pair(value, 0)) << text;
    };
    refused("1e300", int32_t{});
    refused("3000000000", int32_t{});
    refused("-2147483649", int32_t{});
    refused("1.9", int32_t{});
    refused("2.0", int32_t{});
    refused("4294967297", uint32_t{});
    refused("-1", uint32_t{});
    refused("-5.10", uint64_t{});
    refused("18446744073709551616", uint64_t{}); // read as a floating-point number
    refused("65536", uint16_t{});
    refused("-129", int8_t{});
    refused("1e300", float{});
    refused("-3.5e38", float{});
    refused("true", int32_t{});
    refused("\"5\"", double{});
    refused("null", float{});
    taken("2147483647", int32_t{2147483647});
    taken("-2147483648", int32_t{-2147483647 - 1});
    taken("4294967295", uint32_t{4294967295u});
    taken("18446744073709551615", uint64_t{18446744073709551615u});
    taken("-9223372036854775808", int64_t{INT64_MIN});
    taken("-128", int8_t{-128});
    taken("3", float{3});
    taken("-0.5", float{-0.5f});
    taken("3.4e38", float{3.4e38f});
    taken("1e308", double{1e308});
    taken("18446744073709551615", double{18446744073709551615.0});
    // Inside a record and a list: the whole value is refused.
    for (const char* text :
         {R"({"best":true,"history":[3,1,4],"player":"Ann","points":1.9,"ratio":0.1})",
          R"({"best":true,"history":[3,1e300,4],"player":"Ann","points":1,"ratio":0.1})",
          R"({"best":true,"history":[3,1,4],"player":"Ann","points":4294967297,"ratio":0.1})"}) {
        WriteRaw(Path("score"), text);
        log.Clear();
        EXPECT_EQ(json.ReadFromFile<Score>(Path("score"), score), Score{}) << text;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << text;
    }
}

// A save nests a few levels; a text nested deeper than the bound is refused before it is built
// (a megabyte of '[' used to cost some 80 MB).
TEST_F(FileSaveFormatTest, JsonNestedTooDeepIsRefused) {
    KeloFileSave json(FileFormat::Json);
    const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
    const auto message = [&](const std::string& text) {
        WriteRaw(Path("deep"), text);
        log.Clear();
        EXPECT_EQ(json.ReadFromFile<std::vector<int32_t>>(Path("deep"), {5}), std::vector<int32_t>{});
        return log.Lines(LogLevel::Error).empty() ? std::string() : log.Lines(LogLevel::Error)[0];
    };
    const int limit = KeloFileSave::kMaxJsonDepth;
    // At the bound the text is read (and is no list of numbers); one deeper it is not read at all.
    EXPECT_EQ(message(nested(limit)).find("nests deeper"), std::string::npos);
    EXPECT_NE(message(nested(limit + 1)).find("nests deeper than 64 levels"), std::string::npos);
    EXPECT_NE(message(std::string(1 << 20, '[')).find("nests deeper"), std::string::npos);
    WriteRaw(Path("list"), "[[1,2],[3]]");
    EXPECT_EQ(json.ReadFromFile<std::vector<std::vector<int32_t>>>(Path("list")),
              (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));
}

TEST_F(FileSaveFormatTest, XmlHasNoByteOrderMarkAndReadsWithOne) {
    KeloFileSave xml(FileFormat::Xml);
    xml.WriteToFile(Path("score"), score);
    const std::string text = ReadAll(Path("score"));
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    WriteRaw(Path("bom"), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(xml.ReadFromFile<Score>(Path("bom")), score);
    // A byte-order mark of another encoding decides how the text reads, whatever the declaration says.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration));
    for (const auto encoding : {pugi::encoding_utf16_le, pugi::encoding_utf16_be, pugi::encoding_utf32_le,
                                pugi::encoding_utf32_be}) {
        std::ostringstream wide;
        doc.save(wide, "", pugi::format_raw | pugi::format_write_bom, encoding);
        WriteRaw(Path("wide"), wide.str());
        EXPECT_EQ(xml.ReadFromFile<Score>(Path("wide")), score) << encoding;
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(FileSaveFormatTest, AFileReadInAnotherFormatOrAsAnotherTypeFails) {
    KeloFileSave(FileFormat::Xml).WriteToFile(Path("score"), score);
    KeloFileSave(FileFormat::Binary).WriteToFile(Path("bin"), score);
    EXPECT_EQ(KeloFileSave(FileFormat::Json).ReadFromFile<Score>(Path("score")), Score{});
    EXPECT_EQ(KeloFileSave(FileFormat::Binary).ReadFromFile<Score>(Path("score")), Score{});
    EXPECT_EQ(KeloFileSave(FileFormat::Xml).ReadFromFile<Score>(Path("bin")), Score{});
    // The format is right this time but the content is a Score, not an int. That counts as damage,
    // so the result is 0 and not the caller's 3.
    EXPECT_EQ(KeloFileSave(FileFormat::Binary).ReadFromFile<int>(Path("bin"), 3), 0);
    EXPECT_EQ(KeloFileSave(FileFormat::Xml).ReadFromFile<int>(Path("score"), 3), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
}

TEST_F(FileSaveFormatTest, BinaryFailsCleanlyOnEveryTruncationAndOnDamage) {
    KeloFileSave bin(FileFormat::Binary);
    bin.WriteToFile(Path("score"), score);
    const std::string whole = ReadAll(Path("score"));
    // Runs over every proper prefix, starting with the empty file, which counts as damaged and not
    // as missing. Passing score as the default shows this, as it would come back if the file were
    // treated as absent.
    for (size_t n = 0; n < whole.size(); n++) {
        WriteRaw(Path("cut"), std::string_view(whole).substr(0, n));
        EXPECT_EQ(bin.ReadFromFile<Score>(Path("cut"), score), Score{}) << n << " bytes";
    }
    EXPECT_EQ(log.Count(LogLevel::Error), static_cast<int>(whole.size()));
    // A huge length prefix, a trailing byte and a wrong value tag are refused too.
    log.Clear();
    // find gives the name's first letter. The eight bytes before it are the length, and the byte
    // before those, at textAt - 1, is the value's tag.
    const size_t textAt = whole.find("Ann") - 8; // the player name's length prefix
    std::string huge = whole;
    // Read with the low byte first, this is the largest signed 64-bit number, so a check for
    // negative lengths alone would not catch it.
    huge.replace(textAt, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8));
    std::string trailing = whole + "x";
    std::string retagged = whole;
    retagged[textAt - 1] = 2; // a number's tag where the text is
    for (const std::string& bad : {huge, trailing, retagged}) {
        WriteRaw(Path("bad"), bad);
        EXPECT_EQ(bin.ReadFromFile<Score>(Path("bad")), Score{});
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
}

// A writer killed at any moment leaves either the old file whole or the new one.
TEST_F(FileSaveFormatTest, AKilledWriteLeavesTheOldOrTheNewFileWhole) {
    KeloFileSave bin(FileFormat::Binary);
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    bin.WriteToFile(Path("a"), a);
    bin.WriteToFile(Path("b"), b);
    const std::string bytesA = ReadAll(Path("a")), bytesB = ReadAll(Path("b"));
    const std::string target = Path("target");
    bin.WriteToFile(target, a);

    std::mt19937 rng(16);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 24; round++) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Log::SetTerminalEnabled(false);
            for (int i = 0;; i++)
                bin.WriteToFile(target, i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadAll(target);
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
        (now == bytesA ? sawA : sawB)++;
        EXPECT_EQ(bin.ReadFromFile<std::string>(target), now == bytesA ? a : b);
        // The read took away what the killed write left.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().rfind("target.tmp", 0), std::string::npos) << round;
    }
    EXPECT_GT(sawA + sawB, 0);
}

} // namespace
