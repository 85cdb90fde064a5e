/*
 * Turns the "LevelUp" and "LevelDown" sheet pages into levels made of stages, with bucket lines
 * from the first page and box lines from the second. ReadPages walks the header rows:
 * CreateNewLevel makes room for a block, LoadUpData fills its buckets, and LoadDownData later adds
 * boxes to stages that exist by then. Problems are logged and counted in reports_ while reading
 * goes on with the next block, so one run can show many of them. Load replaces the current levels
 * only when nothing was reported and ValidateLevels finds no problem.
 */
#include "Scripts/Level Assets/LevelParams.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "Assets/SheetConnector/SheetLoader.h"
#include "Scripts/Static/Extensions/ListExtensions.h"
#include "Scripts/Static/Extensions/StringExtensions.h"
#include "Scripts/Static/KLog.h"
#include "engine/core/Runtime.h"

namespace {

using Kelo::StringExtensions::KeToInt;

// A missing cell and an empty one both read as empty text. The view points into the row, so it is
// valid only while the page is alive and unchanged.
std::string_view Cell(const KSData& row, std::size_t i) {
    if (i >= row.value.size() || !row.value[i]) return {};
    return *row.value[i];
}

// "Level" may stand anywhere in cell 0. Such a row starts a block and also ends the one above it.
bool IsHeader(const KSData& row) {
    return !row.value.empty() && Cell(row, 0).find("Level") != std::string_view::npos;
}

bool HoldsNoPiece(std::string_view cell) {
    return cell.empty() || cell.find('!') != std::string_view::npos;
}

// Calls f for every token of text split at "-" (an empty text between two "-" is a token).
// Cells are a few characters long: a plain scan beats a library search call per token.
template <class F> void ForEachToken(std::string_view text, F&& f) {
    // "3--S" gives "3", "" and "S", and an empty text gives one empty token, so f runs at least
    // once.
    std::size_t start = 0;
    while (true) {
        std::size_t i = start;
        while (i < text.size() && text[i] != '-')
            i++;
        f(text.substr(start, i - start));
        if (i == text.size()) return;
        start = i + 1;
    }
}

std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    ForEachToken(text, [&](std::string_view t) { parts.push_back(t); });
    return parts;
}

// Nine digits reach at most 999999999, which fits an int, so the quick path cannot overflow.
// Signs, longer texts and everything else go to KeToInt, whose format and overflow errors become
// an empty result.
std::optional<int> WholeNumber(std::string_view text) {
    // Plain digits, as the sheets hold them, without the general reader's allocations; it
    // gives the same value for them.
    if (!text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (char c : text)
            value = value * 10 + (c - '0');
        return value;
    }
    try {
        return KeToInt(text);
    } catch (const Kelo::FormatError&) {
    } catch (const Kelo::OverflowError&) {
    }
    return std::nullopt;
}

// The level and stage numbers of a header's cell 0 ("Level-2-1"): nothing when a part is
// missing or is not a whole number.
struct HeaderIds {
    bool enoughParts = false;
    std::optional<int> level, stage;
    bool ok() const { return level && stage; }
};

// "Level-2-1" splits into "Level", "2" and "1", giving level 2 and stage 1; further parts are
// ignored. enoughParts is kept apart from ok() because CreateNewLevel reports only a header with
// too few parts.
HeaderIds ReadHeaderIds(const KSData& row) {
    const auto parts = Split(Cell(row, 0));
    HeaderIds ids;
    ids.enoughParts = parts.size() >= 3;
    if (!ids.enoughParts) return ids;
    ids.level = WholeNumber(parts[1]);
    ids.stage = WholeNumber(parts[2]);
    return ids;
}

// The line count at the start of cell 2 ("4x6" -> 4).
std::optional<int> LineCount(const KSData& row) {
    // Without an "x" the find gives npos and the whole cell is read as the count.
    const std::string_view cell = Cell(row, 2);
    return WholeNumber(cell.substr(0, cell.find('x')));
}

