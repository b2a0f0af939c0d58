#pragma once
// A height grid cut into square patches, each built at a few levels of detail (every cell, every 2nd sample,
// every 4th...), with the greatest height error of each level, so a renderer can draw every patch at the
// coarsest level whose error stays under a pixel or so on screen. Patches line up on a grid shared by every
// tile (the tile's corner given in cells), so neighbouring tiles and the crust tiles laid over the ground pick
// the same levels for the same ground. Each patch level hangs a skirt below its edges that hides the cracks
// where it meets a neighbour at another level.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Fields.h"
#include "platform/render/MeshData.h"

namespace vantrel {

struct TerrainLod {
    static constexpr int PatchCells = 16;
    // Steps of 1, 2, 4, 8 and 16 cells.
    static constexpr int Levels = 5;

    struct Level {
        uint32_t first = 0;  // into mesh->indices
        uint32_t count = 0;
        float error = 0.0f;  // metres, the most any sample of the grid lies off this level's surface
    };
    struct Patch {
        glm::vec3 min{0.0f}, max{0.0f};  // with its skirt
        Level levels[Levels];
    };

    // Every level of every patch, one after the other; vertices in the grid's own space.
    std::shared_ptr<const MeshData> mesh;
    std::vector<Patch> patches;

    // `heights` holds (width + 1) x (depth + 1) samples, rows along +X; `corner_x`/`corner_z` are the grid's
    // corner in cells of a grid shared with its neighbours. Samples that are not finite count as 0.
    // `drawn_runs`, when not empty, are runs of cells in rows along +X, alternately drawn and left out,
    // starting with drawn ones (cells past the last run are drawn); a coarse cell is drawn when any of its
    // cells is.
    static std::shared_ptr<const TerrainLod> Build(int width, int depth, float cell, const std::vector<float>& heights,
                                                   int corner_x, int corner_z,
                                                   const std::function<Color(float)>& color_at,
                                                   const std::vector<int>& drawn_runs = {});

    // The coarsest level of a patch whose error, seen from `distance`, stays within `max_pixels`;
    // `pixels_per_radian` is the viewport height over the tangent of half the vertical field of view, halved.
    static int Choose(const Patch& patch, float distance, float pixels_per_radian, float max_pixels);
};

}  // namespace vantrel
