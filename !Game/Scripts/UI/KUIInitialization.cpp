/*
 * Starts the listed screens one after another; each task is let go, so a slow one does not hold up
 * the next.
 */
#include "Scripts/UI/KUIInitialization.h"

#include <string>

#include "engine/core/Log.h"

void KUIInitialization::Start() {
    for (size_t i = 0; i < KUIObjects.size(); i++) {
        if (KUIObject* screen = KUIObjects[i].Get())
            screen->Initialize(true).Forget();
        else
            engine::Log::Error("KUIInitialization: screen " + std::to_string(i) + " is not set.");
    }
}
