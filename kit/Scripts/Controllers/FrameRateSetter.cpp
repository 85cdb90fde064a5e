/*
 * Applies the configured frame rate once at start; 59.9 becomes 59.
 */
#include "Scripts/Controllers/FrameRateSetter.h"

#include "engine/core/Runtime.h"

void FrameRateSetter::Start() {
    engine::Runtime::Current().time().targetFrameRate = static_cast<int>(targetFrameRate);
}
