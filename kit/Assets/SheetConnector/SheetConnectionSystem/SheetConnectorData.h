#pragma once
// The spreadsheet connector's settings asset and the records of a fetched page.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class JsonNode;
}

// Which spreadsheet to read and which of its pages. The id and the key are never shipped: they
// are filled from the user's environment or config file when the settings are loaded.
class SheetConnectorData : public engine::Object {
    KELO_TYPE(SheetConnectorData)

public:
    // The spreadsheet service's public address, kept in pieces so no full address sits in the code.
    static constexpr std::string_view kDefaultScheme = "https://";
    static constexpr std::string_view kDefaultHost = "sheets.googleapis.com";

    std::string apiKey;
    // The spreadsheet's id, placed in the request path.
    std::string link;
    std::vector<std::string> pageNames;
    // Scheme and host (optionally a path prefix) the requests go to.
    std::string serviceAddress = std::string(kDefaultScheme) + std::string(kDefaultHost);
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds requestTimeout{30'000};
};

// The cells of one line of a page. A cell the service did not send (a row too short to reach
// that column) is nothing.
struct KSData {
    std::vector<std::optional<std::string>> value;
};

// One fetched page.
struct Page {
    std::string pageName;
    // The page transposed: entry j holds column j, one cell per page row.
    std::vector<KSData> rows;
    // The page as delivered: entry k holds row k. (The names are the kit's: `columns` holds rows.)
    std::vector<KSData> columns;
};

// An asset that rebuilds itself from fetched pages (the level asset). True when it took them.
class SheetPagesAsset : public engine::Object {
public:
    virtual bool Load(std::vector<Page>& pages) = 0;
};

// One dictionary entry: a header cell of a page's first row and the cells below it.
struct Data {
    std::string key;
    std::vector<std::string> values;
};

// What one page may hold. An answer of a few kilobytes can describe a huge grid (one long first
// row over thousands of empty rows), so the transposed view is bounded as well as what was sent.
struct PageBounds {
    std::size_t rows = 100'000;
    std::size_t columns = 2'000;       // cells in any row
    std::size_t cells = 1'000'000;     // cells sent, and separately entries of the transposed view
    std::size_t textBytes = 16u << 20; // bytes of all cell texts
};

enum class PageFault {
    None,
    NotJson,  // the text is not JSON (or nests deeper than JsonNode::kMaxDepth)
    NoValues, // the root is no object with a "values" array
    TooLarge, // past a bound of PageBounds
};

// Fills page.columns and page.rows from a response text whose root object's "values" array holds
// the page's rows, reading the text once, straight into the rows. On a fault the page is left
// empty and `why` (when given) tells what was wrong.
PageFault FillPageFromText(Page& page, std::string_view text, std::string* why = nullptr,
                           const PageBounds& bounds = {});

// The same from a parsed root. False, leaving the page empty, when the root has no "values" array
// or the page is past the bounds (a failed page).
bool FillPageFromValues(Page& page, const engine::JsonNode& root, const PageBounds& bounds = {});
