#pragma once
// A full panel of the tag-addressed framework.
#include "Scripts/UI/Internal/ClipScreenBase.h"

class PanelBase : public ClipScreenBase {
    KELO_TYPE(PanelBase)
public:
    // The handler of a continue button; empty here.
    virtual void OnContinueButtonClick() {}
};
