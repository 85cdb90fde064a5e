/*
 * Reads JSON files below the asset root and turns them into the palette, template names, levels
 * and game settings. LoadShippedContent drives the order: the items file first, then the sheet
 * pages, then the level and game loads that both take the same page list. The first step to fail
 * is logged or passed up as false, and no later step runs. File reading and JSON parsing go
 * through one helper, so both kinds of file report those errors alike.
 */
#include "Scripts/Level Assets/LevelContent.h"

#include <utility>
#include <vector>

#include "engine/core/AssetPath.h"
#include "engine/core/Culture.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/json/Json.h"

namespace {

std::optional<engine::JsonNode> ReadJson(const std::string& path) {
    const engine::FileRead file = engine::ReadWholeFile(path);
    if (!file) {
        engine::Log::Error("Content: cannot read " + path + ": " + file.why);
        return std::nullopt;
    }
    std::string error;
    engine::JsonNode root = engine::JsonNode::Parse(*file.text, &error);
    if (!root.Exists()) {
        engine::Log::Error("Content: " + path + " is not JSON: " + error);
        return std::nullopt;
    }
    return root;
}

} // namespace

std::optional<Page> ReadPageFile(const std::string& path, std::string pageName) {
    const auto root = ReadJson(path);
    if (!root) return std::nullopt;
    Page page;
    page.pageName = std::move(pageName);
    if (!FillPageFromValues(page, *root)) {
        engine::Log::Error("Content: " + path + " has no \"values\" array");
        return std::nullopt;
    }
    return page;
}

bool LoadItemParams(ItemParams& items, const std::string& path) {
    const auto root = ReadJson(path);
    if (!root) return false;
    auto fail = [&](const std::string& why) {
        engine::Log::Error("Content: " + path + ": " + why);
        return false;
    };

    // Everything is gathered in locals and moved into the asset after the last check, so a bad
    // third entry can't leave two new colours behind.
    std::vector<ColorData> palette;
    const engine::JsonNode colors = (*root)["colorData"];
    if (!colors.IsArray() || colors.Count() == 0) return fail("no \"colorData\" entries");
    for (int i = 0; i < colors.Count(); i++) {
        const engine::JsonNode entry = colors[i];
        ColorData color;
        const auto id = engine::Culture::ParseInt(entry["id"].TextOr());
        const auto leaf = engine::Color::FromHex(entry["leaf"].TextOr());
        const auto pot = engine::Color::FromHex(entry["pot"].TextOr());
        // The message counts from 1, so a bad entry at index 0 is reported as entry 1. An empty
        // particle string passes; a box of that colour then goes out without a burst.
        if (!id || !leaf || !pot || !entry["particle"].IsString())
            return fail("colour entry " + std::to_string(i + 1) +
                        " needs an id, leaf and pot colours and a particle");
        color.id = *id;
        color.leaf = *leaf;
        color.pot = *pot;
        color.particle = entry["particle"].TextOr();
        palette.push_back(std::move(color));
    }
    // Slot i belongs to names[i], and the moves at the end rely on this order.
    std::string templates[3];
    const char* names[3] = {"bucketObjectTemplate", "containerObjectTemplate", "leafObjectTemplate"};
    for (int i = 0; i < 3; i++) {
        if (!(*root)[names[i]].IsString()) return fail(std::string("no \"") + names[i] + "\"");
        templates[i] = (*root)[names[i]].TextOr();
    }
    items.colorData = std::move(palette);
    items.bucketObjectTemplate = std::move(templates[0]);
    items.containerObjectTemplate = std::move(templates[1]);
    items.leafObjectTemplate = std::move(templates[2]);
    return true;
}

bool LoadShippedContent(ItemParams& items, LevelParams& levels, GameParams& game) {
    if (!LoadItemParams(items, engine::AssetPath("items.json"))) return false;

    std::vector<Page> pages;
    // The name is both the file name and the page name; the game settings are looked up on the
    // page "Game".
    for (const char* name : {"LevelUp", "LevelDown", "Game"}) {
        auto page = ReadPageFile(engine::AssetPath(std::string("levels/") + name + ".json"), name);
        if (!page) return false;
        pages.push_back(std::move(*page));
    }
    // Must be set before Load, from the palette just read.
    levels.loadLimits.paletteSize = static_cast<int>(items.colorData.size());
    if (!levels.Load(pages)) return false;
    if (!game.Load(pages)) return false;
    // Needs both loads done, since it compares the loop level with the number of levels.
    const auto problems = ValidateLoopLevel(game.LoopLevel, levels.levels.size());
    for (const auto& p : problems)
        engine::Log::Error("Content: " + p);
    return problems.empty();
}
