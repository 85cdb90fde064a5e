#pragma once
// The spreadsheet connector's settings asset and the records of a fetched page.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class JsonNode;
}

// Which spreadsheet to read and which of its pages.
class SheetConnectorData : public engine::Object {
    KELO_TYPE(SheetConnectorData)

public:
    std::string apiKey;
    // The spreadsheet's id, placed in the request path.
    std::string link;
    std::vector<std::string> pageNames;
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

// One dictionary entry: a header cell of a page's first row and the cells below it.
struct Data {
    std::string key;
    std::vector<std::string> values;
};

// Fills page.columns and page.rows from a response root whose "values" array holds the page's
// rows. False, leaving the page empty, when the root has no "values" array (a failed page).
bool FillPageFromValues(Page& page, const engine::JsonNode& root);
