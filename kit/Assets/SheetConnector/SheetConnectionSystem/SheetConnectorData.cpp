#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"

#include "engine/json/Json.h"

bool FillPageFromValues(Page& page, const engine::JsonNode& root) {
    page.columns.clear();
    page.rows.clear();
    const engine::JsonNode values = root["values"];
    if (!values.IsArray()) return false;

    const int rowCount = values.Count();
    page.columns.reserve(static_cast<std::size_t>(rowCount));
    for (int a = 0; a < rowCount; a++) {
        const engine::JsonNode row = values[a];
        KSData line;
        const int cells = row.Count();
        line.value.reserve(static_cast<std::size_t>(cells));
        for (int i = 0; i < cells; i++)
            line.value.push_back(row[i].Text());
        page.columns.push_back(std::move(line));
    }

    // One column per cell of the first row; shorter rows give nothing there.
    const int columnCount = values[0].Count();
    page.rows.reserve(static_cast<std::size_t>(columnCount));
    for (int j = 0; j < columnCount; j++) {
        KSData column;
        column.value.reserve(static_cast<std::size_t>(rowCount));
        for (int a = 0; a < rowCount; a++)
            column.value.push_back(values[a][j].Text());
        page.rows.push_back(std::move(column));
    }
    return true;
}
