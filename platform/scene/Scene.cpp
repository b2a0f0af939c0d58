/*
 * Counts a scene's objects by adding each list's size to the counts of its children, inactive
 * objects included.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/GameObject.h"

namespace vantrel {

Scene::~Scene() = default;

namespace {
size_t Count(const std::vector<std::unique_ptr<GameObject>>& list) {
    size_t n = list.size();
    for (auto& o : list) n += Count(o->children());
    return n;
}
}  // namespace

size_t Scene::ObjectCount() const { return Count(roots_); }

}  // namespace vantrel
