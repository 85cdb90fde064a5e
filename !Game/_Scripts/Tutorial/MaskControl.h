#pragma once
// Fades the display's canvas in when the scene starts; holds the tutorial overlay masks.
#include <vector>

#include "Scripts/General/MonoSingleton.h"
#include "engine/ui/Canvas.h"

class MaskControl : public MonoSingleton<MaskControl> {
    KELO_TYPE(MaskControl)

public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::SceneObject> driverMask;
    std::vector<engine::Ref<engine::SceneObject>> screwMasks;

    void ShowScrewMask(int index);
    void ShowDriverMask();

protected:
    void Start() override;
};
