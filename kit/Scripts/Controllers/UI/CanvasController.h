#pragma once
// Keeps the canvas of the tag-addressed screens across scene loads; the copy that a reloaded
// scene brings removes itself.
#include "Scripts/General/MonoSingleton.h"

class CanvasController : public MonoSingleton<CanvasController> {
    KELO_TYPE(CanvasController)

protected:
    void Awake() override;
};
