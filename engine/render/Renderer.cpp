/*
 * Keeps a renderer's materials in slots and clones a shared one only when a caller asks for an own
 * instance. Assigning a slot clears its ownership flag; the instance getters clone what is still
 * shared and set it. Flags are indexed by slot, so both lists must keep equal length.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

// The getters return references, so a missing slot needs an object that outlives the call.
const MaterialPtr kNoMaterial;

} // namespace

std::string_view MeshShapeName(MeshShape shape) {
    switch (shape) {
    case MeshShape::Box:
        return "box";
    case MeshShape::Cylinder:
        return "cylinder";
    case MeshShape::Sphere:
        return "sphere";
    case MeshShape::Quad:
        return "quad";
    case MeshShape::Leaf:
        return "leaf";
    }
    return "box";
}

Renderer::Renderer() = default;

Renderer::Renderer(MeshShape shape, Vector3 size) : Renderer() {
    SetMesh(shape, size);
}

Renderer::~Renderer() = default;

const std::vector<Renderer*>& Renderer::All() {
    return Registry<Renderer>::All();
}

bool Renderer::isVisible() const {
    return isActiveAndEnabled();
}

WorldPose Renderer::worldPose() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

const MaterialPtr& Renderer::sharedMaterial() const {
    return slots_.empty() ? kNoMaterial : slots_[0];
}

void Renderer::SetSharedMaterial(int slot, MaterialPtr material) {
    if (slot < 0) return;
    const size_t s = static_cast<size_t>(slot);
    if (s >= slots_.size()) {
        // Setting slot 2 on an empty list leaves slots 0 and 1 null.
        slots_.resize(s + 1);
        own_.resize(s + 1, 0);
    }
    slots_[s] = std::move(material);
    // Cleared even if the same pointer comes back, so the next material() clones again.
    own_[s] = 0;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    slots_ = std::move(materials);
    // Sized after the move, so it matches the new list.
    own_.assign(slots_.size(), 0);
}

void Renderer::MakeOwn(size_t slot) {
    // Cloning an own copy again would discard writes made through earlier handles.
    if (own_[slot] || !slots_[slot]) return;
    slots_[slot] = slots_[slot]->Clone();
    own_[slot] = 1;
}

const MaterialPtr& Renderer::material() {
    if (slots_.empty()) return kNoMaterial;
    MakeOwn(0);
    return slots_[0];
}

const std::vector<MaterialPtr>& Renderer::materials() {
    for (size_t i = 0; i < slots_.size(); i++)
        MakeOwn(i);
    return slots_;
}

bool Renderer::HasOwnInstance(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < own_.size() && own_[static_cast<size_t>(slot)];
}

} // namespace engine
