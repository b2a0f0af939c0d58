/*
 * Builds the primitive shapes out of flat triangles and quads and shares the results. Get brings
 * the segment count into range, looks in its cache and calls Build on a miss; Build hands the
 * shape to a helper that appends faces to a MeshData, then computes the bounds. Each face is
 * passed with a direction that points out of the solid, so the helpers need not agree on the order
 * of corners.
 */
#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace vantrel {

namespace {
const Color White = Color::White();

glm::vec3 Ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

void BuildCube(MeshData& m) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            // For axis 0 and side 1 the centre is (0.5, 0, 0), with u along y and v along z. Both
            // sides list their corners in the same order, so the winding cannot tell outward from
            // inward; n does.
            n[axis] = side;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            glm::vec3 c = n * h;
            m.AddQuad(c - u - v, c + u - v, c + u + v, c - u + v, n, White);
        }
    }
}

// Rings of latitude between two poles; `cap` offsets the upper and lower halves apart (a capsule's body).
void BuildRoundBody(MeshData& m, int segments, float radius, float cap) {
    // 12 segments give 6 rings, 30 degrees of latitude each. 6 segments give 3, which a capsule
    // raises to 4.
    int rings = std::max(3, segments / 2);
    if (cap > 0 && rings % 2) ++rings;  // an even count puts a ring on the equator, where the body splits
    const float pi = std::numbers::pi_v<float>;
    // `lift` moves the band's points: the lower hemisphere down by the cap, the upper one up.
    auto point = [&](int ring, int seg, float lift) {
        float lat = pi * float(ring) / float(rings) - pi / 2;  // -90 at the bottom
        float lon = 2 * pi * float(seg) / float(segments);
        return Ring(lon, std::cos(lat) * radius, std::sin(lat) * radius + lift);
    };
    for (int ring = 0; ring < rings; ++ring) {
        // With 6 rings, bands 0 to 2 go down and 3 to 5 go up. The ring on the equator is thus
        // made at both heights, which leaves the gap the body fills.
        float lift = 2 * ring < rings ? -cap : cap;
        for (int seg = 0; seg < segments; ++seg) {
            glm::vec3 a = point(ring, seg, lift), b = point(ring, seg + 1, lift);
            glm::vec3 c = point(ring + 1, seg + 1, lift), d = point(ring + 1, seg, lift);
            glm::vec3 centre = (a + b + c + d) * 0.25f;
            // The nearest point on the line between the two hemisphere centres, so `out` is
            // measured from the right centre; for a sphere it is the origin.
            glm::vec3 axis_point(0.0f, std::clamp(centre.y, -cap, cap), 0.0f);
            glm::vec3 out = centre - axis_point;
            // At the bottom pole a and b fall on the same point, and at the top pole c and d do,
            // so those bands are triangles rather than quads with a side of no length.
            if (ring == 0) {
                m.AddTriangle(a, c, d, out, White);
            } else if (ring == rings - 1) {
                m.AddTriangle(a, b, c, out, White);
            } else {
                m.AddQuad(a, b, c, d, out, White);
            }
        }
    }
    if (cap > 0) {
        // The body between the hemispheres.
        for (int seg = 0; seg < segments; ++seg) {
            float a0 = 2 * pi * float(seg) / float(segments), a1 = 2 * pi * float(seg + 1) / float(segments);
            glm::vec3 p0 = Ring(a0, radius, -cap), p1 = Ring(a1, radius, -cap);
            glm::vec3 q0 = Ring(a0, radius, cap), q1 = Ring(a1, radius, cap);
            m.AddQuad(p0, p1, q1, q0, (p0 + p1) * 0.5f, White);
        }
    }
}

