/*
 * Click makes the purchase, while the signal handlers bring the button back in line with the
 * level's state through Refresh.
 */
#pragma once
// Sells the connector's fifth slot for the rest of the level.
#include "Scripts/Signals/Level Signals/OnLevelInitSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelRestartSignal.h"
#include "Scripts/Signals/Level Signals/OnLevelStartSignal.h"
#include "Scripts/Signals/Level Signals/OnNextStageSignal.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

class ConnectorBuyer : public engine::Component {
    KELO_TYPE(ConnectorBuyer)

public:
    int cost = 50;

    void Click();
    bool IsBought() const { return _isBought; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void LevelStarted(const OnLevelStartSignal& signal);
    void LevelEnded(const OnLevelInitSignal& signal);
    void NextStage(const OnNextStageSignal& signal);
    void Restart(const OnLevelRestartSignal& signal);
    void Refresh();

    // A copy of LevelManager's IsLastConnectorBought, overwritten by each Refresh; changing it
    // alone does not change the purchase.
    bool _isBought = false;
};
