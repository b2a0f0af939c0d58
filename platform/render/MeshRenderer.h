#pragma once
// Draws a low-poly mesh at its Transform: one of the built-in primitives or a model from content, its vertex
// colours multiplied by the material colour and lit by the sun and the ambient light (or not lit at all, for
// glowing things). A colour with alpha below 1 draws see-through, after the solid world.
#include <memory>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/render/MeshData.h"
#include "platform/render/Model.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/scene/Component.h"

namespace vantrel {

class MeshRenderer : public Component {
public:
    PrimitiveShape primitive = PrimitiveShape::Cube;
    // Round shapes: segments around; plane: cells per side; 0 takes the shape's default.
    int segments = 0;
    // When set, drawn instead of the primitive.
    Asset<Model> model;
    Color color = Color::White();
    bool unlit = false;
    // A lighter model drawn instead once the camera is farther than `lod_distance` metres from the mesh.
    Asset<Model> lod_model;
    float lod_distance = 0.0f;

    void Visit(Fields& f) override;

    // The mesh to draw: the model's, else the primitive.
    std::shared_ptr<const MeshData> Mesh() const;
    // The mesh to draw seen from this far: the lighter model's beyond its distance, else Mesh().
    std::shared_ptr<const MeshData> MeshAt(float distance) const;

    // Live ones, for the renderer.
    static const TrackedList<MeshRenderer>& Live();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
