// The save layer's stored texts: whatever text sits under a value's device keys, loading it gives
// a value, the type's default, or a FormatError for the caller; nothing else escapes. The same
// bytes as a file read by the file save in each of its formats give a value or T's default.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "Scripts/General/Save/Runtime/KeloFileSave.h"
#include "Scripts/General/Save/Runtime/KeloSave.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

namespace {

// An aggregate with an integer, a text and a list, so one stored value takes the load through
// three field readers; its default is 0 coins, an empty name and no scores.
struct Profile {
    int32_t coins = 0;
    std::string name;
    std::vector<double> scores;
};

enum class Mode : int16_t { A, B };

KELO_JSON_FIELDS(Profile, coins, name, scores)

} // namespace

template <> struct KeloBinary<Profile> {
    static constexpr std::string_view Name = "Profile";
    static void Write(KeloBinaryWriter& w, const Profile& v) {
        w.Value(v.coins);
        w.Value(v.name);
        w.Value(v.scores);
    }
    static Profile Read(KeloBinaryReader& r) {
        Profile p;
        r.Value(p.coins);
        r.Value(p.name);
        r.Value(p.scores);
        return p;
    }
};

// Write and Read must use the same three field names, or a saved field would not be found again on
// loading.
template <> struct KeloXml<Profile> {
    static constexpr std::string_view Name = "Profile";
    static void Write(pugi::xml_node node, const Profile& v) {
        KeloSaveXml::WriteField(node, "coins", v.coins);
        KeloSaveXml::WriteField(node, "name", v.name);
        KeloSaveXml::WriteField(node, "scores", v.scores);
    }
    static Profile Read(pugi::xml_node node) {
        // The braces fill Profile by position, so the reads have to stay in the order its fields
        // are declared.
        return {KeloSaveXml::ReadField<int32_t>(node, "coins"),
                KeloSaveXml::ReadField<std::string>(node, "name"),
                KeloSaveXml::ReadField<std::vector<double>>(node, "scores")};
    }
};
template <> struct KeloXml<Mode> : KeloXmlEnum<Mode> { static constexpr std::string_view Name = "Mode"; };

namespace {

// Saves a default T, puts the text under every device key that made, and loads it back.
template <class T> void Through(engine::KeyValueStore& store, const std::string& text, bool asText) {
    // Emptied first, so that the keys listed after the save are those of this T alone and not of
    // the type tried before it.
    store.DeleteAll();
    // The save is there to learn which keys T uses; the default value it stores is overwritten in
    // the loop below.
    KeloSave::Save<T>("Fuzz", T{});
    for (const std::string& key : store.Keys()) {
        // The integer form stores the input's length, not its content: the input "#ab" puts 3
        // under each key.
        if (asText)
            store.SetString(key, text);
        else
            store.SetInt(key, static_cast<int32_t>(text.size()));
    }
    // A FormatError from the first Load skips the second one. Another exception type is not caught
    // here or in the caller, so it ends the run as a failure.
    try {
        (void)KeloSave::Load<T>("Fuzz");
        (void)KeloSave::Load<T>("Fuzz", T{});
    } catch (const KeloSave::FormatError&) {
    }
    (void)KeloSave::HasKey<T>("Fuzz");
}

// The JSON form converts every number with a check, so it is read as each number type; the
// binary and XML forms share their readers with the save layer above and take fewer types.
template <class T> void FromFile(const std::string& path, bool everyFormat = false) {
    (void)KeloFileSave(FileFormat::Json).ReadFromFile<T>(path, T{});
    if (!everyFormat) return;
    (void)KeloFileSave(FileFormat::Binary).ReadFromFile<T>(path, T{});
    (void)KeloFileSave(FileFormat::Xml).ReadFromFile<T>(path, T{});
}

// In a folder of its own: each read also looks beside the file for leftovers of killed writes.
const std::string& FilePath() {
    static const std::string path = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("kelo-fuzz-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return (folder / "save").string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    auto store = engine::MakeMemoryStore();
    engine::KeyValueStore* previous = engine::Prefs::Bind(store.get());
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool asText = size == 0 || data[0] != '#';
    Through<int32_t>(*store, text, asText);
    Through<float>(*store, text, asText);
    Through<std::string>(*store, text, asText);
    Through<bool>(*store, text, asText);
    Through<double>(*store, text, asText);
    Through<int64_t>(*store, text, asText);
    Through<uint64_t>(*store, text, asText);
    Through<uint8_t>(*store, text, asText);
    Through<int16_t>(*store, text, asText);
    Through<uint16_t>(*store, text, asText);
    Through<uint32_t>(*store, text, asText);
    Through<char16_t>(*store, text, asText);
    Through<engine::DateTime>(*store, text, asText);
    Through<Profile>(*store, text, asText);
    Through<Mode>(*store, text, asText);
    Through<std::vector<int32_t>>(*store, text, asText);
    Through<std::vector<std::string>>(*store, text, asText);
    engine::Prefs::Bind(previous);

    {
        std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
        file << text;
        KELO_FUZZ_CHECK(file.good());
    }
    FromFile<int32_t>(FilePath());
    FromFile<uint32_t>(FilePath());
    FromFile<int64_t>(FilePath());
    FromFile<uint64_t>(FilePath());
    FromFile<int16_t>(FilePath());
    FromFile<uint8_t>(FilePath());
    FromFile<float>(FilePath());
    FromFile<double>(FilePath());
    FromFile<bool>(FilePath());
    FromFile<std::string>(FilePath(), true);
    FromFile<std::vector<int32_t>>(FilePath(), true);
    FromFile<std::vector<uint64_t>>(FilePath());
    FromFile<Profile>(FilePath(), true);
    return 0;
}
