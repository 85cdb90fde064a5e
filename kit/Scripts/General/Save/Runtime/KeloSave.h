/*
 * Saves, loads, tests and deletes single values in the engine's store, choosing the stored form
 * from the C++ type at compile time. RowOf maps the type to a Row, and the public templates branch
 * on that Row to reach the matching Set, Get, Exists or Delete helper. Types without a typed row
 * are turned into an XML text under a key ending in their KeloXml name. Load asks HasKey first and
 * only then reads. The type is part of the address, so a value has to be loaded, tested and
 * deleted with the type it was saved as.
 */
#pragma once
// Typed values in the engine's key-value store. The device key is the logical key followed
// directly by a type word, so one logical key holds one value of each type side by side. No state
// of its own: every call goes to the store (engine::Prefs) at once.
//
// C++ stand-ins for the value types:
//   32-bit int int32_t, float float, text std::string (std::string_view and const char* save as
//   text too), bool bool, 64-bit float double, 64-bit int int64_t (and long long), byte uint8_t,
//   16-bit int int16_t, character char16_t (one UTF-16 code unit, kept as UTF-8 text),
//   date and time engine::DateTime (a civil local time to the second: the stored text has no
//   fractions), 32-bit unsigned uint32_t, 64-bit unsigned uint64_t (and unsigned long long),
//   16-bit unsigned uint16_t.
//   Anything else goes the XML way and needs a KeloXml specialisation (KeloSaveXml.h).
//   A missing value, which C++ values cannot be, is an empty std::optional or nullptr: saving
//   one logs the save error and stores nothing. "No value" of a text or object on load is the
//   empty text or a default-constructed object.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "Scripts/General/Save/Runtime/KeloSaveXml.h"
#include "engine/core/Culture.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

class KeloSave {
public:
    // A stored text that does not parse as its type (a byte, a character, a date). Reaches the
    // caller of Load: the typed rows neither catch nor substitute a default.
    class FormatError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Both texts are prefixes: SetObject and GetObject append the exception's message, which the
    // closing newline puts on a line of its own.
    static constexpr std::string_view kSaveErrorText = "Error while saving: Read ERRORS-file.\n";
    static constexpr std::string_view kLoadErrorText = "Error while loading: Read ERRORS-file.\n";

    // T is deduced from the argument when it is not spelled out, and it decides where the value
    // lands. Save("x", 5) writes the int32_t value, so a later Load<int64_t>("x", 7) finds nothing
    // of its type and returns 7.
    template <class T> static void Save(std::string_view key, const T& value);
    static void Save(std::string_view key, const char* value);
    template <class T> static T Load(std::string_view key);
    template <class T> static T Load(std::string_view key, const T& defaultValue);
    template <class T> static bool HasKey(std::string_view key);
    template <class T> static void Delete(std::string_view key);

    // The XML document of one value (also the file save's and the cipher's text form).
    static std::string ToXml(std::string_view typeName, const std::function<void(pugi::xml_node)>& fill);
    // The document's root element, checked to carry `typeName`; throws KeloXmlError.
    static pugi::xml_node ParseXml(pugi::xml_document& doc, const std::string& text,
                                   std::string_view typeName);
    // One value as such a document, and back (throws KeloXmlError).
    template <class T> static std::string ValueToXml(const T& value) {
        // The lambda borrows value by reference, so fill has to run before ValueToXml returns.
        // Nothing is caught here: a text holding a NUL makes WriteValue throw, whereas SetObject
        // would log the same failure.
        return ToXml(KeloSaveXml::TypeName<T>(),
                     [&](pugi::xml_node root) { KeloSaveXml::WriteValue(root, value); });
    }
    template <class T> static T ValueFromXml(const std::string& text) {
        // The document has to be owned here, because the node that ParseXml returns is only a
        // handle into it. ReadValue copies the value out before doc is destroyed.
        pugi::xml_document doc;
        return KeloSaveXml::ReadValue<T>(ParseXml(doc, text, KeloSaveXml::TypeName<T>()));
    }

private:
    // In the order in which a type is tested.
    enum class Row {
        Int,
        Float,
        String,
        Bool,
        Double,
        Long,
        Byte,
        Short,
        Char,
        DateTime,
        UnsignedInt,
        UnsignedLong,
        UnsignedShort,
        // The dispatch chains in Save, HasKey, Delete and LoadValues treat this as their final
        // else. A new typed row therefore has to be added to RowOf and to all four chains; one
        // left out would send the type down the XML way there, or fail to compile if it has no
        // KeloXml name.
        Object
    };

