#include "platform/physics/TerrainCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(TerrainCollider);

namespace {

// Bullet reads the samples in place for as long as the shape lives, so the shape holds on to them.
class HeldHeightfield : public btHeightfieldTerrainShape {
public:
    HeldHeightfield(std::shared_ptr<const std::vector<float>> samples, int width, int depth, float low,
                    float high)
        : btHeightfieldTerrainShape(width + 1, depth + 1, samples->data(), low, high, 1, false),
          samples_(std::move(samples)) {}

private:
    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace

bool TerrainCollider::SetHeights(int width, int depth, float cell_size, std::vector<float> heights) {
    if (std::string problem = HeightField::Problem(width, depth, cell_size, heights); !problem.empty()) {
        Log::Error(Str("TerrainCollider on ", gameObject().Path(), ": ", problem));
        return false;
    }
    width_ = width;
    depth_ = depth;
    cell_size_ = cell_size;
    heights_ = std::move(heights);
    height_field_ = Asset<HeightField>();
    ShapeChanged();
    return true;
}

void TerrainCollider::SetHeightField(std::shared_ptr<const HeightField> field) {
    height_field_ = Asset<HeightField>(std::move(field));
    ShapeChanged();
}

void TerrainCollider::Visit(Fields& f) {
    Collider::Visit(f);
    f("width", width_);
    f("depth", depth_);
    f("cell_size", cell_size_);
    f("heights", heights_);
    f("height_field", height_field_);
}

std::unique_ptr<btCollisionShape> TerrainCollider::MakeShape(const glm::vec3&, glm::vec3& offset) const {
    std::shared_ptr<const std::vector<float>> samples;
    if (height_field_) {
        samples = std::shared_ptr<const std::vector<float>>(height_field_.shared(), &height_field_->heights);
    } else {
        // A terrain nobody has filled yet is simply empty.
        if (width_ == 0 && depth_ == 0 && heights_.empty()) return nullptr;
        if (std::string problem = HeightField::Problem(width_, depth_, cell_size_, heights_);
            !problem.empty()) {
            Log::Error(
                Str("TerrainCollider on ", gameObject().Path(), ": ", problem, "; it collides with nothing"));
            return nullptr;
        }
        samples = std::make_shared<const std::vector<float>>(heights_);
    }
    const int w = width(), d = depth();
    const float cell = cellSize();
    const auto [low, high] = std::minmax_element(samples->begin(), samples->end());
    auto shape = std::make_unique<HeldHeightfield>(samples, w, d, *low, *high);
    shape->setLocalScaling(btVector3(cell, 1, cell));
    // Bullet centres a height field on its middle: shift it so that the corner sits at the object and the
    // samples are heights above it.
    offset = glm::vec3(float(w) * cell * 0.5f, (*low + *high) * 0.5f, float(d) * cell * 0.5f);
    return shape;
}

}  // namespace vantrel
