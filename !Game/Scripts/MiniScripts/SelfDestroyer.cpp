/*
 * The delayed destroy is given the owning object, not this component.
 */
#include "Scripts/MiniScripts/SelfDestroyer.h"

#include "engine/core/Runtime.h"

void SelfDestroyer::OnEnable() {
    engine::Destroy(&gameObject(), destroyTime);
}
