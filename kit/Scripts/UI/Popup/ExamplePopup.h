#pragma once
// The sample popup of the tag-addressed framework: shows a new random score on every show.
#include "Scripts/UI/Internal/PopupBase.h"
#include "engine/ui/Graphic.h"

class ExamplePopup : public PopupBase {
    KELO_TYPE(ExamplePopup)
public:
    // Set in the scene.
    engine::Ref<engine::Text> scoreText;

    // Logs "Welcome Back Popup is created".
    void Initialize() override;
    // A random score from 0 to 999, then the popup's show.
    engine::Task<> Show() override;
    // Logs before and after the popup's hide.
    engine::Task<> Hide() override;
};