// Reads a piece cell: tokens joined by "-", colour ids and at most one kind of mark. onColor
// runs for each colour in token order; false at the first token that is not a whole number.
template <class Piece, class OnColor> bool ReadPiece(std::string_view cell, Piece& piece, OnColor&& onColor) {
    // Marks are searched over the whole cell before any colour is read, because a mark may follow
    // the colours: "3-5-S" is a secret piece with colours 3 and 5.
    bool secret = false, couple = false;
    std::size_t tokens = 0;
    ForEachToken(cell, [&](std::string_view t) {
        secret = secret || t == "S";
        couple = couple || t == "C";
        tokens++;
    });
    piece.Colors.reserve(tokens);
    // "S" wins; a "C" beside it is then read as a colour and fails.
    const std::string_view mark = secret ? "S" : (couple ? "C" : "");
    piece.isSecret = secret;
    piece.isCouple = !secret && couple;
    bool ok = true;
    ForEachToken(cell, [&](std::string_view t) {
        // The test for an empty mark matters: without it an empty token would equal the empty mark
        // and be skipped, where it should go through the number check.
        if (!ok || (!mark.empty() && t == mark)) return;
        const auto color = WholeNumber(t);
        if (color)
            onColor(*color);
        else
            ok = false;
    });
    // On false, onColor has already run for the colours before the bad token, so the piece is
    // partly filled and callers drop it.
    return ok;
}

// Checks the upper bounds only, so callers test for values below 1 themselves. The caps also limit
// how far one header can grow the level and stage lists.
bool InRange(int level, int stage) {
    return level <= LevelParams::kMaxLevelNumber && stage <= LevelParams::kMaxStageNumber;
}

} // namespace

// Working state of one ReadPages run, kept apart from the asset's own levels so that a rejected
// sheet cannot disturb them.
struct LevelParams::Parse {
    std::vector<LevelData> levels;
    // Blocks already read, by (level, stage): a repeated header is reported and skipped.
    std::set<std::pair<int, int>> upBlocks, downBlocks;
};

// Restarts the report count, so the count returned belongs to this run alone. The levels come back
// even when there were reports; it is for the caller to refuse them.
LevelParams::SheetParse LevelParams::ReadPages(const std::vector<Page>& pages) {
    reports_ = 0;
    Parse parse;

    const Page* upPage = nullptr;
    const Page* downPage = nullptr;
    // The first page of each name is used and later ones with the same name are ignored.
    for (const Page& page : pages) {
        if (!upPage && page.pageName == "LevelUp") upPage = &page;
        if (!downPage && page.pageName == "LevelDown") downPage = &page;
    }
    for (auto [page, name] : {std::pair{upPage, "LevelUp"}, std::pair{downPage, "LevelDown"}})
        if (!page) {
            // A missing page counts as a report, yet the other page is still read so that its
            // errors show up too.
            reports_++;
            KLog::KError(this, fmt::format("Error at Missing Page ---> {}", name));
        }

    // Every "LevelUp" block first: "LevelDown" blocks can only fill stages that it made.
    if (upPage)
        for (std::size_t k = 0; k < upPage->columns.size(); k++)
            if (IsHeader(upPage->columns[k])) {
                // Must come before LoadUpData, which indexes the level and stage made here without
                // checking that they exist.
                CreateNewLevel(parse, *upPage, static_cast<int>(k));
                LoadUpData(parse, *upPage, static_cast<int>(k));
            }
    if (downPage)
        for (std::size_t k = 0; k < downPage->columns.size(); k++)
            if (IsHeader(downPage->columns[k])) LoadDownData(parse, *downPage, static_cast<int>(k));

    return {std::move(parse.levels), reports_};
}

bool LevelParams::Load(std::vector<Page>& pages) {
    SheetParse parse = ReadPages(pages);
    if (parse.reports > 0) {
        KLog::KError(this, fmt::format("Sheet load rejected after {} error(s); the levels stay as they were",
                                       parse.reports));
        return false;
    }
    const auto problems = ValidateLevels(parse.levels, loadLimits);
    if (!problems.empty()) {
        for (const auto& p : problems)
            KLog::KError(this, "Level check: " + p);
        KLog::KError(this, "Sheet load rejected by the level check; the levels stay as they were");
        return false;
    }
    // The only place in Load that touches the stored levels, reached after both checks have
    // passed.
    levels = std::move(parse.levels);
    return true;
}

