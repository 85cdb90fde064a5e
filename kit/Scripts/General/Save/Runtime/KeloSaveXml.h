#pragma once
// The XML form of values that have no typed row in KeloSave (records, classes, enumerations,
// lists). C++ has no reflection, so a type opts in with a KeloXml specialisation that names it
// (the explicit short name that ends its device key) and says how its fields go into an element:
//
//   template <> struct KeloXml<Profile> {
//       static constexpr std::string_view Name = "Profile";
//       static void Write(pugi::xml_node node, const Profile& v) {
//           KeloSaveXml::WriteField(node, "coins", v.coins);
//       }
//       static Profile Read(pugi::xml_node node) {
//           return {KeloSaveXml::ReadField<int32_t>(node, "coins")};
//       }
//       // Only for a base class whose values may be of derived classes: the run-time type's name
//       // (a virtual of the class), so the value is kept under the derived class's key.
//       static std::string_view ActualName(const Profile& v);
//   };
//
// An enumeration derives its specialisation from KeloXmlEnum<E> and adds `Name`; it is kept as
// its underlying number. Write and Read may throw; KeloSave catches and logs.
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Culture.h"

// A document or field that cannot be written or read back.
class KeloXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T> struct KeloXml {};

template <class T>
concept KeloXmlType = requires {
    { KeloXml<T>::Name } -> std::convertible_to<std::string_view>;
};

template <class E> struct KeloXmlEnum {
    static_assert(std::is_enum_v<E>);
    static void Write(pugi::xml_node node, E value) {
        node.text().set(std::to_string(static_cast<long long>(value)).c_str());
    }
    static E Read(pugi::xml_node node) {
        const auto v = engine::Culture::ParseInt64(node.text().get());
        if (!v)
            throw KeloXmlError("'" + std::string(node.text().get()) + "' is not a number of <" + node.name() +
                               ">");
        return static_cast<E>(*v);
    }
};

// A list of any element type shares one key per logical key, as the generic list's short name
// carries no element type.
template <class E> struct KeloXml<std::vector<E>> {
    static constexpr std::string_view Name = "List`1";
    static void Write(pugi::xml_node node, const std::vector<E>& list);
    static std::vector<E> Read(pugi::xml_node node);
};

