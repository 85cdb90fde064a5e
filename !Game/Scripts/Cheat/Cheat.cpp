/*
 * Reads and writes the saved level and coin values straight through SaveController, so the object
 * keeps no copy of its own.
 */
#include "Scripts/Cheat/Cheat.h"

#include <string>

#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Log.h"

int Cheat::Level() const {
    return SaveController::Level();
}

void Cheat::SetLevel(int value) {
    // -1 stands for no level asset, and then only negative indices are refused. With 10 levels, 9
    // is stored with a total of 10, and 10 is refused.
    const int count = levelParams ? static_cast<int>(levelParams->levels.size()) : -1;
    if (value < 0 || (count >= 0 && value >= count)) {
        engine::Log::Warning("Cheat: level index " + std::to_string(value) + " refused (" +
                             (count >= 0 ? "the level asset holds " + std::to_string(count) + " levels"
                                         : std::string("below the first level")) +
                             ")");
        return;
    }
    SaveController::SetLevel(value);
    SaveController::SetLevelTotal(value + 1);
}

int Cheat::Money() const {
    return SaveController::Money();
}

void Cheat::SetMoney(int value) {
    SaveController::SetMoney(value);
}
