#pragma once
// Switchable sets of materials for one renderer.
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Kelo {

struct MaterialCollection {
    std::vector<engine::MaterialPtr> materials;
};

struct RendererMaterialCollection {
    engine::Ref<engine::Renderer> renderer;
    std::vector<MaterialCollection> materialCollections;

    // Gives the renderer the shared materials of set `index`. An index outside the list, or a
    // renderer that is gone, is logged and changes nothing.
    void AssignMaterial(int index);
};

} // namespace Kelo
