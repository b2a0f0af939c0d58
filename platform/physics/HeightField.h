#pragma once
// A grid of terrain heights shared as content: (width + 1) × (depth + 1) samples, each row running along +X
// and the rows following each other along +Z, `cell_size` metres apart.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Loaded by name from content/terrain/NAME.json: {"width": W, "depth": D, "cell_size": S, "heights": [...]}.
struct HeightField {
    static constexpr int MaxCells = 4096;

    std::string name;
    int width = 0;
    int depth = 0;
    float cell_size = 1;
    std::vector<float> heights;

    float At(int x, int z) const { return heights[size_t(z) * size_t(width + 1) + size_t(x)]; }
    std::string AssetName() const { return name; }

    static std::shared_ptr<const HeightField> LoadAsset(std::string_view name);
    // Null, with an error line naming `label`, when the text is not a usable grid.
    static std::shared_ptr<const HeightField> Parse(std::string_view text, std::string_view label,
                                                    std::string name = {});
    // Empty when the sizes and the samples fit together; otherwise what is wrong.
    static std::string Problem(int width, int depth, float cell_size, const std::vector<float>& heights);
};

}  // namespace vantrel
