#pragma once
// The content that ships with the game: the palette and templates, the levels as level-sheet
// pages, and the game settings. Read at start through the same parser as a spreadsheet load.
#include <optional>
#include <string>
#include <string_view>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorData.h"
#include "Scripts/Level Assets/GameParams.h"
#include "Scripts/Level Assets/ItemParams.h"
#include "Scripts/Level Assets/LevelParams.h"

// A page file in the spreadsheet service's response shape ({"values": [["Level-1-1", "", "2x2"],
// ...]}); nothing (logged) when it cannot be read or has no "values" array.
std::optional<Page> ReadPageFile(const std::string& path, std::string pageName);

// The palette and template names from an items file; false (logged) when it is missing or broken,
// leaving the asset as it was.
bool LoadItemParams(ItemParams& items, const std::string& path);

// Loads items.json, levels/LevelUp.json, levels/LevelDown.json and levels/Game.json below the
// asset root. False (logged) when a file is missing or broken, the levels do not pass the level
// check, or the loop level names no level.
bool LoadShippedContent(ItemParams& items, LevelParams& levels, GameParams& game);
