#include "Scripts/Cloth/ClothManager.h"

void ClothManager::ClothReset() {}
void ClothManager::Start() {}
void ClothManager::Update() {}
void ClothManager::SetCloth(bool /*on*/) {}
