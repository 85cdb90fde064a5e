#pragma once
// The kit's in-game panel: a plain panel.
#include "Scripts/UI/Internal/PanelBase.h"

class InGamePanel : public PanelBase {
    KELO_TYPE(InGamePanel)
};
