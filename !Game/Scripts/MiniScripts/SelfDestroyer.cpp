#include "Scripts/MiniScripts/SelfDestroyer.h"

void SelfDestroyer::OnEnable() {}
