#pragma once
// The built-in low-poly shapes, white, faceted, in the sizes content expects: a unit cube; a sphere of
// diameter 1; a capsule and a cylinder of diameter 1 and height 2; a cone of diameter 1 and height 1 with its
// tip up; a 10 x 10 plane facing +Y; a 1 x 1 quad facing -Z (toward a camera that looks along +Z). All
// centred on the origin. Built once per shape and segment count, then shared.
#include <memory>

#include "platform/render/MeshData.h"

namespace vantrel {

enum class PrimitiveShape { Cube, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

class PrimitiveMesh {
public:
    // Segments around (round shapes) or per side (plane); 0 takes the shape's default. Clamped to a sane
    // range.
    static std::shared_ptr<const MeshData> Get(PrimitiveShape shape, int segments = 0);
    static int ClampSegments(PrimitiveShape shape, int segments);
    static MeshData Build(PrimitiveShape shape, int segments);
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::PrimitiveShape, "Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad");
