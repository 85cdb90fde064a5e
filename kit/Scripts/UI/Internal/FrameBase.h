#pragma once
// A small always-visible screen (a label or a switch on the heads-up display).
#include "Scripts/UI/Internal/UIBase.h"

class FrameBase : public UIBase {
    KELO_TYPE(FrameBase)
public:
    // Activates the frame's object.
    void Initialize() override { gameObject().SetActive(true); }
    void ReAssign() override {}
    // The handler of a button on the frame.
    virtual void OnClick() {}
};
