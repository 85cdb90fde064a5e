#include "Scripts/Managers/ClickManager.h"

#include "Scripts/GameSystems/ConnectorSystem/ConnectorBuyer.h"
#include "Scripts/GameSystems/ContainerSystem/ContainerObject.h"

void ClickManager::CreateLevel(const OnLevelInitSignal& /*signal*/) {
    _canClick = true;
}
void ClickManager::LevelEnd(const OnLevelEndSignal& /*signal*/) {
    _canClick = false;
}
void ClickManager::PlayOn() {
    _canClick = true;
}
void ClickManager::FindClick() {}
void ClickManager::ProcessClick() {}
void ClickManager::Start() {}
void ClickManager::Update() {}
void ClickManager::OnDestroy() {}
void ClickManager::OnApplicationFocus(bool /*hasFocus*/) {}
void ClickManager::OnApplicationPause(bool /*paused*/) {}
