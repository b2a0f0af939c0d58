#pragma once
// Builds object trees from content (scenes and templates) and copies live trees (Instantiate).
#include <memory>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/Fields.h"

namespace vantrel {

class Engine;
class GameObject;
class Scene;
class Transform;

// A template: an object tree in content/templates/NAME.json that scenes and pools instantiate.
class Prefab {
public:
    static std::shared_ptr<const Prefab> LoadAsset(std::string_view name);
    // Parses a template from text; `label` names it in messages.
    static std::shared_ptr<const Prefab> FromText(std::string_view text, std::string label);
    const std::string& AssetName() const { return name_; }
    ~Prefab();

private:
    friend class SceneBuilder;
    friend class TreeBuilder;
    struct Data;
    std::string name_;
    std::unique_ptr<Data> data_;
};

class SceneBuilder {
public:
    // Loads content/scenes/NAME.json into the scene. Returns false (with an error line) when the file is
    // missing or not a scene; bad parts of a good file are logged and skipped.
    static bool LoadScene(Scene& scene, std::string_view name);
    // Replaces the engine's active scene with content/scenes/NAME.json now, as a host does for its first
    // scene; false when it could not be read.
    static bool LoadActiveScene(Engine& engine, std::string_view name);
    static bool LoadSceneText(Scene& scene, std::string_view text, const std::string& label);
    // Parses a scene file off the game thread; the result is applied later by BuildParsed.
    struct Parsed;
    static std::shared_ptr<Parsed> ParseScene(std::string_view name);
    static bool BuildParsed(Scene& scene, const Parsed& parsed);
    // Why a parsed scene cannot be built (missing, not JSON, not a scene); empty when it can.
    static std::string ParseProblem(const Parsed& parsed);

    static GameObject* Instantiate(const Prefab& prefab, Transform* parent, const glm::vec3* position,
                                   const glm::quat* rotation);
    static GameObject& Clone(const GameObject& original, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation);

    // Reads a component's fields from a JSON object text (tests and tools); returns the number of errors.
    static int ApplyFieldsText(Component& component, std::string_view json_object, const std::string& label);
    // The same for a plain object's field list (state behaviours of animator controllers). References cannot
    // be resolved here, so a reference field is an error.
    static int ApplyFieldsText(Fields& fields, std::string_view json_object, const std::string& label);
    // The component's content fields as a JSON object text.
    static std::string FieldsJson(Component& component);
};

// Deep copy of an object tree with its components and their content fields. References inside the copied
// tree point at the copies; references outside it stay. The copy goes under `parent`, or to the scene root.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Asset<Prefab>& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Asset<Prefab>& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

}  // namespace vantrel