namespace KeloSaveXml {

// Basic values as element text, in the invariant form so a document reads back in any culture.
template <class E> void WriteValue(pugi::xml_node node, const E& value);
template <class E> E ReadValue(pugi::xml_node node);

// A child element `name` holding `value`.
template <class E> void WriteField(pugi::xml_node node, const char* name, const E& value) {
    WriteValue(node.append_child(name), value);
}
// The child element `name` read back; a missing one gives E's default, as a document written by
// an older form of the type lacks the newer fields.
template <class E> E ReadField(pugi::xml_node node, const char* name) {
    const pugi::xml_node child = node.child(name);
    return child ? ReadValue<E>(child) : E{};
}

// The name a document of one E carries on its root element.
template <class E> constexpr std::string_view TypeName() {
    if constexpr (KeloXmlType<E>)
        return KeloXml<E>::Name;
    else if constexpr (std::is_same_v<E, bool>)
        return "Boolean";
    else if constexpr (std::is_same_v<E, std::string>)
        return "String";
    else if constexpr (std::is_same_v<E, float>)
        return "Single";
    else if constexpr (std::is_same_v<E, double>)
        return "Double";
    else if constexpr (std::is_same_v<E, char16_t>)
        return "Char";
    else if constexpr (std::is_same_v<E, engine::DateTime>)
        return "DateTime";
    else if constexpr (std::is_integral_v<E> && sizeof(E) == 1)
        return std::is_signed_v<E> ? "SByte" : "Byte";
    else if constexpr (std::is_integral_v<E> && sizeof(E) == 2)
        return std::is_signed_v<E> ? "Int16" : "UInt16";
    else if constexpr (std::is_integral_v<E> && sizeof(E) == 4)
        return std::is_signed_v<E> ? "Int32" : "UInt32";
    else if constexpr (std::is_integral_v<E> && sizeof(E) == 8)
        return std::is_signed_v<E> ? "Int64" : "UInt64";
    else
        static_assert(KeloXmlType<E>, "no XML form for this type: give it a KeloXml specialisation");
}

namespace detail {

[[noreturn]] inline void Bad(pugi::xml_node node, std::string_view what) {
    throw KeloXmlError("'" + std::string(node.text().get()) + "' is not " + std::string(what) +
                       " (element <" + node.name() + ">)");
}

template <class I> I ReadInteger(pugi::xml_node node) {
    const char* text = node.text().get();
    if constexpr (std::is_unsigned_v<I> && sizeof(I) == sizeof(uint64_t)) {
        // Above INT64_MAX (uint64_t and unsigned long long alike): parse the digits by hand.
        std::string_view s(text);
        uint64_t v = 0;
        if (s.empty()) Bad(node, "an unsigned number");
        for (char c : s) {
            if (c < '0' || c > '9' || v > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10)
                Bad(node, "an unsigned number");
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        return v;
    } else {
        const auto v = engine::Culture::ParseInt64(text);
        if (!v || *v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
            *v > static_cast<int64_t>(std::numeric_limits<I>::max()))
            Bad(node, "a number in range");
        return static_cast<I>(*v);
    }
}

} // namespace detail

template <class E> void WriteValue(pugi::xml_node node, const E& value) {
    const engine::CultureInfo& inv = engine::Culture::Invariant();
    if constexpr (std::is_same_v<E, bool>) {
        node.text().set(value ? "true" : "false");
    } else if constexpr (std::is_same_v<E, std::string>) {
        // XML has no form for a NUL, and the writer would cut the text there without a word.
        if (value.find('\0') != std::string::npos)
            throw KeloXmlError("a text holding a NUL character has no XML form (element <" +
                               std::string(node.name()) + ">)");
        node.text().set(value.c_str());
    } else if constexpr (std::is_same_v<E, float> || std::is_same_v<E, double>) {
        node.text().set(engine::Culture::FormatGeneral(value, inv).c_str());
    } else if constexpr (std::is_same_v<E, char16_t>) {
        node.text().set(std::to_string(static_cast<unsigned>(value)).c_str());
    } else if constexpr (std::is_same_v<E, engine::DateTime>) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day,
                      value.hour, value.minute, value.second);
        node.text().set(buf);
    } else if constexpr (KeloXmlType<E>) {
        KeloXml<E>::Write(node, value);
    } else if constexpr (std::is_integral_v<E>) {
        node.text().set(std::to_string(value).c_str());
    } else {
        static_assert(KeloXmlType<E>, "no XML form for this type: give it a KeloXml specialisation");
    }
}

template <class E> E ReadValue(pugi::xml_node node) {
    const char* text = node.text().get();
    if constexpr (std::is_same_v<E, bool>) {
        const std::string_view s(text);
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
        detail::Bad(node, "a boolean");
    } else if constexpr (std::is_same_v<E, std::string>) {
        return std::string(text);
    } else if constexpr (std::is_same_v<E, float>) {
        const auto v = engine::Culture::ParseFloat(text);
        if (!v) detail::Bad(node, "a number");
        return *v;
    } else if constexpr (std::is_same_v<E, double>) {
        const auto v = engine::Culture::ParseDouble(text);
        if (!v) detail::Bad(node, "a number");
        return *v;
    } else if constexpr (std::is_same_v<E, char16_t>) {
        return static_cast<char16_t>(detail::ReadInteger<uint16_t>(node));
    } else if constexpr (std::is_same_v<E, engine::DateTime>) {
        engine::DateTime t;
        char tail = 0;
        if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                        &t.second, &tail) != 6 ||
            !t.IsValid())
            detail::Bad(node, "a date and time");
        return t;
    } else if constexpr (KeloXmlType<E>) {
        return KeloXml<E>::Read(node);
    } else if constexpr (std::is_integral_v<E>) {
        return detail::ReadInteger<E>(node);
    } else {
        static_assert(KeloXmlType<E>, "no XML form for this type: give it a KeloXml specialisation");
    }
}

} // namespace KeloSaveXml

template <class E> void KeloXml<std::vector<E>>::Write(pugi::xml_node node, const std::vector<E>& list) {
    for (const E& item : list)
        KeloSaveXml::WriteField(node, "Item", item);
}

template <class E> std::vector<E> KeloXml<std::vector<E>>::Read(pugi::xml_node node) {
    std::vector<E> list;
    for (pugi::xml_node item : node.children("Item"))
        list.push_back(KeloSaveXml::ReadValue<E>(item));
    return list;
}
