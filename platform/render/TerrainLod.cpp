/*
 * Cuts a height grid into patches and builds one mesh holding every patch at every level, each
 * level a contiguous range of indices. Build makes two passes: the first measures how far each
 * coarse surface strays from the samples, the second emits triangles and skirts, whose depth
 * depends on the worst error of the first. Both passes walk cells through Lines and ForCells, so
 * the surface measured is the surface drawn. Choose later picks a level from the stored errors
 * alone.
 */
#include "platform/render/TerrainLod.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
// Rounds towards minus infinity where plain division rounds towards zero: -3 over 4 gives -1, not
// 0. Corners may be negative, and cells on both sides of zero must keep distinct indices.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Result is in 0..b-1 for negative a as well: -3 modulo 4 is 1. Needs b > 0.
int Mod(int a, int b) {
    return ((a % b) + b) % b;
}

// The sample columns (or rows) of one patch at one step: its two edges and every multiple of the step on the
// shared grid between them.
std::vector<int> Lines(int from, int to, int corner, int step) {
    // With from 0, to 16, corner 3 and step 4 this gives 0, 1, 5, 9, 13, 16: the end strips are
    // narrower, the inner lines sit on shared multiples of 4. At least two entries come back,
    // which the skirt code relies on.
    std::vector<int> out{from};
    for (int i = from + 1; i < to; ++i)
        if (Mod(corner + i, step) == 0) out.push_back(i);
    out.push_back(to);
    return out;
}

// Borrows the samples by reference, so it must not outlive the vector. At does no range check;
// callers stay within 0..width and 0..depth.
struct Grid {
    int width, depth;
    float cell;
    const std::vector<float>& heights;
    float At(int x, int z) const {
        float h = heights[size_t(z) * size_t(width + 1) + size_t(x)];
        return std::isfinite(h) ? h : 0.0f;
    }
};

// Calls `cell` for each coarse cell of a patch level: its corners, and whether it splits along a-c (else b-d).
template <class F>
void ForCells(const std::vector<int>& xs, const std::vector<int>& zs, int corner_x, int corner_z, int step, F&& cell) {
    for (size_t j = 0; j + 1 < zs.size(); ++j) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // The diagonal alternates on the shared grid, as the full-detail mesh's does.
            int parity = FloorDiv(corner_x + xs[i], step) + FloorDiv(corner_z + zs[j], step);
            cell(xs[i], zs[j], xs[i + 1], zs[j + 1], Mod(parity, 2) == 0);
        }
    }
}
}  // namespace

