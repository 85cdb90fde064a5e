#include "Scripts/GameSystems/LeafSystem/LeafPhysics.h"

void LeafPhysics::Start() {}
void LeafPhysics::Update() {}
