/*
 * Finds the loop level by page name, then by the text of a row's first cell, and parses the cell
 * beside it. Each check returns at the first failure, and LoopLevel is assigned only after all of
 * them pass.
 */
#include "Scripts/Level Assets/GameParams.h"

#include <optional>
#include <string>

#include "Scripts/Static/KLog.h"
#include "engine/core/Culture.h"

bool GameParams::Load(std::vector<Page>& pages) {
    auto fail = [&](const std::string& why) {
        KLog::KError(this, ":)))) error on parsing loop level\n" + why, KLog::LogColor::Yellow, true, false);
        return false;
    };

    const Page* game = nullptr;
    for (const Page& page : pages)
        if (page.pageName == "Game") {
            game = &page;
            break;
        }
    if (!game) return fail("There is no page \"Game\".");

    // Each entry of columns is searched as one row whose cells may be empty, hence the test before
    // reading; the first match wins.
    const KSData* loopRow = nullptr;
    for (const KSData& row : game->columns)
        if (!row.value.empty() && row.value[0] && *row.value[0] == "Loop Level") {
            loopRow = &row;
            break;
        }
    if (!loopRow) return fail("There is no row \"Loop Level\".");
    if (loopRow->value.size() < 2 || !loopRow->value[1])
        return fail("The row \"Loop Level\" has no second cell.");

    const std::string& text = *loopRow->value[1];
    const std::optional<int> value = engine::Culture::ParseInt(text);
    if (!value) return fail("Input string \"" + text + "\" was not a whole number.");
    // The level flow would index the level list with LoopLevel - 1.
    if (*value < 1) return fail("The loop level " + std::to_string(*value) + " is below 1.");
    // Only the lower bound is checked here; LoadShippedContent compares the value with the number
    // of levels.
    LoopLevel = *value;
    return true;
}
