#pragma once
// The sample popup of the show/hide framework; its continue button hides it.
#include "Assets/UI System/Scripts/Core/KUIObject.h"

class AnyPopup : public KUIObject {
    KELO_TYPE(AnyPopup)
public:
    // Nothing to set up.
    engine::Task<> Initialize(bool /*isFirstInitialize*/ = false) override {
        return engine::Task<>::CompletedTask();
    }
    engine::Task<> Show() override { co_await KUIObject::Show(); }
    engine::Task<> Hide() override { co_await KUIObject::Hide(); }
    // Bound to a button; the hide is not awaited.
    void Continue() { Hide().Forget(); }
};
