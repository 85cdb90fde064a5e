#pragma once
// A popup of the tag-addressed framework.
#include "Scripts/UI/Internal/ClipScreenBase.h"

class PopupBase : public ClipScreenBase {
    KELO_TYPE(PopupBase)
public:
    // The handler of the closing button: hides the popup unless a show or a hide is running.
    virtual void OnButtonClick() {
        if (isAnimationEnded) Hide().Forget();
    }
};
