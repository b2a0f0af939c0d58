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
}

std::shared_ptr<const MeshData> MeshRenderer::Mesh() const {
    if (model && model->mesh()) return model->mesh();
    return PrimitiveMesh::Get(primitive, segments);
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
