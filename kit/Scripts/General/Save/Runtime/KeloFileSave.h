#pragma once
// Writes a value to a file at a caller's path and reads it back, in one of three formats:
//   Binary: the kit's own typed binary form (KeloBinary.h),
//   Xml:    the XML document of the value (KeloSaveXml.h), UTF-8 without a byte-order mark,
//   Json:   one line of compact JSON through the type's field mapping (KELO_JSON_FIELDS,
//           KeloJson.h), numbers checked against their fields; a type without one does not compile.
// Since the format is chosen at run time, a saved type needs all three forms.
//
// A write never empties the old file first: the value is serialized into memory, written to a
// temporary file beside the target, flushed and renamed over it, so a failed or interrupted write
// leaves the old file as it was; temporary files a killed write left are removed by the next write
// or read of that file. Reads take regular files only, up to a bound (a FIFO or a device in the
// file's place is refused, not waited on). Failures are logged as engine errors and survived.
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "Scripts/General/Save/Runtime/KeloBinary.h"
#include "Scripts/General/Save/Runtime/KeloJson.h"
#include "Scripts/General/Save/Runtime/KeloSave.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

enum class FileFormat { Binary = 0, Xml = 1, Json = 2 };

template <class T>
concept KeloJsonMapped = requires(const T& value, const KeloJson& node) {
    KeloJson(value);
    node.template get<T>();
};

class KeloFileSave {
public:
    explicit KeloFileSave(FileFormat format) : fileFormat(format) {}
    FileFormat fileFormat;

    template <class T> void WriteToFile(const std::string& filePath, const T& toSave) {
        Check<T>();
        SaveAction<T> action = fileFormat == FileFormat::Binary ? &KeloFileSave::WriteBinary<T>
                               : fileFormat == FileFormat::Xml  ? &KeloFileSave::WriteXml<T>
                                                                : &KeloFileSave::WriteJson<T>;
        try {
            // First, so that leftovers do not take the room the new copy needs.
            engine::RemoveStaleTempFiles(filePath);
            std::string why;
            if (!engine::WriteFileAtomically(filePath, (this->*action)(toSave), why))
                throw std::runtime_error(why);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(KeloSave::kSaveErrorText) + e.what());
        }
    }
    // T's default value when no file is there.
    template <class T> T ReadFromFile(const std::string& filePath) { return ReadFromFile<T>(filePath, T{}); }
    // `defaultValue` stands in only for a missing file; a file that does not read gives T's default.
    template <class T> T ReadFromFile(const std::string& filePath, const T& defaultValue) {
        Check<T>();
        std::error_code ec;
        if (!std::filesystem::exists(filePath, ec)) return defaultValue;
        engine::RemoveStaleTempFiles(filePath);
        return ReadFile<T>(filePath);
    }

    // A save nests far less deep; a deeper text is refused before it costs memory.
    static constexpr int kMaxJsonDepth = 64;

private:
    template <class T> using SaveAction = std::string (KeloFileSave::*)(const T&);
    template <class T> using LoadAction = T (KeloFileSave::*)(const std::string&);

    template <class T> static void Check() {
        static_assert(KeloBinaryValue<T>, "KeloFileSave: the type needs a KeloBinary specialisation");
        static_assert(KeloJsonMapped<T>,
                      "KeloFileSave: the type needs a JSON field mapping (KELO_JSON_FIELDS)");
    }

    template <class T> std::string WriteBinary(const T& value) {
        KeloBinaryWriter w;
        w.Document(value, KeloSaveXml::TypeName<T>());
        return w.bytes();
    }
    template <class T> std::string WriteXml(const T& value) { return KeloSave::ValueToXml(value); }
    template <class T> std::string WriteJson(const T& value) { return KeloJson(value).dump(); }

    template <class T> T ReadFile(const std::string& filePath) {
        LoadAction<T> action = fileFormat == FileFormat::Binary ? &KeloFileSave::ReadBinary<T>
                               : fileFormat == FileFormat::Xml  ? &KeloFileSave::ReadXml<T>
                                                                : &KeloFileSave::ReadJson<T>;
        try {
            const engine::FileRead file = engine::ReadWholeFile(filePath);
            if (!file) throw std::runtime_error("cannot read " + filePath + ": " + file.why);
            return (this->*action)(*file.text);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(KeloSave::kLoadErrorText) + e.what());
            return T{};
        }
    }
    template <class T> T ReadBinary(const std::string& bytes) {
        return KeloBinaryReader(bytes).Document<T>(KeloSaveXml::TypeName<T>());
    }
    template <class T> T ReadXml(const std::string& text) {
        return KeloSave::ValueFromXml<T>(text, XmlEncoding(text));
    }
    // The encoding a byte-order mark names (UTF-8, UTF-16 or UTF-32, either byte order); UTF-8
    // without one. The declaration's encoding is not consulted.
    static pugi::xml_encoding XmlEncoding(std::string_view text) {
        const auto starts = [&](std::string_view bom) { return text.substr(0, bom.size()) == bom; };
        using namespace std::string_view_literals;
        if (starts("\xFF\xFE\0\0"sv)) return pugi::encoding_utf32_le;
        if (starts("\0\0\xFE\xFF"sv)) return pugi::encoding_utf32_be;
        if (starts("\xFF\xFE"sv)) return pugi::encoding_utf16_le;
        if (starts("\xFE\xFF"sv)) return pugi::encoding_utf16_be;
        return pugi::encoding_utf8;
    }
    template <class T> T ReadJson(const std::string& text) {
        if (engine::JsonNestsDeeperThan(text, kMaxJsonDepth))
            throw KeloJsonError("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return KeloJson::parse(text).template get<T>();
    }
};
