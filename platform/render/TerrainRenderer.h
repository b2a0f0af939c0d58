#pragma once
// Draws a height field as low-poly ground, coloured in bands by height. The grid has the TerrainCollider's
// layout: `width` x `depth` cells of `cell_size`, its corner at the object and extending along +X and +Z,
// heights in metres above the object; the samples come from a shared HeightField asset when `height_field`
// is set (give the collider the same one), else from the renderer's own fields. The mesh is rebuilt when the
// grid or the bands change.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/physics/HeightField.h"
#include "platform/render/MeshData.h"
#include "platform/render/TerrainLod.h"
#include "platform/scene/Component.h"

namespace vantrel {

struct TerrainLayer {
    // The band starts at this height (metres above the object) and runs up to the next band's start.
    float from_height = 0.0f;
    Color color = Color::White();
    void Visit(Fields& f);
};

class TerrainRenderer : public Component {
public:
    Asset<HeightField> height_field;
    int width = 0;
    int depth = 0;
    float cell_size = 1.0f;
    // (width + 1) x (depth + 1) samples, rows along +X following each other along +Z.
    std::vector<float> heights;
    // Bands in rising order; none draws it all in one green.
    std::vector<TerrainLayer> layers;
    // Drawing only: runs of cells, in rows along +X, alternately drawn and left out, starting with drawn ones;
    // empty draws them all. Ground that something else always covers (a crust laid over it) need not be drawn.
    std::vector<int> drawn_cells;

    void Visit(Fields& f) override;

    // The ground height (world Y) under a world point, from the grid's nearest edge when outside it.
    float SampleHeight(const glm::vec3& world_point) const;
    Color LayerColor(float height) const;
    // Null while the samples do not make a grid (logged once).
    std::shared_ptr<const MeshData> Mesh() const;
    // The same ground in patches at levels of detail, for drawing; null while Mesh() is. The patches line up
    // on the world grid of this cell size, wherever the object stands.
    std::shared_ptr<const TerrainLod> Lod() const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    struct Grid {
        int width = 0, depth = 0;
        float cell = 1;
        const std::vector<float>* heights = nullptr;
        float At(int x, int z) const;
    };
    bool GetGrid(Grid& grid) const;
    uint64_t Signature(const Grid& grid) const;
    mutable std::shared_ptr<const MeshData> mesh_;
    mutable uint64_t mesh_signature_ = 0;
    mutable bool reported_ = false;
    mutable std::shared_ptr<const TerrainLod> lod_;
    mutable uint64_t lod_signature_ = 0;
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