    template <class T> static constexpr Row RowOf();
    // Lets Save recognise a std::optional of any content. Deduction from a const reference has
    // already dropped the const, so matching the plain type is enough.
    template <class T> struct IsOptional : std::false_type {};
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

    // Expects a value of type T to be stored under key; both Load overloads check that with HasKey
    // before calling it.
    template <class T> static T LoadValues(std::string_view key);
    static std::string Key(std::string_view key, std::string_view word);
    // Shared end of the three missing cases: nullptr, an empty optional and a null const char*. It
    // is not given the key, so it cannot clear or replace a value saved there earlier.
    static void SaveMissing();

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void SetBool(std::string_view key, bool value);
    static void SetDouble(std::string_view key, double value);
    static void SetLong(std::string_view key, int64_t value);
    static void SetByte(std::string_view key, uint8_t value);
    static void SetShort(std::string_view key, int16_t value);
    static void SetChar(std::string_view key, char16_t value);
    static void SetDateTime(std::string_view key, const engine::DateTime& value);
    static void SetUnsignedInt(std::string_view key, uint32_t value);
    static void SetUnsignedLong(std::string_view key, uint64_t value);
    static void SetUnsignedShort(std::string_view key, uint16_t value);

    static int32_t GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static std::string GetString(std::string_view key);
    static bool GetBool(std::string_view key);
    static double GetDouble(std::string_view key);
    static int64_t GetLong(std::string_view key);
    static uint8_t GetByte(std::string_view key);
    static int16_t GetShort(std::string_view key);
    static char16_t GetChar(std::string_view key);
    static engine::DateTime GetDateTime(std::string_view key);
    static uint32_t GetUnsignedInt(std::string_view key);
    static uint64_t GetUnsignedLong(std::string_view key);
    static uint16_t GetUnsignedShort(std::string_view key);

    static bool ExistsInt(std::string_view key);
    static bool ExistsFloat(std::string_view key);
    static bool ExistsString(std::string_view key);
    static bool ExistsBool(std::string_view key);
    static bool ExistsDouble(std::string_view key);
    static bool ExistsLong(std::string_view key);
    static bool ExistsByte(std::string_view key);
    static bool ExistsShort(std::string_view key);
    static bool ExistsChar(std::string_view key);
    static bool ExistsDateTime(std::string_view key);
    static bool ExistsUnsignedInt(std::string_view key);
    static bool ExistsUnsignedLong(std::string_view key);
    static bool ExistsUnsignedShort(std::string_view key);

    static void DeleteInt(std::string_view key);
    static void DeleteFloat(std::string_view key);
    static void DeleteString(std::string_view key);
    static void DeleteBool(std::string_view key);
    static void DeleteDouble(std::string_view key);
    static void DeleteLong(std::string_view key);
    static void DeleteByte(std::string_view key);
    static void DeleteShort(std::string_view key);
    static void DeleteChar(std::string_view key);
    static void DeleteDateTime(std::string_view key);
    static void DeleteUnsignedInt(std::string_view key);
    static void DeleteUnsignedLong(std::string_view key);
    static void DeleteUnsignedShort(std::string_view key);

