#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json/Json.h"

namespace {

// Takes a page's cells row by row within the bounds, then makes the transposed view. Both page
// readers feed it, so they build the same page and refuse the same ones.
class PageBuilder {
public:
    explicit PageBuilder(const PageBounds& bounds) : bounds_(bounds) {}

    void Restart() {
        rows_.clear();
        cells_ = textBytes_ = 0;
    }
    // Room for about `rows` rows (within the bound), so the row list is not regrown as it fills.
    void Expect(std::size_t rows) { rows_.reserve(std::min(rows, bounds_.rows)); }
    bool Row() {
        if (rows_.size() >= bounds_.rows)
            return Refuse("more than " + std::to_string(bounds_.rows) + " rows");
        // Sheet rows are short; one allocation holds most of them.
        rows_.emplace_back().value.reserve(kRowCapacity);
        return true;
    }
    bool Cell(std::optional<std::string> text) {
        auto& row = rows_.back().value;
        if (row.size() >= bounds_.columns)
            return Refuse("a row of more than " + std::to_string(bounds_.columns) + " cells");
        if (++cells_ > bounds_.cells) return Refuse("more than " + std::to_string(bounds_.cells) + " cells");
        if (text) {
            textBytes_ += text->size();
            if (textBytes_ > bounds_.textBytes)
                return Refuse("more than " + std::to_string(bounds_.textBytes) + " bytes of cell text");
        }
        row.push_back(std::move(text));
        return true;
    }
    // One column per cell of the first row; shorter rows give nothing there.
    bool Finish(Page& page) {
        const std::size_t rowCount = rows_.size();
        const std::size_t columnCount = rowCount ? rows_[0].value.size() : 0;
        if (rowCount && columnCount > bounds_.cells / rowCount)
            return Refuse(std::to_string(rowCount) + " rows by " + std::to_string(columnCount) +
                          " columns is more than " + std::to_string(bounds_.cells) + " cells");
        page.rows.resize(columnCount);
        for (std::size_t j = 0; j < columnCount; j++) {
            auto& column = page.rows[j].value;
            column.reserve(rowCount);
            for (const KSData& row : rows_)
                column.push_back(j < row.value.size() ? row.value[j] : std::nullopt);
        }
        page.columns = std::move(rows_);
        rows_.clear();
        return true;
    }
    const std::string& Why() const { return why_; }

private:
    bool Refuse(std::string why) {
        why_ = "the page holds " + why;
        rows_.clear();
        return false;
    }

    static constexpr std::size_t kRowCapacity = 4;
    PageBounds bounds_;
    std::vector<KSData> rows_;
    std::size_t cells_ = 0, textBytes_ = 0;
    std::string why_;
};

// Walks a page answer's events: the root object's "values" array (the last one when the key
// repeats) and its rows go to the builder, everything else is only checked to be JSON. A row that
// is no array is an empty row; a cell that is an array or object is nothing, like JsonNode::Text.
class PageSax {
public:
    using json = nlohmann::json;
    explicit PageSax(PageBuilder& builder) : builder_(builder) {}

    bool null() { return Scalar(std::nullopt); }
    bool boolean(bool v) { return Scalar(std::string(v ? "true" : "false")); }
    bool number_integer(json::number_integer_t v) { return Scalar(std::to_string(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar(std::to_string(v)); }
    // The same text a parsed node gives.
    bool number_float(json::number_float_t v, const json::string_t&) { return Scalar(json(v).dump()); }
    bool string(json::string_t& v) { return Scalar(std::move(v)); }
    bool binary(json::binary_t&) { return Scalar(std::nullopt); }
    bool start_object(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        if (stack_.size() == 1) valuesKey_ = k == "values";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        fault_ = PageFault::NotJson;
        why_ = e.what();
        return false;
    }

    PageFault Fault() const { return fault_; }
    const std::string& Why() const { return why_; }
    bool HasValues() const { return hasValues_; }

private:
    enum class Where : std::uint8_t { Root, Values, Row, Skipped };

    bool Scalar(std::optional<std::string> text) {
        if (stack_.empty()) return NoValues();
        switch (stack_.back()) {
        case Where::Root:
            if (valuesKey_) {
                hasValues_ = false; // a later "values" that is no array wins over an earlier one
                builder_.Restart();
            }
            return true;
        case Where::Values:
            return Built(builder_.Row());
        case Where::Row:
            return Built(builder_.Cell(std::move(text)));
        case Where::Skipped:
            return true;
        }
        return true;
    }

    bool Open(bool array) {
        if (stack_.size() >= static_cast<std::size_t>(engine::JsonNode::kMaxDepth)) {
            fault_ = PageFault::NotJson;
            why_ = "JSON nests deeper than " + std::to_string(engine::JsonNode::kMaxDepth) + " levels";
            return false;
        }
        Where next = Where::Skipped;
        if (stack_.empty()) {
            if (array) return NoValues();
            next = Where::Root;
        } else {
            switch (stack_.back()) {
            case Where::Root:
                if (valuesKey_) {
                    builder_.Restart();
                    hasValues_ = array;
                    if (array) next = Where::Values;
                }
                break;
            case Where::Values:
                if (!builder_.Row()) return Built(false);
                if (array) next = Where::Row;
                break;
            case Where::Row:
                if (!builder_.Cell(std::nullopt)) return Built(false);
                break;
            case Where::Skipped:
                break;
            }
        }
        stack_.push_back(next);
        return true;
    }

    bool Close() {
        stack_.pop_back();
        return true;
    }

    bool Built(bool ok) {
        if (!ok) {
            fault_ = PageFault::TooLarge;
            why_ = builder_.Why();
        }
        return ok;
    }

    bool NoValues() {
        fault_ = PageFault::NoValues;
        why_ = "the root is no object";
        return false;
    }

    PageBuilder& builder_;
    std::vector<Where> stack_;
    bool valuesKey_ = false;
    bool hasValues_ = false;
    PageFault fault_ = PageFault::None;
    std::string why_;
};

void Clear(Page& page) {
    page.columns.clear();
    page.rows.clear();
}

} // namespace

PageFault FillPageFromText(Page& page, std::string_view text, std::string* why, const PageBounds& bounds) {
    Clear(page);
    PageBuilder builder(bounds);
    // A row takes at least three bytes ("[],"); sheet rows usually take far more.
    builder.Expect(text.size() / 16);
    PageSax sax(builder);
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    PageFault fault = sax.Fault();
    std::string reason = sax.Why();
    if (parsed && fault == PageFault::None && !sax.HasValues()) {
        fault = PageFault::NoValues;
        reason = "no \"values\" array";
    }
    if (parsed && fault == PageFault::None && !builder.Finish(page)) {
        fault = PageFault::TooLarge;
        reason = builder.Why();
    }
    if (fault != PageFault::None) Clear(page);
    if (why) *why = fault == PageFault::None ? std::string() : std::move(reason);
    return fault;
}

bool FillPageFromValues(Page& page, const engine::JsonNode& root, const PageBounds& bounds) {
    Clear(page);
    const engine::JsonNode values = root["values"];
    if (!values.IsArray()) return false;
    PageBuilder builder(bounds);
    builder.Expect(static_cast<std::size_t>(values.Count()));
    bool ok = true;
    for (int a = 0; ok && a < values.Count(); a++) {
        const engine::JsonNode row = values[a];
        ok = builder.Row();
        const int cells = row.IsArray() ? row.Count() : 0;
        for (int i = 0; ok && i < cells; i++)
            ok = builder.Cell(row[i].Text());
    }
    if (ok && builder.Finish(page)) return true;
    Clear(page);
    return false;
}
