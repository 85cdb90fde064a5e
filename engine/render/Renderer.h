#pragma once
// A renderer: draws one built-in mesh shape at its object's world pose with its material slots.
// Shapes sit centred on the object's origin, in its local space, scaled by `size` and then by
// the object's world scale:
//   Box       an axis-aligned box of size x by y by z;
//   Cylinder  a cylinder along local y, size.y tall, size.x wide (size.z deep);
//   Sphere    an ellipsoid of diameters size.x, size.y, size.z;
//   Quad      a flat rectangle in the local xy plane, size.x by size.y, facing -z;
//   Leaf      a flat pointed leaf in the local xy plane, size.x wide, size.y long, tip at +y.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"

namespace engine {

enum class MeshShape { Box, Cylinder, Sphere, Quad, Leaf };
std::string_view MeshShapeName(MeshShape shape);

struct WorldPose {
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};
};

class Renderer : public Component {
    KELO_TYPE(Renderer)
public:
    Renderer();
    explicit Renderer(MeshShape shape, Vector3 size = {1, 1, 1});
    ~Renderer() override;

    // Every renderer of the current runtime (templates included), oldest first: the drawer's list.
    static const std::vector<Renderer*>& All();

    MeshShape shape() const { return shape_; }
    Vector3 size() const { return size_; }
    void SetMesh(MeshShape shape, Vector3 size = {1, 1, 1}) {
        shape_ = shape;
        size_ = size;
    }
    // Enabled, on an active object that is not a template.
    bool isVisible() const;
    WorldPose worldPose() const;

    // --- shared materials: whatever was assigned; reading them never copies.
    // Slot 0, or an empty pointer when the renderer has no slot.
    const MaterialPtr& sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr material) { SetSharedMaterial(0, std::move(material)); }
    // Sets one slot; the slot list grows (with empty slots) to reach it.
    void SetSharedMaterial(int slot, MaterialPtr material);
    const std::vector<MaterialPtr>& sharedMaterials() const { return slots_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    int materialCount() const { return static_cast<int>(slots_.size()); }

    // --- own instances: the first read of a slot replaces its shared material by a copy that
    // belongs to this renderer, so writes to it change this renderer alone. Later reads return
    // the same copy until the slot is assigned again. Empty slots stay empty.
    const MaterialPtr& material();
    const std::vector<MaterialPtr>& materials();
    bool HasOwnInstance(int slot) const;

private:
    void MakeOwn(size_t slot);

    MeshShape shape_ = MeshShape::Box;
    Vector3 size_{1, 1, 1};
    std::vector<MaterialPtr> slots_;
    std::vector<char> own_; // per slot: the material is this renderer's own copy
    Registry<Renderer> registry_{this};
};

} // namespace engine