    template <class T> static void SetObject(std::string_view key, const T& value);
    template <class T> static T GetObject(std::string_view key);
    template <class T> static bool ExistsObject(std::string_view key);
    template <class T> static void DeleteObject(std::string_view key);
};

// ---- Row choice --------------------------------------------------------------------------------

template <class T> constexpr KeloSave::Row KeloSave::RowOf() {
    using U = std::remove_cv_t<T>;
    // The tests compare exact types, so nothing is widened: an int16_t never ends up in the Int
    // row. They also exclude one another, so their order does not change the result. long long is
    // tested beside int64_t because on some platforms int64_t is long, a distinct type of the same
    // width, which would otherwise match no typed row; the unsigned pair is handled alike.
    if constexpr (std::is_same_v<U, int32_t>)
        return Row::Int;
    else if constexpr (std::is_same_v<U, float>)
        return Row::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return Row::String;
    else if constexpr (std::is_same_v<U, bool>)
        return Row::Bool;
    else if constexpr (std::is_same_v<U, double>)
        return Row::Double;
    else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>)
        return Row::Long;
    else if constexpr (std::is_same_v<U, uint8_t>)
        return Row::Byte;
    else if constexpr (std::is_same_v<U, int16_t>)
        return Row::Short;
    else if constexpr (std::is_same_v<U, char16_t>)
        return Row::Char;
    else if constexpr (std::is_same_v<U, engine::DateTime>)
        return Row::DateTime;
    else if constexpr (std::is_same_v<U, uint32_t>)
        return Row::UnsignedInt;
    else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>)
        return Row::UnsignedLong;
    else if constexpr (std::is_same_v<U, uint16_t>)
        return Row::UnsignedShort;
    else {
        // char, signed char, wchar_t, long double and the like have no row; refuse them at
        // compile time rather than guess a form.
        static_assert(KeloXmlType<U>,
                      "KeloSave: no stored form for this type; give it a KeloXml specialisation");
        // Reached only by types with no typed row. A KeloXml specialisation for a type listed
        // above, such as int32_t, would not change how Save stores it.
        return Row::Object;
    }
}

// ---- Public operations -------------------------------------------------------------------------

template <class T> void KeloSave::Save(std::string_view key, const T& value) {
    // Has to come before RowOf, which would refuse nullptr_t at compile time. A literal nullptr
    // arrives here and not in the const char* overload, since the template matches it without a
    // conversion.
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        SaveMissing();
    } else if constexpr (IsOptional<T>::value) {
        // An empty optional leaves an earlier value in place; removing that value takes a call to
        // Delete.
        if (!value.has_value()) return SaveMissing();
        // Calls Save again with the inner type, so an optional<int32_t> holding 5 is stored just
        // like a plain 5 and is read back with Load<int32_t>. A nested optional is unwrapped one
        // level per call.
        Save(key, value.value());
    } else {
        // The row is a constant and the branches are if constexpr, so only the chosen call is
        // instantiated. Plain ifs would not compile, as a DateTime, for instance, cannot be passed
        // to SetInt. The casts in the two 64-bit branches join types of equal width and lose
        // nothing.
        constexpr Row row = RowOf<T>();
        if constexpr (row == Row::Int)
            SetInt(key, value);
        else if constexpr (row == Row::Float)
            SetFloat(key, value);
        else if constexpr (row == Row::String)
            SetString(key, value);
        else if constexpr (row == Row::Bool)
            SetBool(key, value);
        else if constexpr (row == Row::Double)
            SetDouble(key, value);
        else if constexpr (row == Row::Long)
            SetLong(key, static_cast<int64_t>(value));
        else if constexpr (row == Row::Byte)
            SetByte(key, value);
        else if constexpr (row == Row::Short)
            SetShort(key, value);
        else if constexpr (row == Row::Char)
            SetChar(key, value);
        else if constexpr (row == Row::DateTime)
            SetDateTime(key, value);
        else if constexpr (row == Row::UnsignedInt)
            SetUnsignedInt(key, value);
        else if constexpr (row == Row::UnsignedLong)
            SetUnsignedLong(key, static_cast<uint64_t>(value));
        else if constexpr (row == Row::UnsignedShort)
            SetUnsignedShort(key, value);
        else
            SetObject<T>(key, value);
    }
}

