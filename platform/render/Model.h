#pragma once
// A low-poly model from content (models/NAME.json): parts that are primitives placed, turned, scaled and
// coloured, plus optional raw triangles with a colour per vertex; merged into one mesh, shared by name.
//   {"parts": [{"shape": "Cylinder", "segments": 6, "position": [0, 1, 0], "scale": [0.3, 1, 0.3],
//               "color": "#6b4a2b"}],
//    "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "colors": ["#ff0000", "#00ff00", "#0000ff"],
//    "triangles": [0, 1, 2]}
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/render/MeshData.h"
#include "platform/render/PrimitiveMesh.h"

namespace vantrel {

struct ModelPart {
    PrimitiveShape shape = PrimitiveShape::Cube;
    int segments = 0;
    glm::vec3 position{0.0f};
    // Euler degrees.
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    Color color = Color::White();
    void Visit(Fields& f);
};

class Model {
public:
    // Cached by name; a missing or malformed file gives null, logged once.
    static std::shared_ptr<const Model> LoadAsset(std::string_view name);
    // Null, with an error line, when the text is not a model object; bad parts and triangles are logged and
    // left out.
    static std::shared_ptr<const Model> FromText(std::string_view text, std::string name);
    const std::string& AssetName() const { return name_; }

    const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }

private:
    std::string name_;
    std::shared_ptr<const MeshData> mesh_;
};

}  // namespace vantrel
