#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"

void ConnectorBuyer::Click() {}
void ConnectorBuyer::Start() {}
void ConnectorBuyer::OnDestroy() {}
void ConnectorBuyer::LevelStarted(const OnLevelStartSignal& /*signal*/) {}
void ConnectorBuyer::LevelEnded(const OnLevelInitSignal& /*signal*/) {}
void ConnectorBuyer::NextStage(const OnNextStageSignal& /*signal*/) {}
void ConnectorBuyer::Restart(const OnLevelRestartSignal& /*signal*/) {}
void ConnectorBuyer::Refresh() {}
