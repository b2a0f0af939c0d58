#pragma once
// Builds object trees from content JSON: the objects of a scene file, or one instance of a template. One builder
// is one build: it knows the build's ids, and applies every component's fields only once the whole tree stands,
// so a reference may name an object further down the file.
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/FieldCodec.h"
#include "platform/content/Json.h"
#include "platform/content/SceneBuilder.h"

namespace vantrel {

struct Prefab::Data {
    Json root;
    // Its bad message bindings are logged for the first instance only; later ones drop them quietly.
    bool messages_reported = false;
};

class TreeBuilder {
public:
    explicit TreeBuilder(std::string label);
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    // Builds the scene's objects from a scene file's root and wakes them; false when it is not a scene.
    static bool BuildScene(Scene& scene, const Json& root, const std::string& label);
    // One instance of a template, placed (a world pose) and attached under `parent` or to the active scene.
    static GameObject* Instantiate(const Prefab& prefab, Transform* parent, const glm::vec3* position,
                                   const glm::quat* rotation);

    // Attaches a tree built or copied outside any scene; it wakes if it is active. `position` and `rotation`
    // are world values, set before attaching so that Awake already sees them.
    static void PlaceAndAttach(std::unique_ptr<GameObject> object, Transform* parent, const glm::vec3* position,
                               const glm::quat* rotation);
    // Hangs a detached child under a detached parent (no waking).
    static void AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child);
    static void Link(GameObject& child, GameObject& parent);

private:
    std::unique_ptr<GameObject> Build(const Json& node, GameObject* parent);
    void AddComponents(const Json& node, GameObject& object, bool match_existing);
    void ApplyObjectProperties(const Json& node, GameObject& object);
    void ApplyTransform(const Json& node, GameObject& object);
    void AddId(const Json& node, GameObject& object);
    // Applies the fields of every component built, the template instances inside first.
    void Finish();
    std::string Where(const GameObject* object, std::string_view field = {}) const;
    std::string NodeWhere(const Json& node, const GameObject* parent) const;

    ContentIds ids_;
    FieldCodec codec_;
    struct PendingFields {
        const Json* fields;
        Component* component;
    };
    std::vector<PendingFields> pending_;
    std::vector<std::unique_ptr<TreeBuilder>> nested_;  // template instances built inside this one
    // How deep the object being built sits, and the templates being expanded around it (to refuse a template
    // that contains itself).
    int depth_ = 0;
    std::vector<std::string> templates_;
};

}  // namespace vantrel
