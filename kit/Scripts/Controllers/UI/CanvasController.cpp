/*
 * Registers the first canvas and marks it to outlive scene loads; a later copy returns before
 * reaching that mark.
 */
#include "Scripts/Controllers/UI/CanvasController.h"

void CanvasController::Awake() {
    MonoSingleton<CanvasController>::Awake();
    if (CanvasController* registered = _instance.Get(); registered && registered != this) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());
}
