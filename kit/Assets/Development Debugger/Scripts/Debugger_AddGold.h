#pragma once
// The debug menu's coin gift. Only the stored coins change; the coin labels show them when they
// next read them.
#include "Scripts/General/Save/SaveController.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class Debugger_AddGold : public engine::Component {
    KELO_TYPE(Debugger_AddGold)
public:
    static constexpr int kGift = 1000;
    void AddGold() { SaveController::SetMoney(SaveController::Money() + kGift); }
};