void LevelParams::FastLoad() {
    engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
    SheetLoader* loader = runtime ? runtime->FindObjectOfType<SheetLoader>(false) : nullptr;
    if (!loader) {
        KLog::KError(this, "There is no active SheetLoader in the scene; nothing is loaded");
        return;
    }
    // The load is started and not waited for, so FastLoad returns without knowing its outcome.
    loader->Load().Forget();
}

// colIndex is the entry in Page::columns and rowIndex the cell inside it, both counted from 0 and
// printed from 1: (4, 0) appears as Col: 5 Row: 1. The count raised here is what makes Load refuse
// the sheet.
void LevelParams::ErrorMessage(int colIndex, int rowIndex, std::string_view additive) {
    reports_++;
    KLog::KError(this,
                 fmt::format("Error at {0} ---> Col: {1} Row: {2}", additive, colIndex + 1, rowIndex + 1),
                 KLog::LogColor::Yellow, true, false);
}

void LevelParams::CreateNewLevel(Parse& parse, const Page& upPage, int columnIndex) {
    const HeaderIds ids = ReadHeaderIds(upPage.columns[static_cast<std::size_t>(columnIndex)]);
    if (!ids.enoughParts) {
        ErrorMessage(columnIndex, 0, "Level Header");
        return;
    }
    // Bad or out-of-range numbers make nothing; LoadUpData reports them for this header.
    if (!ids.ok() || *ids.level < 1 || *ids.stage < 1 || !InRange(*ids.level, *ids.stage)) return;
    const int level = *ids.level, stage = *ids.stage;
    // Grows the list but never shrinks it, so headers may come in any order. Level 3 as the first
    // header makes three levels, and the first two stay empty until their own headers are read.
    if (static_cast<int>(parse.levels.size()) < level) parse.levels.resize(static_cast<std::size_t>(level));
    auto& stages = parse.levels[static_cast<std::size_t>(level - 1)].stages;
    while (static_cast<int>(stages.size()) < stage) {
        stages.emplace_back();
        stages.back().stageIndex = stage - 1;
    }
}

// Relies on CreateNewLevel having run for the same header. Its checks repeat those made there, but
// here each failure is reported.
void LevelParams::LoadUpData(Parse& parse, const Page& upPage, int columnIndex) {
    const auto& rows = upPage.columns;
    const KSData& header = rows[static_cast<std::size_t>(columnIndex)];
    const HeaderIds ids = ReadHeaderIds(header);
    if (!ids.ok() || *ids.level < 1 || *ids.stage < 1) {
        ErrorMessage(columnIndex, 0, "Up Level Id");
        return;
    }
    const int level = *ids.level, stageNumber = *ids.stage;
    if (!InRange(level, stageNumber)) {
        ErrorMessage(columnIndex, 0, "Up Level Range");
        return;
    }
    // Recorded before the block is read, so a second block for the same stage is refused even if
    // the first one failed further down. Otherwise its lines would be added to those already
    // there.
    if (!parse.upBlocks.insert({level, stageNumber}).second) {
        ErrorMessage(columnIndex, 0, "Up Duplicate Block");
        return;
    }
    auto& stage =
        parse.levels[static_cast<std::size_t>(level - 1)].stages[static_cast<std::size_t>(stageNumber - 1)];

    if (header.value.size() < 3) {
        ErrorMessage(columnIndex, 0, "Up Grid Count");
        return;
    }
    const auto count = LineCount(header);
    if (!count || *count > kMaxSheetLines) {
        ErrorMessage(columnIndex, 0, "Up Grid Count");
        return;
    }
    for (int i = 0; i < *count; i++)
        stage.bottleLines.emplace_back();

    // The block runs to the next header or the end of the page. A cell's position in its row is
    // the number of its line, and the rows below one another supply that line's pieces.
    for (std::size_t r = static_cast<std::size_t>(columnIndex) + 1; r < rows.size(); r++) {
        const KSData& row = rows[r];
        if (IsHeader(row)) break;
        for (std::size_t i = 0; i < row.value.size(); i++) {
            const std::string_view cell = Cell(row, i);
            // A skipped cell leaves no gap: "1", an empty cell and "2" below each other give a
            // line of two pieces.
            if (HoldsNoPiece(cell)) continue;
            if (i >= stage.bottleLines.size()) {
                ErrorMessage(static_cast<int>(r), static_cast<int>(i), "Up Line Index");
                // Leaves the rest of the block unread, including the reversal at the end; the
                // report already rules out the whole load.
                return;
            }
            BucketObjectData piece;
            if (!ReadPiece(cell, piece, [&](int c) { piece.Colors.push_back(c); })) {
                ErrorMessage(static_cast<int>(r), static_cast<int>(i), "Up Bottle Color");
                return;
            }
            stage.bottleLines[i].Datas.push_back(std::move(piece));
        }
    }
    // The sheet lists each bucket line back to front.
    for (auto& line : stage.bottleLines)
        std::reverse(line.Datas.begin(), line.Datas.end());
}

