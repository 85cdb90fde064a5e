#pragma once
// The stored level and coins as two properties, for editing by hand on the object. The running
// level is not touched: a change shows when the next level starts.
#include "Scripts/Level Assets/LevelParams.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class Cheat : public engine::Component {
    KELO_TYPE(Cheat)
public:
    // Set in the scene: the levels a stored level index must point into.
    const LevelParams* levelParams = nullptr;

    int Level() const;
    // Stores the level index and the shown number after it. An index below 0, or past the last
    // level of the level asset, is refused with a warning and nothing is stored.
    void SetLevel(int value);
    int Money() const;
    void SetMoney(int value);
};
