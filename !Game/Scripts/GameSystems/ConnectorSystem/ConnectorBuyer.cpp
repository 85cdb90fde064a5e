/*
 * Sells a connector slot for coins and shows the button only while the slot is unbought. Click
 * checks the purchase, takes the coins and records the sale in LevelManager, which holds the
 * lasting state. The level signals all lead to Refresh, which copies that state back into
 * _isBought and the button's visibility.
 */
#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"

#include "Scripts/GameSystems/ConnectorSystem/ConnectorController.h"
#include "Scripts/General/EventSystem/KSignalBus.h"
#include "Scripts/General/Save/SaveController.h"
#include "Scripts/General/SoundManagerExtensions.h"
#include "Scripts/Managers/CoinManager.h"
#include "Scripts/Managers/LevelManager.h"
#include "Scripts/Managers/TaskManager.h"
#include "Scripts/Static/KeloHaptic.h"
#include "Scripts/Static/SDKEventHandler.h"

void ConnectorBuyer::Start() {
    KSignalBus::AddListener<OnLevelStartSignal>(this, &ConnectorBuyer::LevelStarted);
    KSignalBus::AddListener<OnLevelInitSignal>(this, &ConnectorBuyer::LevelEnded);
    KSignalBus::AddListener<OnNextStageSignal>(this, &ConnectorBuyer::NextStage);
    KSignalBus::AddListener<OnLevelRestartSignal>(this, &ConnectorBuyer::Restart);
}

// The listeners stay on while the button is hidden and come off only here, so a later signal can
// show it again.
void ConnectorBuyer::OnDestroy() {
    KSignalBus::RemoveListener<OnLevelStartSignal>(this, &ConnectorBuyer::LevelStarted);
    KSignalBus::RemoveListener<OnLevelInitSignal>(this, &ConnectorBuyer::LevelEnded);
    KSignalBus::RemoveListener<OnNextStageSignal>(this, &ConnectorBuyer::NextStage);
    KSignalBus::RemoveListener<OnLevelRestartSignal>(this, &ConnectorBuyer::Restart);
}

void ConnectorBuyer::Click() {
    LevelManager* levelManager = LevelManager::Instance();
    if (!levelManager || levelManager->IsLastConnectorBought()) return;
    TaskManager* taskManager = TaskManager::Instance();
    const ConnectorController* connector = taskManager ? taskManager->GetConnector() : nullptr;
    // Exactly the cost is enough: at 50, a player with 50 coins can buy and one with 49 gets the
    // fail haptic.
    if (SaveController::Money() < cost || !connector || !connector->HasSpot(false)) {
        KeloHaptic::ButtonClickFail();
        return;
    }
    if (_isBought) return;
    // Set before the coins are taken, so a repeated click cannot charge twice.
    _isBought = true;
    SoundManagerExtensions::PlayButtonClickedSound(&transform());
    if (CoinManager* coins = CoinManager::Instance()) coins->AddCoin(-cost);
    SDKEventHandler::SlotBooster(SaveController::LevelTotal());
    levelManager->SetIsLastConnectorBought(true);
    gameObject().SetActive(false);
}

void ConnectorBuyer::Refresh() {
    const LevelManager* levelManager = LevelManager::Instance();
    // Without a LevelManager the slot counts as unbought and the button is shown.
    _isBought = levelManager && levelManager->IsLastConnectorBought();
    gameObject().SetActive(!_isBought);
}

void ConnectorBuyer::LevelStarted(const OnLevelStartSignal& /*signal*/) {
    Refresh();
}
void ConnectorBuyer::LevelEnded(const OnLevelInitSignal& /*signal*/) {
    Refresh();
}
void ConnectorBuyer::NextStage(const OnNextStageSignal& /*signal*/) {
    Refresh();
}
void ConnectorBuyer::Restart(const OnLevelRestartSignal& /*signal*/) {
    Refresh();
}
