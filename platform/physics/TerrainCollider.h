#pragma once
// Ground from a height field: `width` × `depth` cells of `cell_size` metres, its corner at the object's
// position and extending along +X and +Z, heights in metres above the object.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightField.h"

namespace vantrel {

// The samples come from a shared HeightField asset when `height_field` is set, else from the collider's own
// fields. Scale does not apply.
class TerrainCollider : public Collider {
public:
    int width() const { return height_field_ ? height_field_->width : width_; }
    int depth() const { return height_field_ ? height_field_->depth : depth_; }
    float cellSize() const { return height_field_ ? height_field_->cell_size : cell_size_; }
    // Replaces the grid with its own samples; false, with an error line, when they do not fit the sizes.
    bool SetHeights(int width, int depth, float cell_size, std::vector<float> heights);
    void SetHeightField(std::shared_ptr<const HeightField> field);

    void Visit(Fields& f) override;

    // The contact search against every terrain passes on only the triangles within reach of the shape it
    // tests (see TerrainCollider.cpp). Off: every triangle in the shape's box is tested, as Bullet alone
    // does (for comparisons). Process-wide.
    static void SetContactFilter(bool on);
    static bool contactFilter();
    // Triangles the filter has kept from the contact search since the process began.
    static uint64_t TrianglesFiltered();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale, glm::vec3& offset) const override;
    bool StandsAlone() const override { return true; }

private:
    int width_ = 0;
    int depth_ = 0;
    float cell_size_ = 1;
    std::vector<float> heights_;
    Asset<HeightField> height_field_;
};

}  // namespace vantrel