void BuildCylinder(MeshData& m, int segments, float radius, float half_height, float top_radius) {
    const float pi = std::numbers::pi_v<float>;
    glm::vec3 top(0, half_height, 0), bottom(0, -half_height, 0);
    for (int seg = 0; seg < segments; ++seg) {
        float a0 = 2 * pi * float(seg) / float(segments), a1 = 2 * pi * float(seg + 1) / float(segments);
        glm::vec3 p0 = Ring(a0, radius, -half_height), p1 = Ring(a1, radius, -half_height);
        // The direction at the middle of the segment, level and of length 1.
        glm::vec3 out = Ring((a0 + a1) * 0.5f, 1.0f, 0.0f);
        if (top_radius > 0) {
            glm::vec3 q0 = Ring(a0, top_radius, half_height), q1 = Ring(a1, top_radius, half_height);
            m.AddQuad(p0, p1, q1, q0, out, White);
            m.AddTriangle(top, q0, q1, glm::vec3(0, 1, 0), White);
        } else {
            // A cone's side leans in; its outward direction tilts up with the slope.
            glm::vec3 slope_out = out * (2 * half_height) + glm::vec3(0, radius, 0);
            // For the cone built here slope_out is 1 outward and 0.5 up, while the side runs 0.5
            // inward and 1 up: -0.5 + 0.5 = 0, so the two are at right angles.
            m.AddTriangle(p0, p1, top, slope_out, White);
        }
        // The bottom disc is made for cylinder and cone alike; the top one only when there is a
        // top radius.
        m.AddTriangle(bottom, p1, p0, glm::vec3(0, -1, 0), White);
    }
}

void BuildPlane(MeshData& m, int segments) {
    const float size = 10.0f;
    // 4 segments give cells of 2.5 with corners from -5 to 5. The count is squared: 64 per side
    // means 4096 quads.
    float step = size / float(segments);
    for (int z = 0; z < segments; ++z) {
        for (int x = 0; x < segments; ++x) {
            float x0 = -size / 2 + step * float(x), z0 = -size / 2 + step * float(z);
            m.AddQuad({x0, 0, z0}, {x0 + step, 0, z0}, {x0 + step, 0, z0 + step}, {x0, 0, z0 + step},
                      glm::vec3(0, 1, 0), White);
        }
    }
}
}  // namespace

// Zero and negative counts take the default, while small positive ones rise to the least that
// still encloses a volume: a sphere asked for 1 gets 4, a cylinder asked for 2 gets 3.
int PrimitiveMesh::ClampSegments(PrimitiveShape shape, int segments) {
    switch (shape) {
        case PrimitiveShape::Cube:
        case PrimitiveShape::Quad:
            return 1;
        case PrimitiveShape::Plane:
            return segments <= 0 ? 1 : std::min(segments, 64);
        case PrimitiveShape::Sphere:
        case PrimitiveShape::Capsule:
            return segments <= 0 ? 12 : std::clamp(segments, 4, 64);
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Cone:
            return segments <= 0 ? 12 : std::clamp(segments, 3, 64);
    }
    return 1;
}

MeshData PrimitiveMesh::Build(PrimitiveShape shape, int segments) {
    // Repeated here because Build can be called without Get, and a count of 0 would divide by zero
    // in the helpers.
    segments = ClampSegments(shape, segments);
    MeshData m;
    switch (shape) {
        case PrimitiveShape::Cube:
            BuildCube(m);
            break;
        case PrimitiveShape::Sphere:
            BuildRoundBody(m, segments, 0.5f, 0.0f);
            break;
        case PrimitiveShape::Capsule:
            // Radius 0.5 plus an offset of 0.5 reaches 1 above and below the origin, for a height
            // of 2.
            BuildRoundBody(m, segments, 0.5f, 0.5f);
            break;
        case PrimitiveShape::Cylinder:
            BuildCylinder(m, segments, 0.5f, 1.0f, 0.5f);
            break;
        case PrimitiveShape::Cone:
            // A top radius of 0 selects the pointed branch, and half the height is passed, so the
            // cone is 1 high.
            BuildCylinder(m, segments, 0.5f, 0.5f, 0.0f);
            break;
        case PrimitiveShape::Plane:
            BuildPlane(m, segments);
            break;
        case PrimitiveShape::Quad:
            m.AddQuad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                      glm::vec3(0, 0, -1), White);
            break;
    }
    m.ComputeBounds();
    return m;
}

std::shared_ptr<const MeshData> PrimitiveMesh::Get(PrimitiveShape shape, int segments) {
    segments = ClampSegments(shape, segments);
    static std::map<std::pair<int, int>, std::shared_ptr<const MeshData>> cache;
    // The key uses the clamped count, so a sphere asked for 0 or 12 shares one entry and a cube
    // has a single entry whatever is asked. It also bounds how many meshes the cache can hold for
    // each shape.
    auto key = std::make_pair(int(shape), segments);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_shared<MeshData>(Build(shape, segments))).first;
    return it->second;
}

}  // namespace vantrel
