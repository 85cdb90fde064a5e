/*
 * Parses JSON text into a shared, read-only nlohmann document and hands out nodes that point into
 * it. Parse first scans the nesting depth, then builds the document; lookups by name or index go
 * through Child, which gives a node sharing the same ownership. A failed lookup gives an empty
 * node, so lookups can be chained and checked once at the end.
 */
#include "engine/json/Json.h"

#include <nlohmann/json.hpp>

namespace engine {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[]]" peaks at 2 and passes; "[[[" returns true at the third
            // bracket, without reading the rest.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

JsonNode JsonNode::Parse(std::string_view text, std::string* error) {
    // Writing a value is recursive, so a hostile text nested very deep could overflow the stack
    // when logged; such texts are refused before parsing.
    if (JsonNestsDeeperThan(text, kMaxDepth)) {
        if (error) *error = "JSON nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return {};
    }
    try {
        // The parser throws on malformed text or trailing characters, and the handler below turns
        // that into an empty node.
        auto doc = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.begin(), text.end()));
        if (error) error->clear();
        return JsonNode(std::move(doc));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return {};
    }
}

JsonNode JsonNode::Child(const nlohmann::json* child) const {
    if (!child) return {};
    // The aliasing constructor shares the document's reference count but points at the child, so
    // nothing is copied and the child can't outlive its document.
    return JsonNode(std::shared_ptr<const nlohmann::json>(value_, child));
}

bool JsonNode::IsNull() const {
    return !value_ || value_->is_null();
}
bool JsonNode::IsString() const {
    return value_ && value_->is_string();
}
bool JsonNode::IsNumber() const {
    return value_ && value_->is_number();
}
bool JsonNode::IsBool() const {
    return value_ && value_->is_boolean();
}
bool JsonNode::IsArray() const {
    return value_ && value_->is_array();
}
bool JsonNode::IsObject() const {
    return value_ && value_->is_object();
}

JsonNode JsonNode::Member(std::string_view name) const {
    if (!IsObject()) return {};
    auto it = value_->find(name);
    return it == value_->end() ? JsonNode() : Child(&*it);
}

JsonNode JsonNode::At(std::size_t index) const {
    // The bounds test must come first: nlohmann's const operator[] does not check the index.
    if (!IsArray() || index >= value_->size()) return {};
    return Child(&(*value_)[index]);
}

int JsonNode::Count() const {
    if (!IsArray() && !IsObject()) return 0;
    return static_cast<int>(value_->size());
}

std::optional<std::string> JsonNode::Text() const {
    if (!value_) return std::nullopt;
    switch (value_->type()) {
    case nlohmann::json::value_t::string:
        return value_->get_ref<const std::string&>();
    case nlohmann::json::value_t::boolean:
        return value_->get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return value_->dump();
    default:
        return std::nullopt;
    }
}

std::string JsonNode::TextOr(std::string_view fallback) const {
    auto text = Text();
    return text ? std::move(*text) : std::string(fallback);
}

bool JsonNode::operator==(std::string_view text) const {
    // Compares in place, sparing a string the copy that Text() would make.
    if (IsString()) return value_->get_ref<const std::string&>() == text;
    auto own = Text();
    return own && *own == text;
}

std::string JsonNode::Dump() const {
    if (!value_) return "null";
    try {
        // The replace handler writes invalid UTF-8 as the replacement character, where the default
        // handler would throw.
        return value_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";
    }
}

} // namespace engine