// Takes string literals too, as a non-template overload wins over an equally good template match.
// The null test has to come first because building a string_view from a null pointer is undefined.
inline void KeloSave::Save(std::string_view key, const char* value) {
    if (value)
        SetString(key, value);
    else
        SaveMissing();
}

// A missing key gives T{}, that is 0, false or an empty text, so the result alone does not tell a
// missing value from a stored zero. Use HasKey or the overload with a default where that matters.
template <class T> T KeloSave::Load(std::string_view key) {
    // LoadValues would build the view from the temporary string that GetString returns, leaving it
    // dangling.
    static_assert(!std::is_same_v<T, std::string_view>, "load texts as std::string");
    return HasKey<T>(key) ? LoadValues<T>(key) : T{};
}

// The default stands in only for a missing key and is not written to the store. A stored object
// that fails to parse gives T{} from GetObject, not defaultValue, and a FormatError from a typed
// row passes through to the caller.
template <class T> T KeloSave::Load(std::string_view key, const T& defaultValue) {
    static_assert(!std::is_same_v<T, std::string_view>, "load texts as std::string");
    return HasKey<T>(key) ? LoadValues<T>(key) : defaultValue;
}

// Tells whether something is stored for this type, not whether it can be parsed, so Load can still
// fail after a true result.
template <class T> bool KeloSave::HasKey(std::string_view key) {
    constexpr Row row = RowOf<T>();
    if constexpr (row == Row::Int)
        return ExistsInt(key);
    else if constexpr (row == Row::Float)
        return ExistsFloat(key);
    else if constexpr (row == Row::String)
        return ExistsString(key);
    else if constexpr (row == Row::Bool)
        return ExistsBool(key);
    else if constexpr (row == Row::Double)
        return ExistsDouble(key);
    else if constexpr (row == Row::Long)
        return ExistsLong(key);
    else if constexpr (row == Row::Byte)
        return ExistsByte(key);
    else if constexpr (row == Row::Short)
        return ExistsShort(key);
    else if constexpr (row == Row::Char)
        return ExistsChar(key);
    else if constexpr (row == Row::DateTime)
        return ExistsDateTime(key);
    else if constexpr (row == Row::UnsignedInt)
        return ExistsUnsignedInt(key);
    else if constexpr (row == Row::UnsignedLong)
        return ExistsUnsignedLong(key);
    else if constexpr (row == Row::UnsignedShort)
        return ExistsUnsignedShort(key);
    else
        return ExistsObject<T>(key);
}

// Removes the value of type T alone. With an int32_t and a bool both saved under "x",
// Delete<bool>("x") leaves the number in place.
template <class T> void KeloSave::Delete(std::string_view key) {
    constexpr Row row = RowOf<T>();
    if constexpr (row == Row::Int)
        DeleteInt(key);
    else if constexpr (row == Row::Float)
        DeleteFloat(key);
    else if constexpr (row == Row::String)
        DeleteString(key);
    else if constexpr (row == Row::Bool)
        DeleteBool(key);
    else if constexpr (row == Row::Double)
        DeleteDouble(key);
    else if constexpr (row == Row::Long)
        DeleteLong(key);
    else if constexpr (row == Row::Byte)
        DeleteByte(key);
    else if constexpr (row == Row::Short)
        DeleteShort(key);
    else if constexpr (row == Row::Char)
        DeleteChar(key);
    else if constexpr (row == Row::DateTime)
        DeleteDateTime(key);
    else if constexpr (row == Row::UnsignedInt)
        DeleteUnsignedInt(key);
    else if constexpr (row == Row::UnsignedLong)
        DeleteUnsignedLong(key);
    else if constexpr (row == Row::UnsignedShort)
        DeleteUnsignedShort(key);
    else
        DeleteObject<T>(key);
}

