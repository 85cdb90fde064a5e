#pragma once
// The stored settings changed. The kit's sound manager listens to it, so the record is declared
// in the kit; the game names it from here with its other signals.
#include "Scripts/General/OnSettingsChangedSignal.h"
