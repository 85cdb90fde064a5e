#pragma once
// A lenient, read-only JSON reader. Reading never throws: a missing member, an index out of
// range or a value of the wrong kind gives "nothing", which compares equal to nullptr, counts
// no elements and has no text. Copies are cheap: every node shares its parsed document.
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// Whether a JSON text opens more than `limit` arrays or objects inside one another (strings are
// skipped): a scan that lets a reader refuse a hostile text before anything is built.
bool JsonNestsDeeperThan(std::string_view text, int limit);

class JsonNode {
public:
    // Nothing.
    JsonNode() = default;

    // Parses a whole text. A text that is not JSON (or nests deeper than kMaxDepth) gives
    // nothing, with Exists() false, and fills `error` when given; a valid text always gives a
    // node that exists, even the text "null".
    static JsonNode Parse(std::string_view text, std::string* error = nullptr);
    static constexpr int kMaxDepth = 512;

    // Refers to a value of a document (JSON null included).
    bool Exists() const { return value_ != nullptr; }
    // Missing, or a JSON null.
    bool IsNull() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    bool IsArray() const;
    bool IsObject() const;

    // The member of an object by name; nothing for a missing member or a node that is no object.
    JsonNode Member(std::string_view name) const;
    // The element of an array by index; nothing out of range or for a node that is no array.
    JsonNode At(std::size_t index) const;
    JsonNode operator[](std::string_view name) const { return Member(name); }
    template <std::integral T> JsonNode operator[](T index) const {
        if constexpr (std::signed_integral<T>)
            if (index < 0) return {};
        return At(static_cast<std::size_t>(index));
    }

    // Elements of an array or members of an object; 0 for anything else.
    int Count() const;

    // A string's content; a number's shortest round-trip text ("1", "-2", "1.5", "1e+100");
    // "true" / "false". Nothing for arrays, objects, null and missing nodes.
    std::optional<std::string> Text() const;
    std::string TextOr(std::string_view fallback = {}) const;

    // Equal when the node has a text and it is `text` (so the number 1 equals "1");
    // nothing never equals a text, not even "".
    bool operator==(std::string_view text) const;
    // Missing or JSON null.
    bool operator==(std::nullptr_t) const { return IsNull(); }

    // Compact JSON text for logs: a string is written in double quotation marks; nothing
    // is "null".
    std::string Dump() const;

private:
    explicit JsonNode(std::shared_ptr<const nlohmann::json> value) : value_(std::move(value)) {}
    JsonNode Child(const nlohmann::json* child) const;

    // Aliases the document's ownership, so a node keeps its whole document alive.
    std::shared_ptr<const nlohmann::json> value_;
};

} // namespace engine
