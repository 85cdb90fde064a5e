#pragma once
// Marks the canvas under which KShow places the copies it makes of screen templates.
#include "Scripts/General/MonoSingleton.h"

class KCanvasObject : public MonoSingleton<KCanvasObject> {
    KELO_TYPE(KCanvasObject)
};
