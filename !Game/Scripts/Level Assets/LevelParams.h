#pragma once
// The level asset: every level as stages of bucket lines and box lines, and its rebuild from the
// level sheet's pages "LevelUp" (bucket lines) and "LevelDown" (box lines).
#include <string_view>
#include <vector>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Scripts/Level Assets/LevelData.h"
#include "Scripts/Level Assets/LevelValidator.h"
#include "engine/core/Object.h"

class LevelParams : public SheetPagesAsset {
    KELO_TYPE(LevelParams)

public:
    // The levels in play order; the stored level index indexes this list.
    std::vector<LevelData> levels;
    // What a sheet load must pass before it may replace the levels.
    LevelLimits loadLimits;

    // Parses the pages into a new level list. The levels are replaced only when the pages
    // parsed without a single report and the result passes the level check; otherwise the
    // problems are logged and the levels stay as they were. True when they were replaced.
    bool Load(std::vector<Page>& pages) override;

    // Starts the scene's active SheetLoader without waiting for it (an authoring shortcut).
    void FastLoad();

    // The parse alone: the pages read into a new level list, with the number of errors reported
    // on the way. The asset's levels are not touched.
    struct SheetParse {
        std::vector<LevelData> levels;
        int reports = 0;
    };
    SheetParse ReadPages(const std::vector<Page>& pages);

    // Reports one parse error. The parser passes the page row as colIndex and the cell within
    // that row as rowIndex, so "Col" shows the row and "Row" the cell (both from 1).
    void ErrorMessage(int colIndex, int rowIndex, std::string_view additive);

    // The largest level and stage numbers a sheet may use.
    static constexpr int kMaxLevelNumber = 1000;
    static constexpr int kMaxStageNumber = 3;
    // A line count above this is read as a broken header rather than allocated.
    static constexpr int kMaxSheetLines = 100;

private:
    struct Parse;
    void CreateNewLevel(Parse& parse, const Page& upPage, int columnIndex);
    void LoadUpData(Parse& parse, const Page& upPage, int columnIndex);
    void LoadDownData(Parse& parse, const Page& downPage, int columnIndex);

    int reports_ = 0;
};
