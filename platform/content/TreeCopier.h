#pragma once
// Copies a live object tree with its components and their content fields (Instantiate of an object). References
// into the copied tree are pointed at the copies; references outside it stay as they are.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/Fields.h"

namespace vantrel {

class TreeCopier {
public:
    // The copy, placed (a world pose) and attached under `parent` or to the active scene.
    static GameObject& Clone(const GameObject& original, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation);

private:
    // The objects and components first, so that every reference can find its copy; then the fields.
    std::unique_ptr<GameObject> CopyTree(const GameObject& original, GameObject* parent);
    void CopyFields();
    void CopyValue(const void* src, void* dst, const FieldType& type) const;
    void CopyFieldList(const Fields& src, const Fields& dst) const;

    std::unordered_map<Object*, Object*> remap_;
    std::vector<std::pair<Component*, Component*>> pairs_;
};

}  // namespace vantrel
