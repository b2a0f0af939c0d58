/*
 * Turns height samples, from a shared asset or the component's own fields, into ground to draw and
 * heights to query. GetGrid picks the source and validates it for SampleHeight, Mesh and Lod
 * alike. Mesh and Lod build on demand and keep their result in mutable members, each with a hash
 * of its inputs; a changed hash triggers a rebuild on the next call. Enabling puts the renderer in
 * the render system's terrain list and disabling takes it out.
 */
#include "platform/render/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(TerrainRenderer);

namespace {
// Beyond this many cells the flat-faced mesh outgrows a phone's memory; such a grid wants splitting.
constexpr size_t MaxDrawnCells = 512 * 512;

// FNV-1a hash step over raw bytes. The previous hash goes in as h, so calls chain and their order
// affects the result.
uint64_t Mix(uint64_t h, const void* data, size_t bytes) {
    auto p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

void TerrainLayer::Visit(Fields& f) {
    f("from_height", from_height);
    f("color", color);
}

void TerrainRenderer::Visit(Fields& f) {
    f("height_field", height_field);
    f("width", width);
    f("depth", depth);
    f("cell_size", cell_size);
    f("heights", heights);
    f("layers", layers);
    f("drawn_cells", drawn_cells);
}

float TerrainRenderer::Grid::At(int x, int z) const {
    x = std::clamp(x, 0, width);
    z = std::clamp(z, 0, depth);
    float h = (*heights)[size_t(z) * size_t(width + 1) + size_t(x)];
    return std::isfinite(h) ? h : 0.0f;
}

// The grid is filled in even when the answer is false, as Mesh needs it to word its error. It only
// points at the samples, so use it while the asset or this component keeps them in place.
bool TerrainRenderer::GetGrid(Grid& grid) const {
    if (height_field) {
        grid = {height_field->width, height_field->depth, height_field->cell_size, &height_field->heights};
    } else {
        grid = {width, depth, cell_size, &heights};
    }
    return HeightField::Problem(grid.width, grid.depth, grid.cell, *grid.heights).empty();
}

// Blends the four samples around the point by distance. Only the object's position counts, not its
// rotation or scale, and an unusable grid answers with the object's own height.
float TerrainRenderer::SampleHeight(const glm::vec3& world_point) const {
    const Transform& t = transform();
    float base = t.position().y;
    Grid g;
    if (!GetGrid(g)) return base;
    glm::vec3 local = world_point - t.position();
    float gx = std::clamp(local.x / g.cell, 0.0f, float(g.width)),
          gz = std::clamp(local.z / g.cell, 0.0f, float(g.depth));
    // Holds the cell index inside the grid at the far edge: with width 4 and gx = 4, x0 is 3 and
    // fx is 1, which reads sample 4 exactly.
    int x0 = std::min(int(gx), g.width - 1), z0 = std::min(int(gz), g.depth - 1);
    float fx = gx - float(x0), fz = gz - float(z0);
    float h = (g.At(x0, z0) * (1 - fx) + g.At(x0 + 1, z0) * fx) * (1 - fz) +
              (g.At(x0, z0 + 1) * (1 - fx) + g.At(x0 + 1, z0 + 1) * fx) * fz;
    return base + h;
}

Color TerrainRenderer::LayerColor(float height) const {
    if (layers.empty()) return {0.35f, 0.6f, 0.3f, 1.0f};
    Color c = layers.front().color;
    // The last band that starts at or below the height wins, hence the need for rising order:
    // bands at 0, 5 and 10 give height 7 the second colour. Heights below the first band take its
    // colour.
    for (const TerrainLayer& l : layers)
        if (height >= l.from_height) c = l.color;
    return c;
}

// Covers what both meshes depend on. Inputs that only Lod uses, the tile's corner and drawn_cells,
// are mixed in there, so changing them leaves the full mesh alone.
uint64_t TerrainRenderer::Signature(const Grid& g) const {
    uint64_t h = 1469598103934665603ull;
    h = Mix(h, &g.width, sizeof(int));
    h = Mix(h, &g.depth, sizeof(int));
    h = Mix(h, &g.cell, sizeof(float));
    // The address of the samples is hashed, so switching to another asset counts as a change.
    const void* source = g.heights;
    h = Mix(h, &source, sizeof(source));
    // A shared asset never changes; the renderer's own samples may, so they count by value.
    if (!height_field) h = Mix(h, g.heights->data(), g.heights->size() * sizeof(float));
    for (const TerrainLayer& l : layers) {
        h = Mix(h, &l.from_height, sizeof(float));
        h = Mix(h, &l.color, sizeof(Color));
    }
    return h;
}

std::shared_ptr<const MeshData> TerrainRenderer::Mesh() const {
    Grid g;
    bool usable = GetGrid(g);
    uint64_t signature = usable ? Signature(g) : 0;
    // Failures are not cached, since mesh_ is null after one: the grid is checked again on each
    // call, while reported_ limits the log to one line per renderer.
    if (mesh_ && signature == mesh_signature_) return mesh_;
    mesh_.reset();
    mesh_signature_ = signature;
    // Widening before the multiplication keeps a huge grid from overflowing int.
    bool too_big = usable && size_t(g.width) * size_t(g.depth) > MaxDrawnCells;
    if (!usable || too_big) {
        if (!reported_)
            Log::Error(
                Str("TerrainRenderer on ", gameObject().Path(), ": ",
                    too_big ? Str(g.width, " by ", g.depth, " cells is more than ", MaxDrawnCells, " to draw")
                            : HeightField::Problem(g.width, g.depth, g.cell, *g.heights),
                    "; not drawn"));
        reported_ = true;
        return nullptr;
    }
    auto mesh = std::make_shared<MeshData>();
    auto point = [&](int x, int z) { return glm::vec3(g.cell * float(x), g.At(x, z), g.cell * float(z)); };
    auto shade = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) { return LayerColor((a.y + b.y + c.y) / 3.0f); };
    const glm::vec3 up(0, 1, 0);
    for (int z = 0; z < g.depth; ++z) {
        for (int x = 0; x < g.width; ++x) {
            glm::vec3 a = point(x, z), b = point(x + 1, z), c = point(x + 1, z + 1), d = point(x, z + 1);
            // Alternate the diagonal, so that long slopes do not show one direction of seams.
            if ((x + z) % 2 == 0) {
                mesh->AddTriangle(a, b, c, up, shade(a, b, c));
                mesh->AddTriangle(a, c, d, up, shade(a, c, d));
            } else {
                mesh->AddTriangle(a, b, d, up, shade(a, b, d));
                mesh->AddTriangle(b, c, d, up, shade(b, c, d));
            }
        }
    }
    mesh->ComputeBounds();
    mesh_ = std::move(mesh);
    return mesh_;
}

std::shared_ptr<const TerrainLod> TerrainRenderer::Lod() const {
    Grid g;
    // Fails without logging; the message about an unusable or oversized grid comes from Mesh.
    if (!GetGrid(g) || size_t(g.width) * size_t(g.depth) > MaxDrawnCells) {
        lod_.reset();
        return nullptr;
    }
    glm::vec3 at = transform().position();
    // The corner in whole cells: x = 32.4 with cells of 2 gives 16. Vertices are relative to the
    // object, so a move that rounds to the same corner needs no rebuild.
    int corner[2] = {int(std::lround(at.x / g.cell)), int(std::lround(at.z / g.cell))};
    uint64_t signature = Mix(Signature(g), corner, sizeof(corner));
    signature = Mix(signature, drawn_cells.data(), drawn_cells.size() * sizeof(int));
    if (lod_ && signature == lod_signature_) return lod_;
    lod_signature_ = signature;
    // The callback captures this but is used only during Build, so the result holds no link back
    // to the component.
    lod_ = TerrainLod::Build(g.width, g.depth, g.cell, *g.heights, corner[0], corner[1],
                             [this](float h) { return LayerColor(h); }, drawn_cells);
    return lod_;
}

void TerrainRenderer::EngineEnable() {
    RenderSystem::Get().terrains.Add(this, live_slot_);
}
void TerrainRenderer::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