// Mirrors the chain in Save, so each row is read by the partner of the helper that wrote it. The
// casts to T turn the int64_t or uint64_t result back into long long or unsigned long long where
// that is what the caller asked for.
template <class T> T KeloSave::LoadValues(std::string_view key) {
    constexpr Row row = RowOf<T>();
    if constexpr (row == Row::Int)
        return GetInt(key);
    else if constexpr (row == Row::Float)
        return GetFloat(key);
    else if constexpr (row == Row::String)
        return GetString(key);
    else if constexpr (row == Row::Bool)
        return GetBool(key);
    else if constexpr (row == Row::Double)
        return GetDouble(key);
    else if constexpr (row == Row::Long)
        return static_cast<T>(GetLong(key));
    else if constexpr (row == Row::Byte)
        return GetByte(key);
    else if constexpr (row == Row::Short)
        return GetShort(key);
    else if constexpr (row == Row::Char)
        return GetChar(key);
    else if constexpr (row == Row::DateTime)
        return GetDateTime(key);
    else if constexpr (row == Row::UnsignedInt)
        return GetUnsignedInt(key);
    else if constexpr (row == Row::UnsignedLong)
        return static_cast<T>(GetUnsignedLong(key));
    else if constexpr (row == Row::UnsignedShort)
        return GetUnsignedShort(key);
    else
        return GetObject<T>(key);
}

// ---- The XML way -------------------------------------------------------------------------------

template <class T> void KeloSave::SetObject(std::string_view key, const T& value) {
    // The whole text is built before the store is touched, so when Write throws, the value saved
    // earlier stays as it was. The caller gets no sign of the failure beyond the log entry.
    try {
        std::string_view name = KeloXml<T>::Name;
        // ActualName is optional, and the requires test skips it for types that lack it. Where it
        // exists, the run-time name goes into both the root element and the device key. The view
        // it returns must stay valid until the key has been built below.
        if constexpr (requires { KeloXml<T>::ActualName(value); }) name = KeloXml<T>::ActualName(value);
        const std::string text = ToXml(name, [&](pugi::xml_node root) { KeloXml<T>::Write(root, value); });
        engine::Prefs::SetString(Key(key, name), text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kSaveErrorText) + e.what());
    }
}

// Any failure costs the whole object, not just one field. If an int32_t field holds 3000000000,
// ReadInteger finds it above 2147483647 and throws, the message is logged and the caller gets T{}.
// A field that is absent is no failure, as ReadField fills in its default.
template <class T> T KeloSave::GetObject(std::string_view key) {
    // Needed even when the caller passes a default to Load, because the catch below returns T{}.
    static_assert(std::is_default_constructible_v<T>, "a type loaded the XML way needs a default value");
    try {
        const std::string text = engine::Prefs::GetString(Key(key, KeloXml<T>::Name));
        pugi::xml_document doc;
        // ParseXml throws if the root element does not carry this name, so a text written for
        // another type is not read as a T.
        const pugi::xml_node root = ParseXml(doc, text, KeloXml<T>::Name);
        return KeloXml<T>::Read(root);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kLoadErrorText) + e.what());
        return T{};
    }
}

// Looks under T's own Name and not under an ActualName, as there is no value to ask. An object
// saved under a derived name is found by asking for the type that carries that name.
template <class T> bool KeloSave::ExistsObject(std::string_view key) {
    return engine::Prefs::HasKey(Key(key, KeloXml<T>::Name));
}

// Builds the same key as ExistsObject, so it removes just what HasKey<T> reports.
template <class T> void KeloSave::DeleteObject(std::string_view key) {
    engine::Prefs::DeleteKey(Key(key, KeloXml<T>::Name));
}
