/*
 * Loads terrain height grids from JSON and checks them before anyone can use them. LoadAsset looks
 * in a cache by name, then reads the text and hands it to Parse, which checks the types and leaves
 * ranges and counts to Problem. A failure is logged and gives a null pointer, never a half-filled
 * field.
 */
#include "platform/physics/HeightField.h"

#include <cmath>
#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Json.h"

namespace vantrel {

// Returns the first problem found, or an empty string for a usable grid. Heights sit on cell
// corners, so there is one more than cells each way: 2 by 3 cells need 3 * 4 = 12. The range check
// comes first and keeps that product small.
std::string HeightField::Problem(int width, int depth, float cell_size, const std::vector<float>& heights) {
    if (width < 1 || depth < 1 || width > MaxCells || depth > MaxCells)
        return Str("width and depth must be 1..", MaxCells, " cells, not ", width, " by ", depth);
    if (!std::isfinite(cell_size) || cell_size <= 0)
        return Str("cell size must be positive, not ", cell_size);
    const size_t samples = size_t(width + 1) * size_t(depth + 1);
    if (heights.size() != samples)
        return Str("a ", width, " by ", depth, " grid needs ", samples, " heights, not ", heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i])) return Str("height ", i, " is not a finite number");
    return {};
}

std::shared_ptr<const HeightField> HeightField::Parse(std::string_view text, std::string_view label,
                                                      std::string name) {
    // Parses with exceptions off: malformed text comes back as a discarded value, tested below.
    Json doc = Json::parse(text, nullptr, false);
    auto fail = [&](std::string_view why) {
        Log::Error(Str(label, ": unusable height field: ", why));
        return std::shared_ptr<const HeightField>();
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    const auto width = doc.find("width"), depth = doc.find("depth"), cell = doc.find("cell_size"),
               heights = doc.find("heights");
    if (width == doc.end() || !width->is_number_integer() || depth == doc.end() ||
        !depth->is_number_integer())
        return fail("\"width\" and \"depth\" must be whole numbers");
    if (cell != doc.end() && !cell->is_number()) return fail("\"cell_size\" must be a number");
    if (heights == doc.end() || !heights->is_array()) return fail("\"heights\" must be a list of numbers");
    auto field = std::make_shared<HeightField>();
    field->name = std::move(name);
    const auto w = width->get<int64_t>(), d = depth->get<int64_t>();
    // Checked while still 64 bits wide, although Problem tests the range too: 4294967297 cut down
    // to int would become 1 and pass.
    if (w < 1 || d < 1 || w > MaxCells || d > MaxCells)
        return fail(Str("width and depth must be 1..", MaxCells, " cells"));
    field->width = int(w);
    field->depth = int(d);
    field->cell_size = cell != doc.end() ? cell->get<float>() : 1.0f;
    field->heights.reserve(heights->size());
    for (const Json& h : *heights) {
        if (!h.is_number()) return fail("\"heights\" must be a list of numbers");
        field->heights.push_back(h.get<float>());
    }
    if (std::string problem = Problem(field->width, field->depth, field->cell_size, field->heights);
        !problem.empty())
        return fail(problem);
    return field;
}

std::shared_ptr<const HeightField> HeightField::LoadAsset(std::string_view name) {
    // An empty name means no height field and is not logged as an error.
    if (name.empty()) return nullptr;
    // By name; a field stays cached only while a terrain holds it.
    static std::unordered_map<std::string, std::weak_ptr<const HeightField>> cache;
    std::string key(name);
    // An expired entry falls through to a fresh load, which then replaces it.
    if (auto it = cache.find(key); it != cache.end())
        if (auto field = it->second.lock()) return field;
    const std::string path = Str("terrain/", name, ".json");
    auto text = Content::ReadText(path);
    if (!text) {
        Log::Error(Str("Height field '", name, "': cannot read ", path));
        return nullptr;
    }
    auto field = Parse(*text, path, key);
    // Failures are not cached, so the next request for that name reads the file again.
    if (field) cache[key] = field;
    return field;
}

}  // namespace vantrel
