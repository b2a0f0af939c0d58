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

const std::vector<MeshRenderer*>& MeshRenderer::Live() {
    return RenderSystem::Get().mesh_renderers;
}

void MeshRenderer::EngineEnable() {
    Enlist(RenderSystem::Get().mesh_renderers, this);
}
void MeshRenderer::EngineDisable() {
    Dismiss(RenderSystem::Get().mesh_renderers, this);
}

}  // namespace vantrel
