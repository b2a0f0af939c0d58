/*
 * Picks the mesh an object is drawn with, trying the lighter model, then the model, then a shared
 * primitive, and keeps the component in the render system's live list from enable to disable.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace vantrel {

VANTREL_COMPONENT(MeshRenderer);

void MeshRenderer::Visit(Fields& f) {
    f("primitive", primitive);
    f("segments", segments);
    f("model", model);
    f("color", color);
    f("unlit", unlit);
    f("lod_model", lod_model);
    f("lod_distance", lod_distance);
}

std::shared_ptr<const MeshData> MeshRenderer::Mesh() const {
    if (model && model->mesh()) return model->mesh();
    return PrimitiveMesh::Get(primitive, segments);
}

std::shared_ptr<const MeshData> MeshRenderer::MeshAt(float distance) const {
    // Strictly beyond: with lod_distance 20, a distance of 20 still gets Mesh(), and so does a
    // lighter model that has no mesh.
    if (lod_model && distance > lod_distance && lod_model->mesh()) return lod_model->mesh();
    return Mesh();
}

const TrackedList<MeshRenderer>& MeshRenderer::Live() {
    return RenderSystem::Get().mesh_renderers;
}

void MeshRenderer::EngineEnable() {
    RenderSystem::Get().mesh_renderers.Add(this, live_slot_);
}
void MeshRenderer::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