// Never makes levels or stages: a box block without a matching bucket block is reported. Unlike
// the bucket lines, the box lines need a count of at least 1.
void LevelParams::LoadDownData(Parse& parse, const Page& downPage, int columnIndex) {
    const auto& rows = downPage.columns;
    const KSData& header = rows[static_cast<std::size_t>(columnIndex)];
    const HeaderIds ids = ReadHeaderIds(header);
    if (!ids.ok() || *ids.level < 1 || *ids.stage < 1) {
        ErrorMessage(columnIndex, 0, "Down Level Id");
        return;
    }
    const int level = *ids.level, stageNumber = *ids.stage;
    if (!InRange(level, stageNumber)) {
        ErrorMessage(columnIndex, 0, "Down Level Range");
        return;
    }
    // This check and the stage check below must both pass before the indexing that follows them,
    // since nothing else guarantees that the entries exist.
    if (static_cast<int>(parse.levels.size()) < level) {
        ErrorMessage(columnIndex, 0, "Down -| Upda bu level yok?");
        return;
    }
    auto& stages = parse.levels[static_cast<std::size_t>(level - 1)].stages;
    if (static_cast<int>(stages.size()) < stageNumber) {
        ErrorMessage(columnIndex, 0, "Down -| Upda bu stage yok?");
        return;
    }
    if (!parse.downBlocks.insert({level, stageNumber}).second) {
        ErrorMessage(columnIndex, 0, "Down Duplicate Block");
        return;
    }
    // The reference stays valid for the whole block, because nothing below adds stages.
    auto& stage = stages[static_cast<std::size_t>(stageNumber - 1)];

    if (header.value.size() < 3) {
        ErrorMessage(columnIndex, 0, "Down Grid X");
        return;
    }
    const auto count = LineCount(header);
    if (!count || *count < 1 || *count > kMaxSheetLines) {
        ErrorMessage(columnIndex, 0, "Down Grid X");
        return;
    }
    for (int i = 0; i < *count; i++)
        stage.boxLines.emplace_back();

    for (std::size_t r = static_cast<std::size_t>(columnIndex) + 1; r < rows.size(); r++) {
        const KSData& row = rows[r];
        if (IsHeader(row)) break;
        for (std::size_t i = 0; i < row.value.size(); i++) {
            const std::string_view cell = Cell(row, i);
            if (HoldsNoPiece(cell)) continue;
            if (i >= stage.boxLines.size()) {
                ErrorMessage(static_cast<int>(r), static_cast<int>(i), "Down Line Index");
                return;
            }
            ContainerObjectData piece;
            const bool read = ReadPiece(cell, piece, [&](int c) {
                // The piece keeps the colour id as written, while levelColors takes the palette
                // index: id 3 is stored as 3 in Colors and goes in as 2 here.
                piece.Colors.push_back(c);
                Kelo::ListExtensions::KeAdd(stage.levelColors, c - 1);
            });
            if (!read) {
                ErrorMessage(static_cast<int>(r), static_cast<int>(i), "Down Box Color");
                return;
            }
            // Box lines are listed front first and keep the sheet's order.
            stage.boxLines[i].Datas.push_back(std::move(piece));
        }
    }
}
