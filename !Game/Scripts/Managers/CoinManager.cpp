#include "Scripts/Managers/CoinManager.h"

void CoinManager::AddCoin(int /*amount*/) {}
void CoinManager::UpdateCoinText() {}
void CoinManager::Start() {}
