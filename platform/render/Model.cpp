/*
 * Turns the JSON text of a model into one merged mesh. LoadAsset makes a path from the name, looks
 * in its cache and reads the text on a first request. FromText parses it, fills a temporary
 * ModelSource through Visit, appends the parts and then the raw triangles, and computes the bounds
 * last. The finished Model holds only the name and the mesh.
 */
#include "platform/render/Model.h"

#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Json.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Transform.h"

namespace vantrel {

namespace {
struct ModelSource {
    std::vector<ModelPart> parts;
    std::vector<glm::vec3> vertices;
    std::vector<Color> colors;
    std::vector<int> triangles;
    void Visit(Fields& f) {
        f("parts", parts);
        f("vertices", vertices);
        f("colors", colors);
        f("triangles", triangles);
    }
};
}  // namespace

void ModelPart::Visit(Fields& f) {
    f("shape", shape);
    f("segments", segments);
    f("position", position);
    f("rotation", rotation);
    f("scale", scale);
    f("color", color);
}

std::shared_ptr<const Model> Model::FromText(std::string_view text, std::string name) {
    std::string label = "models/" + name + ".json";
    // With exceptions off, text that does not parse comes back as a discarded value, so the test
    // below catches it along with arrays and bare numbers.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error(Str(label, ": not a model (a JSON object of parts and triangles)"));
        return nullptr;
    }
    ModelSource source;
    Fields fields;
    source.Visit(fields);
    SceneBuilder::ApplyFieldsText(fields, text, label);

    auto mesh = std::make_shared<MeshData>();
    for (const ModelPart& part : source.parts) {
        // Applied right to left: scale, then turn, then move. With scale y 2, position y 1 and no
        // turn, a point at y 1 lands at 1 * 2 + 1 = 3.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), part.position) * glm::mat4_cast(Euler(part.rotation)) *
                      glm::scale(glm::mat4(1.0f), part.scale);
        mesh->Append(*PrimitiveMesh::Get(part.shape, part.segments), m, part.color);
    }
    int bad = 0;
    size_t n = source.vertices.size();
    for (size_t i = 0; i + 2 < source.triangles.size(); i += 3) {
        int ia = source.triangles[i], ib = source.triangles[i + 1], ic = source.triangles[i + 2];
        // One bad index drops its whole triangle; the others still load.
        if (ia < 0 || ib < 0 || ic < 0 || size_t(ia) >= n || size_t(ib) >= n || size_t(ic) >= n) {
            ++bad;
            continue;
        }
        auto color_of = [&](int v) {
            // There may be fewer colours than vertices; a vertex past their end is white.
            return size_t(v) < source.colors.size() ? source.colors[size_t(v)] : Color::White();
        };
        const glm::vec3 &a = source.vertices[size_t(ia)], &b = source.vertices[size_t(ib)],
                        &c = source.vertices[size_t(ic)];
        // Raw triangles are taken as written: their own winding says which way they face.
        glm::vec3 facing = glm::cross(b - a, c - a);
        size_t before = mesh->positions.size();
        mesh->AddTriangle(a, b, c, facing, color_of(ia));
        // AddTriangle takes a single colour, so the second and third corners are recoloured here,
        // and only if the call added positions; otherwise these indices would point past the
        // triangle just added.
        if (mesh->positions.size() > before) {
            auto to_vec4 = [](const Color& col) { return glm::vec4(col.r, col.g, col.b, col.a); };
            mesh->colors[before + 1] = to_vec4(color_of(ib));
            mesh->colors[before + 2] = to_vec4(color_of(ic));
        }
    }
    // Seven indices make two triangles with one index left over, which counts as one more bad
    // triangle.
    if (source.triangles.size() % 3) ++bad;
    if (bad > 0) Log::Error(Str(label, ": ", bad, " triangle(s) name missing vertices; left out"));
    mesh->ComputeBounds();

    auto model = std::make_shared<Model>();
    model->name_ = std::move(name);
    model->mesh_ = std::move(mesh);
    return model;
}

std::shared_ptr<const Model> Model::LoadAsset(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const Model>, std::less<>> cache;
    std::string relative = "models/" + std::string(name) + ".json";
    std::string key = Content::PathOf(relative);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const Model> model;
    if (auto text = Content::ReadText(relative)) {
        model = FromText(*text, std::string(name));
    } else {
        Log::Error(Str("Model '", name, "': no file at ", key));
    }
    // A null result is kept too, so a missing or malformed file is not read again.
    cache.emplace(std::move(key), model);
    return model;
}

}  // namespace vantrel