std::shared_ptr<const TerrainLod> TerrainLod::Build(int width, int depth, float cell, const std::vector<float>& heights,
                                                    int corner_x, int corner_z,
                                                    const std::function<Color(float)>& color_at,
                                                    const std::vector<int>& drawn_runs) {
    // The size must match exactly, because every later lookup indexes the samples unchecked.
    if (width <= 0 || depth <= 0 || heights.size() != size_t(width + 1) * size_t(depth + 1)) return nullptr;
    Grid g{width, depth, cell, heights};
    const size_t cells = size_t(width) * size_t(depth);
    std::vector<uint8_t> drawn(cells, 1);
    size_t at = 0;
    // Odd entries are the gaps: runs {3, 2} keep cells 0 to 2, clear 3 and 4 and leave the rest
    // drawn. Negative runs count as 0 and a run past the end is cut to the cells that remain.
    for (size_t r = 0; r < drawn_runs.size() && at < cells; ++r) {
        size_t run = std::min(size_t(std::max(drawn_runs[r], 0)), cells - at);
        if (r % 2 == 1) std::fill_n(drawn.begin() + std::ptrdiff_t(at), run, uint8_t(0));
        at += run;
    }
    auto any_drawn = [&](int xa, int za, int xb, int zb) {
        for (int z = za; z < zb; ++z)
            for (int x = xa; x < xb; ++x)
                if (drawn[size_t(z) * size_t(width) + size_t(x)]) return true;
        return false;
    };
    auto lod = std::make_shared<TerrainLod>();
    auto mesh = std::make_shared<MeshData>();
    // Patch borders fall on shared multiples of PatchCells: width 40 at corner 3 gives 0, 13, 29,
    // 40. Every level's step divides PatchCells, so borders are also grid lines of each level.
    std::vector<int> bx = Lines(0, width, corner_x, PatchCells), bz = Lines(0, depth, corner_z, PatchCells);

    struct Span {
        int x0, z0, x1, z1;
    };
    std::vector<Span> spans;
    for (size_t j = 0; j + 1 < bz.size(); ++j)
        for (size_t i = 0; i + 1 < bx.size(); ++i) spans.push_back({bx[i], bz[j], bx[i + 1], bz[j + 1]});
    lod->patches.resize(spans.size());

    // First the errors, so the skirts can reach below the worst crack any neighbour may leave.
    float worst = 0.0f;
    for (size_t p = 0; p < spans.size(); ++p) {
        const Span& s = spans[p];
        // Level 0 passes through every sample, so its error keeps the default 0.
        for (int level = 1; level < Levels; ++level) {
            int step = 1 << level;
            float error = 0.0f;
            ForCells(Lines(s.x0, s.x1, corner_x, step), Lines(s.z0, s.z1, corner_z, step), corner_x, corner_z, step,
                     [&](int xa, int za, int xb, int zb, bool even) {
                         float ha = g.At(xa, za), hb = g.At(xb, za), hc = g.At(xb, zb), hd = g.At(xa, zb);
                         for (int z = za; z <= zb; ++z) {
                             for (int x = xa; x <= xb; ++x) {
                                 // u and v run from 0 to 1 across the coarse cell, and h is the
                                 // height there on whichever of its two triangles holds the
                                 // sample. The split must match the one used when triangles are
                                 // emitted below, or the error would describe another surface.
                                 // Example: four corners at 0 around a middle sample of 2 give h =
                                 // 0 and an error of 2.
                                 float u = float(x - xa) / float(xb - xa), v = float(z - za) / float(zb - za);
                                 float h;
                                 if (even)
                                     h = u >= v ? ha + u * (hb - ha) + v * (hc - hb) : ha + v * (hd - ha) + u * (hc - hd);
                                 else
                                     h = u + v <= 1 ? ha + u * (hb - ha) + v * (hd - ha)
                                                    : hc + (1 - u) * (hd - hc) + (1 - v) * (hb - hc);
                                 error = std::max(error, std::abs(g.At(x, z) - h));
                             }
                         }
                     });
            // A coarser level is never reported finer than the one before it.
            error = std::max(error, lod->patches[p].levels[level - 1].error);
            lod->patches[p].levels[level].error = error;
            worst = std::max(worst, error);
        }
    }
    // One depth serves the whole tile: a worst error of 1.5 hangs skirts 2.0 deep, and a perfectly
    // flat grid still gets 0.5.
    float skirt = worst + 0.5f;

    const glm::vec3 up(0, 1, 0);
    auto point = [&](int x, int z) { return glm::vec3(cell * float(x), g.At(x, z), cell * float(z)); };
    auto shade = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) { return color_at((a.y + b.y + c.y) / 3.0f); };
    auto flat = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, const Color& color) {
        // Skirts are lit as the ground above them, so a glimpse of one reads as ground, not as a dark seam.
        uint32_t base = uint32_t(mesh->positions.size());
        glm::vec4 col(color.r, color.g, color.b, color.a);
        for (const glm::vec3& q : {a, b, c}) {
            mesh->positions.push_back(q);
            mesh->normals.push_back(up);
            mesh->colors.push_back(col);
        }
        mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2});
    };
    for (size_t p = 0; p < spans.size(); ++p) {
        const Span& s = spans[p];
        Patch& patch = lod->patches[p];
        // The height range covers all samples of the patch, drawn or not, so one box holds for
        // every level.
        float lo = INFINITY, hi = -INFINITY;
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x) lo = std::min(lo, g.At(x, z)), hi = std::max(hi, g.At(x, z));
        patch.min = {cell * float(s.x0), lo - skirt, cell * float(s.z0)};
        patch.max = {cell * float(s.x1), hi, cell * float(s.z1)};
        for (int level = 0; level < Levels; ++level) {
            int step = 1 << level;
            Level& out = patch.levels[level];
            // Taken before anything is added; count is the growth by the end of the level, so the
            // range includes the skirts. Nothing else may append indices in between. A level with
            // no drawn cells ends with count 0.
            out.first = uint32_t(mesh->indices.size());
            std::vector<int> xs = Lines(s.x0, s.x1, corner_x, step), zs = Lines(s.z0, s.z1, corner_z, step);
            ForCells(xs, zs, corner_x, corner_z, step, [&](int xa, int za, int xb, int zb, bool even) {
                // One drawn cell brings in the whole coarse cell: at step 4 that can be 1 of 16,
                // so coarse levels may cover more ground than level 0.
                if (!any_drawn(xa, za, xb, zb)) return;
                glm::vec3 a = point(xa, za), b = point(xb, za), c = point(xb, zb), d = point(xa, zb);
                if (even) {
                    mesh->AddTriangle(a, b, c, up, shade(a, b, c));
                    mesh->AddTriangle(a, c, d, up, shade(a, c, d));
                } else {
                    mesh->AddTriangle(a, b, d, up, shade(a, b, d));
                    mesh->AddTriangle(b, c, d, up, shade(b, c, d));
                }
            });
            // Two triangles form a vertical strip below the edge from a to b. Its colour comes
            // from the mean height of the edge's ends, not from the lowered corners, which could
            // fall into another colour band.
            auto hang = [&](glm::vec3 a, glm::vec3 b) {
                glm::vec3 down(0, skirt, 0);
                Color color = color_at((a.y + b.y) * 0.5f);
                flat(a, b, b - down, color);
                flat(a, b - down, a - down, color);
            };
            // Along each edge, under the coarse cells that are drawn.
            size_t nx = xs.size(), nz = zs.size();
            // The first and last rows of cells decide the skirts of the two edges along X; the
            // columns do the same for the edges along Z below.
            for (size_t i = 0; i + 1 < nx; ++i) {
                if (any_drawn(xs[i], zs[0], xs[i + 1], zs[1])) hang(point(xs[i], s.z0), point(xs[i + 1], s.z0));
                if (any_drawn(xs[i], zs[nz - 2], xs[i + 1], zs[nz - 1]))
                    hang(point(xs[i], s.z1), point(xs[i + 1], s.z1));
            }
            for (size_t j = 0; j + 1 < nz; ++j) {
                if (any_drawn(xs[0], zs[j], xs[1], zs[j + 1])) hang(point(s.x0, zs[j]), point(s.x0, zs[j + 1]));
                if (any_drawn(xs[nx - 2], zs[j], xs[nx - 1], zs[j + 1]))
                    hang(point(s.x1, zs[j]), point(s.x1, zs[j + 1]));
            }
            out.count = uint32_t(mesh->indices.size()) - out.first;
        }
    }
    mesh->ComputeBounds();
    lod->mesh = std::move(mesh);
    return lod;
}

// Error over distance approximates an angle in radians, which the scale turns into pixels: 0.5 at
// distance 100 with 1000 pixels per radian is 5 pixels. Errors never fall from one level to the
// next in what Build makes, so the last level that passes is the coarsest; level 0 is the fallback
// when none does.
int TerrainLod::Choose(const Patch& patch, float distance, float pixels_per_radian, float max_pixels) {
    // Keeps the division finite when the viewer is at or inside the patch.
    float d = std::max(distance, 1e-3f);
    int chosen = 0;
    for (int level = 1; level < Levels; ++level)
        if (patch.levels[level].error * pixels_per_radian / d <= max_pixels) chosen = level;
    return chosen;
}

}  // namespace vantrel
