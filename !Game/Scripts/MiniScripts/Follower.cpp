#include "Scripts/MiniScripts/Follower.h"

void Follower::Start() {}
void Follower::Update() {}
