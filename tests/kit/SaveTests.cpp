/*
 * Checks how KeloSave and SaveController turn typed values into entries of a key-value store and
 * back. The SaveTest fixture binds a fresh in-memory store before a test body runs, so the static
 * save calls land where Entry can inspect them. Simple types run through a table of Row records,
 * while Profile, Suit and the shapes go through KeloXml specialisations and are kept as XML text.
 * Two failure routes stay apart: a malformed simple text throws FormatError, but an XML failure is
 * logged and gives the type's default.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/General/Save/Runtime/KeloSave.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/Save/SaveDataName.h"
#include "engine/core/Culture.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "support/RuntimeFixture.h"

using engine::DateTime;
using engine::LogLevel;

// ---- Types kept the XML way ---------------------------------------------------------------------

struct Profile {
    std::string name;
    int32_t coins = 0;
    double speed = 0;
    bool vip = false;
    std::vector<int32_t> scores;
    bool operator==(const Profile&) const = default;
};

template <> struct KeloXml<Profile> {
    // The name serves twice: it ends the device key, as in "LevelProfile", and stands in the
    // document as type="Profile". Changing it would leave records already stored out of reach.
    static constexpr std::string_view Name = "Profile";
    static void Write(pugi::xml_node node, const Profile& v) {
        KeloSaveXml::WriteField(node, "name", v.name);
        KeloSaveXml::WriteField(node, "coins", v.coins);
        KeloSaveXml::WriteField(node, "speed", v.speed);
        KeloSaveXml::WriteField(node, "vip", v.vip);
        KeloSaveXml::WriteField(node, "scores", v.scores);
    }
    static Profile Read(pugi::xml_node node) {
        // Aggregate initialisation fills the members by position, so these calls must stay in the
        // declaration order of Profile, whatever order the document has.
        return {KeloSaveXml::ReadField<std::string>(node, "name"),
                KeloSaveXml::ReadField<int32_t>(node, "coins"), KeloSaveXml::ReadField<double>(node, "speed"),
                KeloSaveXml::ReadField<bool>(node, "vip"),
                KeloSaveXml::ReadField<std::vector<int32_t>>(node, "scores")};
    }
};

// The values leave out zero, so a value-initialised Suit equals neither enumerator and a load that
// merely gave the default could not pass for Box.
enum class Suit { Leaf = 1, Box = 7 };
template <> struct KeloXml<Suit> : KeloXmlEnum<Suit> { static constexpr std::string_view Name = "Suit"; };

struct Shape {
    virtual ~Shape() = default;
    virtual std::string_view SaveName() const { return "Shape"; }
    virtual void WriteXml(pugi::xml_node node) const { KeloSaveXml::WriteField(node, "sides", sides); }
    int32_t sides = 0;
};

struct Square : Shape {
    std::string_view SaveName() const override { return "Square"; }
    void WriteXml(pugi::xml_node node) const override {
        Shape::WriteXml(node);
        KeloSaveXml::WriteField(node, "size", size);
    }
    int32_t size = 0;
};

template <> struct KeloXml<Shape> {
    static constexpr std::string_view Name = "Shape";
    // Asks the object, not its static type: for a Square seen as a Shape it answers "Square", and
    // the save then writes under "TileSquare" instead of "TileShape".
    static std::string_view ActualName(const Shape& v) { return v.SaveName(); }
    static void Write(pugi::xml_node node, const Shape& v) { v.WriteXml(node); }
    static Shape Read(pugi::xml_node node) {
        Shape s;
        s.sides = KeloSaveXml::ReadField<int32_t>(node, "sides");
        return s;
    }
};

template <> struct KeloXml<Square> {
    static constexpr std::string_view Name = "Square";
    static void Write(pugi::xml_node node, const Square& v) { v.WriteXml(node); }
    static Square Read(pugi::xml_node node) {
        Square s;
        s.sides = KeloSaveXml::ReadField<int32_t>(node, "sides");
        s.size = KeloSaveXml::ReadField<int32_t>(node, "size");
        return s;
    }
};

struct Refused {};
template <> struct KeloXml<Refused> {
    static constexpr std::string_view Name = "Refused";
    // Fails inside the converter, so that a test can show such a save being logged and storing
    // nothing.
    static void Write(pugi::xml_node, const Refused&) { throw KeloXmlError("this value cannot be written"); }
    static Refused Read(pugi::xml_node) { return {}; }
};

namespace {

class SaveTest : public ::testing::Test {
protected:
    void TearDown() override { testing_support::FailOnUnexpectedErrors(log); }
    // store is declared before outer, so it is ready when Bind takes its address; swapping the two
    // members would read a pointer not yet set. Bind hands back the store bound before, for the
    // destructor to restore.
    SaveTest() : store(engine::MakeMemoryStore()), outer(engine::Prefs::Bind(store.get())) {}
    // The former store is bound again in the destructor body, which runs before the members are
    // destroyed, so Prefs is never left pointing at a freed store.
    ~SaveTest() override { engine::Prefs::Bind(outer); }

    // An entry as "int:3", "float:1.5", "text:1" or "absent", telling kinds apart by whether
    // two different fallbacks come back.
    std::string Entry(const std::string& key) const {
        // The key check has to come first: a missing key would also give back two different
        // fallbacks in both probes below and be taken for a text.
        if (!store->HasKey(key)) return "absent";
        // A stored int answers both calls with itself. A text "1" gives the fallbacks 1 and 2
        // instead, so the probe moves on to float and then to text.
        if (store->GetInt(key, 1) == store->GetInt(key, 2))
            return "int:" + std::to_string(store->GetInt(key));
        if (store->GetFloat(key, 1.0f) == store->GetFloat(key, 2.0f))
            return "float:" +
                   engine::Culture::FormatGeneral(store->GetFloat(key), engine::Culture::Invariant());
        return "text:" + store->GetString(key);
    }
    std::vector<std::string> ErrorLines() const { return log.Lines(LogLevel::Error); }

    std::unique_ptr<engine::KeyValueStore> store;
    engine::KeyValueStore* outer;
    engine::CaptureLog log;
};

// Names one of the eight entries of a 64-bit value, as in "Scorelong3byte". For double and
// uint64_t the callers put the type name into the base, which gives "Idulonglong7byte".
std::string ByteKeys(const std::string& base, int i) {
    return base + "long" + std::to_string(i) + "byte";
}

// Bytes are listed from the least significant up: 258 is 0x0102, so entry 0 holds 2 and entry 1
// holds 1. The list must have eight numbers, as the loop indexes 0 to 7 without a check.
std::vector<std::pair<std::string, std::string>> EightBytes(const std::string& base, std::vector<int> bytes) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < 8; ++i)
        out.emplace_back(ByteKeys(base, i), "text:" + std::to_string(bytes[i]));
    return out;
}

// Hides the C++ type of a row so that one loop can drive them all: the functions take only the
// logical key, and MakeRow fixes the type inside them.
struct Row {
    std::string type;
    std::function<void(const std::string&)> save;
    // Device keys and stored forms for the logical key "Level"; a form ending in '*' is a prefix.
    std::vector<std::pair<std::string, std::string>> entries;
    std::function<bool(const std::string&)> loadsBack;
    std::function<bool(const std::string&)> has;
    std::function<void(const std::string&)> erase;
};

template <class T>
Row MakeRow(std::string type, T value, std::vector<std::pair<std::string, std::string>> entries) {
    return Row{std::move(type),
               [value](const std::string& k) { KeloSave::Save<T>(k, value); },
               std::move(entries),
               [value](const std::string& k) { return KeloSave::Load<T>(k) == value; },
               [](const std::string& k) { return KeloSave::HasKey<T>(k); },
               [](const std::string& k) { KeloSave::Delete<T>(k); }};
}

// These forms pin the storage format. The double 1.0 is 0x3FF0000000000000, which puts 240 and 63
// in the last two entries. The uint 4294967295 has the bits of int -1, while the ushort 65535 fits
// in an int and stays positive. bool and long appear twice, so rows are matched by type name and
// not by position.
std::vector<Row> Rows() {
    const Profile profile{"Ann", 5, 0.25, true, {3, 1}};
    return {
        MakeRow<int32_t>("int", 3, {{"Levelint", "int:3"}}),
        MakeRow<float>("float", 1.5f, {{"Levelfloat", "float:1.5"}}),
        MakeRow<std::string>("string", "Ann", {{"Levelstring", "text:Ann"}}),
        MakeRow<bool>("bool", true, {{"Levelbool", "text:1"}}),
        MakeRow<bool>("bool", false, {{"Levelbool", "text:0"}}),
        MakeRow<double>("double", 1.0, EightBytes("Leveldouble", {0, 0, 0, 0, 0, 0, 240, 63})),
        MakeRow<int64_t>("long", 258, EightBytes("Level", {2, 1, 0, 0, 0, 0, 0, 0})),
        MakeRow<int64_t>("long", -1, EightBytes("Level", {255, 255, 255, 255, 255, 255, 255, 255})),
        MakeRow<uint8_t>("byte", 255, {{"Levelbyte", "text:255"}}),
        MakeRow<int16_t>("short", -2, {{"Levelshort", "int:-2"}}),
        MakeRow<char16_t>("char", u'\u00e9', {{"Levelchar", "text:\xC3\xA9"}}),
        MakeRow<DateTime>("DateTime", DateTime{2026, 12, 27, 17, 47, 5},
                          {{"LevelDateTime", "text:12/27/2026 5:47:05 PM"}}),
        MakeRow<uint32_t>("uint", 4294967295u, {{"Leveluint", "int:-1"}}),
        MakeRow<uint64_t>("ulong", 0x0807060504030201ull, EightBytes("Levelulong", {1, 2, 3, 4, 5, 6, 7, 8})),
        MakeRow<uint16_t>("ushort", 65535, {{"Levelushort", "int:65535"}}),
        MakeRow<Profile>("Profile", profile, {{"LevelProfile", "text:<?xml*"}}),
    };
}

} // namespace

TEST_F(SaveTest, EachTypeHasItsDeviceKeysAndStoredForm) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.type + " " + row.entries.front().second);
        store->DeleteAll();
        row.save("Level");
        std::vector<std::string> keys;
        for (const auto& [key, form] : row.entries) {
            keys.push_back(key);
            // Searching back from position 0 can match only at the start, so a result of 0 means
            // "begins with". The rest of the XML text is left to loadsBack.
            if (form.back() == '*')
                EXPECT_EQ(Entry(key).rfind(form.substr(0, form.size() - 1), 0), 0u) << Entry(key);
            else
                EXPECT_EQ(Entry(key), form) << key;
        }
        // The key list is compared whole, in sorted order, so one entry too many fails as surely
        // as one too few.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(store->Keys(), keys) << "nothing else is written";

        EXPECT_TRUE(row.loadsBack("Level"));
        // Only the rows of this type see the value; a logical key holds one value per type.
        for (const Row& other : Rows())
            EXPECT_EQ(other.has("Level"), other.type == row.type) << other.type;
        // For a 64-bit row this has to remove all eight entries, which the empty key list proves.
        row.erase("Level");
        EXPECT_TRUE(store->Keys().empty());
        EXPECT_FALSE(row.has("Level"));
    }
    EXPECT_TRUE(ErrorLines().empty());
}

// A fallback from the caller is returned as given; without one the type's own blank value comes
// back, such as 0, false or an empty Profile. A load that stored its default would make HasKey
// answer true afterwards, hence the last check.
TEST_F(SaveTest, LoadGivesTheDefaultForAbsentValuesAndWritesNothing) {
    EXPECT_EQ(KeloSave::Load<int32_t>("Money", 20), 20);
    EXPECT_EQ(KeloSave::Load<int32_t>("Money"), 0);
    EXPECT_FALSE(KeloSave::Load<bool>("IsLoop"));
    EXPECT_TRUE(KeloSave::Load<bool>("IsLoop", true));
    EXPECT_EQ(KeloSave::Load<std::string>("Name"), "");
    EXPECT_EQ(KeloSave::Load<DateTime>("When"), DateTime{});
    EXPECT_EQ(KeloSave::Load<Profile>("P"), Profile{});
    EXPECT_EQ(KeloSave::Load<Profile>("P", Profile{"x", 1, 0, false, {}}).name, "x");
    EXPECT_EQ(KeloSave::Load<double>("D", 2.5), 2.5);
    EXPECT_TRUE(store->Keys().empty());
}

TEST_F(SaveTest, SixtyFourBitValuesComeBackBitForBit) {
    const double doubles[] = {-0.0, std::numeric_limits<double>::infinity(),
                              std::bit_cast<double>(0x7ff8dead0000beefull),
                              std::numeric_limits<double>::denorm_min(), 0.1};
    for (double d : doubles) {
        KeloSave::Save("Speed", d);
        // Bits are compared because == would accept 0.0 for -0.0 and reject a NaN even against
        // itself. The NaN with a payload also shows that its low bits are not normalised away.
        EXPECT_EQ(std::bit_cast<uint64_t>(KeloSave::Load<double>("Speed")), std::bit_cast<uint64_t>(d));
    }
    for (int64_t v : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t{0}}) {
        KeloSave::Save("Score", v);
        EXPECT_EQ(KeloSave::Load<int64_t>("Score"), v);
    }
    KeloSave::Save("Id", std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(KeloSave::Load<uint64_t>("Id"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(Entry("Idulonglong7byte"), "text:255");
}

TEST_F(SaveTest, SixtyFourBitValueWithAnEntryMissingIsAbsent) {
    for (int missing : {0, 7}) {
        SCOPED_TRACE(missing);
        KeloSave::Save<int64_t>("Score", 258);
        store->DeleteKey(ByteKeys("Score", missing));
        // All eight entries must be there for the value to exist. The seven left over are not
        // combined into a partial number, so the caller's 9 comes back, yet Delete still removes
        // them.
        EXPECT_FALSE(KeloSave::HasKey<int64_t>("Score"));
        EXPECT_EQ(KeloSave::Load<int64_t>("Score", 9), 9);
        KeloSave::Delete<int64_t>("Score");
        EXPECT_TRUE(store->Keys().empty());
    }
}

TEST_F(SaveTest, TextsThatDoNotParseReachTheCallerUnlogged) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::function<void()> load;
    } cases[] = {
        {"byte 256", [&] { store->SetString("Bbyte", "256"); }, [] { KeloSave::Load<uint8_t>("B", 1); }},
        {"byte -1", [&] { store->SetString("Bbyte", "-1"); }, [] { KeloSave::Load<uint8_t>("B"); }},
        {"byte word", [&] { store->SetString("Bbyte", "ten"); }, [] { KeloSave::Load<uint8_t>("B"); }},
        {"one of eight bytes",
         [&] {
             // A valid value is saved first, so seven entries parse and the damage at index 3
             // alone must reject the whole number.
             KeloSave::Save<int64_t>("S", 5);
             store->SetString(ByteKeys("S", 3), "x");
         },
         [] { KeloSave::Load<int64_t>("S", 1); }},
        {"empty char", [&] { store->SetString("Cchar", ""); }, [] { KeloSave::Load<char16_t>("C", u'x'); }},
        {"date of another culture", [&] { store->SetString("WDateTime", "27.12.2026 17:47:05"); },
         [] { KeloSave::Load<DateTime>("W"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->DeleteAll();
        c.plant();
        // A fallback does not rescue an entry that is present but malformed: "256" is one past the
        // top of uint8_t and throws even with 1 given as the default.
        EXPECT_THROW(c.load(), KeloSave::FormatError);
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(SaveTest, BooleanIsTrueOnlyForTheTextOne) {
    for (const char* text : {"true", "True", "01", " 1", ""}) {
        store->SetString("IsLoopbool", text);
        // The key is present, so the fallback true plays no part: each of these texts reads as
        // false and, unlike a bad byte, does not throw.
        EXPECT_FALSE(KeloSave::Load<bool>("IsLoop", true)) << '"' << text << '"';
    }
    store->SetString("IsLoopbool", "1");
    EXPECT_TRUE(KeloSave::Load<bool>("IsLoop"));
}

TEST_F(SaveTest, CharactersAndDatesFollowTheirRules) {
    // Characters beyond 16 bits read as their first code unit; a lone surrogate survives.
    store->SetString("Cchar", "\xF0\x9F\x98\x80 and more");
    // The bytes encode U+1F600, which is the pair D83D DE00 in UTF-16. The first unit is returned
    // and the text after it is ignored.
    EXPECT_EQ(KeloSave::Load<char16_t>("C"), u'\xD83D');
    KeloSave::Save("C", u'\xDC00');
    EXPECT_EQ(KeloSave::Load<char16_t>("C"), u'\xDC00');
    KeloSave::Save("C", u'A');
    EXPECT_EQ(Entry("Cchar"), "text:A");

    const DateTime t{2026, 12, 27, 17, 47, 5};
    // Dates are written and parsed in the current culture, unlike the XML documents, so the load
    // has to run inside the same scope as the save.
    engine::Culture::Scope de("de-DE");
    KeloSave::Save("W", t);
    EXPECT_EQ(Entry("WDateTime"), "text:27.12.2026 17:47:05");
    EXPECT_EQ(KeloSave::Load<DateTime>("W"), t);
}

TEST_F(SaveTest, TextsSaveFromAnyStringForm) {
    KeloSave::Save("A", "literal");
    KeloSave::Save("B", std::string_view("view"));
    KeloSave::Save("C", std::string("string"));
    EXPECT_EQ(KeloSave::Load<std::string>("A"), "literal");
    EXPECT_EQ(KeloSave::Load<std::string>("B"), "view");
    EXPECT_EQ(KeloSave::Load<std::string>("C"), "string");
    EXPECT_TRUE(KeloSave::HasKey<std::string_view>("B"));
}

TEST_F(SaveTest, XmlWayRoundTripsRecordsEnumsAndLists) {
    // Each part of the name can go wrong in its own way: markup needs escaping, XML parsers turn a
    // raw carriage return and line feed into one line feed, and trailing blanks could be trimmed.
    // 1.0 / 3.0 would not come back equal from a print with the default six digits.
    const Profile p{"<Ann & \"Bo\">\r\n  ", -3, 1.0 / 3.0, true, {7, -1, 0}};
    KeloSave::Save("P", p);
    EXPECT_EQ(KeloSave::Load<Profile>("P"), p);
    {
        // Documents are culture-free.
        engine::Culture::Scope de("de-DE");
        EXPECT_EQ(KeloSave::Load<Profile>("P"), p);
    }
    // A name made only of blanks is a case of its own, as pugixml drops whitespace-only text by
    // default. The empty list must come back empty too.
    const Profile blank{"   ", 0, 0, false, {}};
    KeloSave::Save("Q", blank);
    EXPECT_EQ(KeloSave::Load<Profile>("Q"), blank);

    KeloSave::Save("Suit", Suit::Box);
    EXPECT_TRUE(store->HasKey("SuitSuit"));
    EXPECT_EQ(KeloSave::Load<Suit>("Suit"), Suit::Box);
    EXPECT_FALSE(KeloSave::HasKey<int32_t>("Suit")) << "an enumeration is not an integer";

    const std::vector<std::string> names{"a", "", "c"};
    KeloSave::Save("Names", names);
    EXPECT_TRUE(store->HasKey("NamesList`1"));
    EXPECT_EQ(KeloSave::Load<std::vector<std::string>>("Names"), names);
    // Every 64-bit unsigned spelling, up to the top of its range.
    const std::vector<unsigned long long> big{0, std::numeric_limits<unsigned long long>::max()};
    KeloSave::Save("Big", big);
    EXPECT_EQ(KeloSave::Load<std::vector<unsigned long long>>("Big"), big);

    KeloSave::Delete<Profile>("P");
    EXPECT_FALSE(KeloSave::HasKey<Profile>("P"));
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SaveTest, DerivedValueSavedThroughItsBaseIsKeptUnderTheDerivedName) {
    Square sq;
    sq.sides = 4;
    sq.size = 9;
    const Shape& asShape = sq;
    // The save takes its key from the object's real type, but lookups use the type named in the
    // call. HasKey<Shape> and Load<Shape> therefore look for "TileShape", find nothing and give a
    // default with 0 sides, while Load<Square> finds both fields.
    KeloSave::Save<Shape>("Tile", asShape);
    EXPECT_TRUE(store->HasKey("TileSquare"));
    EXPECT_FALSE(KeloSave::HasKey<Shape>("Tile"));
    EXPECT_EQ(KeloSave::Load<Shape>("Tile").sides, 0);
    const Square back = KeloSave::Load<Square>("Tile");
    EXPECT_EQ(back.sides, 4);
    EXPECT_EQ(back.size, 9);
}

TEST_F(SaveTest, XmlFailuresLogTheExactTextAndGiveTheTypesDefault) {
    const std::string saveText = "Error while saving: Read ERRORS-file.\n";
    const std::string loadText = "Error while loading: Read ERRORS-file.\n";
    // An ASSERT in here returns from the lambda only, so the test goes on after a mismatch.
    // Clearing the log makes the next call count from zero and keeps these expected lines from
    // TearDown.
    auto expectOneError = [&](const std::string& prefix) {
        const auto lines = ErrorLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_GT(lines[0].size(), prefix.size()) << "the failure's description follows";
        log.Clear();
    };

    // An empty record, a null pointer and an empty optional text all count as failed saves, not as
    // requests to store an empty value.
    KeloSave::Save("P", std::optional<Profile>{});
    expectOneError(saveText);
    KeloSave::Save("S", static_cast<const char*>(nullptr));
    expectOneError(saveText);
    KeloSave::Save("S", std::optional<std::string>(std::nullopt));
    expectOneError(saveText);
    KeloSave::Save("R", Refused{});
    expectOneError(saveText);
    // A text that the document cannot hold whole fails instead of being cut short.
    KeloSave::Save("N", Profile{std::string("a\0b", 3), 1, 0, false, {}});
    expectOneError(saveText);
    KeloSave::Save("N", std::vector<std::string>{"ok", std::string("\0", 1)});
    expectOneError(saveText);
    EXPECT_TRUE(store->Keys().empty()) << "a failed save stores nothing";

    KeloSave::Save("S", std::optional<std::string>{"kept"});
    EXPECT_EQ(KeloSave::Load<std::string>("S"), "kept");

    // Differs from Profile{} in name and coins, so the loop below can tell which of the two
    // defaults came back.
    const Profile fallback{"fallback", 1, 0, false, {}};
    struct Damage {
        const char* name;
        std::string text;
    } damages[] = {
        {"not XML", "not a document"},
        {"cut short", "<?xml version=\"1.0\"?><Value type=\"Profile\"><name>Ann</na"},
        {"another type", "<Value type=\"Shape\"><sides>3</sides></Value>"},
        {"bad field", "<Value type=\"Profile\"><coins>many</coins></Value>"},
        {"empty", ""},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        // Planted straight under the device key, "P" plus "Profile". With the entry absent the
        // load would return fallback without a log line; once a text is there, a failure to read
        // it discards the fallback.
        store->SetString("PProfile", d.text);
        EXPECT_EQ(KeloSave::Load<Profile>("P", fallback), Profile{})
            << "the type's default, not the caller's";
        expectOneError(loadText);
    }
}

// ---- Stored progress and settings ---------------------------------------------------------------

namespace {

struct Setting {
    const char* property;
    std::string_view logicalKey;
    const char* deviceKey;
    std::string defaultValue;
    std::function<std::string()> get;
    std::function<void()> write; // writes a value other than the default
    std::string written;         // what `get` then answers
    std::string storedForm;
};

// The table pins the keys that stored progress depends on; note that Music is kept under
// SETTINGS_VFX, so under "SettingsVfxbool". The getters capture num and flag by copy, as
// references would dangle once this function returns.
std::vector<Setting> Settings() {
    auto num = [](int32_t v) { return std::to_string(v); };
    auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
    return {
        {"LevelTotal", SaveDataName::LEVEL_TOTAL, "Level_Totalint", "1",
         [=] { return num(SaveController::LevelTotal()); }, [] { SaveController::SetLevelTotal(8); }, "8",
         "int:8"},
        {"Level", SaveDataName::LEVEL, "Levelint", "0", [=] { return num(SaveController::Level()); },
         [] { SaveController::SetLevel(7); }, "7", "int:7"},
        {"Money", SaveDataName::MONEY, "Moneyint", "20", [=] { return num(SaveController::Money()); },
         [] { SaveController::SetMoney(-5); }, "-5", "int:-5"},
        {"IsLoop", SaveDataName::IS_LOOP, "IsLoopbool", "false",
         [=] { return flag(SaveController::IsLoop()); }, [] { SaveController::SetIsLoop(true); }, "true",
         "text:1"},
        {"Haptic", SaveDataName::SETTINGS_HAPTIC, "SettingsHapticbool", "true",
         [=] { return flag(SaveController::Haptic()); }, [] { SaveController::SetHaptic(false); }, "false",
         "text:0"},
        {"Sound", SaveDataName::SETTINGS_SOUND, "SettingsSoundbool", "true",
         [=] { return flag(SaveController::Sound()); }, [] { SaveController::SetSound(false); }, "false",
         "text:0"},
        {"Music", SaveDataName::SETTINGS_VFX, "SettingsVfxbool", "true",
         [=] { return flag(SaveController::Music()); }, [] { SaveController::SetMusic(false); }, "false",
         "text:0"},
    };
}

} // namespace

TEST_F(SaveTest, SaveControllerKeysDefaultsAndStoredForms) {
    const auto settings = Settings();
    for (const auto& s : settings)
        EXPECT_EQ(s.get(), s.defaultValue) << s.property;
    EXPECT_TRUE(store->Keys().empty()) << "reading the defaults writes nothing";

    for (const auto& s : settings) {
        SCOPED_TRACE(s.property);
        // Rebuilds the device key from its parts: a form such as "int:8" gives the suffix "int"
        // and a "text:" form gives "bool", so "Level_Total" becomes "Level_Totalint".
        EXPECT_EQ(std::string(s.logicalKey) + (s.storedForm.rfind("int:", 0) == 0 ? "int" : "bool"),
                  s.deviceKey);
        store->DeleteAll();
        s.write();
        EXPECT_EQ(store->Keys(), std::vector<std::string>{s.deviceKey});
        EXPECT_EQ(Entry(s.deviceKey), s.storedForm);
        EXPECT_EQ(s.get(), s.written);
        // Every other property is untouched.
        for (const auto& other : settings) {
            // Wrapping one side in a string_view compares the characters; two plain const char
            // pointers would compare addresses.
            if (std::string_view(other.property) != s.property) {
                EXPECT_EQ(other.get(), other.defaultValue) << other.property;
            }
        }
    }
}

TEST_F(SaveTest, SaveControllerReadsStoredBooleanTexts) {
    store->SetString("IsLoopbool", "0");
    EXPECT_FALSE(SaveController::IsLoop());
    store->SetString("IsLoopbool", "1");
    EXPECT_TRUE(SaveController::IsLoop());
    // Music defaults to true, yet "yes" gives false, because the default counts only while the
    // entry is absent.
    store->SetString("SettingsVfxbool", "yes");
    EXPECT_FALSE(SaveController::Music());
    SaveController unused;
    (void)unused;
}
