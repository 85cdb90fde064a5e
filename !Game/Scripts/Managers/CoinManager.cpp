/*
 * Adds a signed amount to the saved coins, announces the change and redraws the text. Saving comes
 * first, because the text is read back from the save.
 */
#include "Scripts/Managers/CoinManager.h"

#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/Signals/Data Signals/OnGoldChangedSignal.h"
#include "engine/core/Culture.h"

void CoinManager::Start() {
    UpdateCoinText();
}

void CoinManager::AddCoin(int amount) {
    SaveController::SetMoney(SaveController::Money() + amount);
    KSignalBus::Fire(OnGoldChangedSignal{});
    UpdateCoinText();
}

void CoinManager::UpdateCoinText() {
    if (engine::Text* text = coinText.Get())
        text->SetText(engine::Culture::FormatInt(SaveController::Money()));
}
