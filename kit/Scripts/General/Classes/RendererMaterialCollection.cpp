/*
 * Switches a renderer to one of its material sets, testing the index before the renderer, so a bad
 * index is the error logged when both are wrong.
 */
#include "Scripts/General/Classes/RendererMaterialCollection.h"

#include <string>

#include "engine/core/Log.h"

namespace Kelo {

void RendererMaterialCollection::AssignMaterial(int index) {
    // With three sets, 0 to 2 pass and 3 is refused; the sign is tested before the cast to size_t.
    if (index < 0 || static_cast<size_t>(index) >= materialCollections.size()) {
        engine::Log::Error("RendererMaterialCollection: no material set " + std::to_string(index) +
                           " (there are " + std::to_string(materialCollections.size()) + ")");
        return;
    }
    engine::Renderer* target = renderer.Get();
    if (!target) {
        engine::Log::Error("RendererMaterialCollection: the renderer is gone");
        return;
    }
    target->SetSharedMaterials(materialCollections[static_cast<size_t>(index)].materials);
}

} // namespace Kelo
