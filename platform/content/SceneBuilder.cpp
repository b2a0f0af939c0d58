/*
 * Turns JSON content into scenes, templates and field values, and leaves the work on the trees
 * themselves to TreeBuilder and TreeCopier. A scene loads either in one go, from file to text to
 * Json to BuildScene, or in two steps, where ParseScene reads and checks and BuildParsed later
 * builds from what was kept. Templates loaded by name are parsed once and shared through a cache.
 * Text that does not parse is reported by false, null, a stored problem or an error count, not by
 * an exception.
 */
#include "platform/content/SceneBuilder.h"

#include <unordered_map>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/FieldCodec.h"
#include "platform/content/TreeBuilder.h"
#include "platform/content/TreeCopier.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

// Carries a scene from ParseScene to BuildParsed. When ok is false, root may be null, discarded or
// of the wrong shape, so check ok before using it.
struct SceneBuilder::Parsed {
    std::string label;
    Json root;
    bool ok = false;
    std::string problem;
};

// Defined here because SceneBuilder.h only declares Data, and unique_ptr needs the full type to
// delete it; TreeBuilder.h supplies that.
Prefab::~Prefab() = default;

namespace {

// Parses with exceptions switched off, so bad text comes back as a discarded value instead of a
// throw. `out` is overwritten even when this returns false.
bool ParseJson(std::string_view text, const std::string& label, Json& out) {
    out = Json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        Log::Error(Str(label, ": not valid JSON"));
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const Prefab> Prefab::LoadAsset(std::string_view name) {
    // Keyed by the file's full path: a test (or a tool) that points the content folder elsewhere must not
    // get the template of the same name from the folder before.
    static std::unordered_map<std::string, std::shared_ptr<const Prefab>> cache;
    std::string relative = "templates/" + std::string(name) + ".json";
    std::string key = Content::PathOf(relative);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto text = Content::ReadText(relative);
    if (!text) return nullptr;
    auto prefab = Prefab::FromText(*text, std::string(name));
    // Only a good parse is kept, so a missing or broken file is read again on the next call.
    // Entries are not removed, which also keeps alive the Json that a TreeBuilder points into
    // until its Finish.
    if (prefab) cache.emplace(key, prefab);
    return prefab;
}

std::shared_ptr<const Prefab> Prefab::FromText(std::string_view text, std::string label) {
    auto prefab = std::make_shared<Prefab>();
    prefab->name_ = std::move(label);
    prefab->data_ = std::make_unique<Data>();
    if (!ParseJson(text, "templates/" + prefab->name_ + ".json", prefab->data_->root)) return nullptr;
    if (!prefab->data_->root.is_object()) {
        Log::Error(Str("templates/", prefab->name_, ".json: a template is one object"));
        return nullptr;
    }
    return prefab;
}

GameObject* SceneBuilder::Instantiate(const Prefab& prefab, Transform* parent, const glm::vec3* position,
                                      const glm::quat* rotation) {
    return TreeBuilder::Instantiate(prefab, parent, position, rotation);
}

GameObject& SceneBuilder::Clone(const GameObject& original, Transform* parent, const glm::vec3* position,
                                const glm::quat* rotation) {
    return TreeCopier::Clone(original, parent, position, rotation);
}

bool SceneBuilder::LoadSceneText(Scene& scene, std::string_view text, const std::string& label) {
    Json root;
    if (!ParseJson(text, label, root)) return false;
    return TreeBuilder::BuildScene(scene, root, label);
}

bool SceneBuilder::LoadActiveScene(Engine& engine, std::string_view name) {
    // The reset comes first, so the new scene is already the active one when its objects wake and
    // instantiate others. The two engine calls after the load run even when it fails.
    Scene& scene = engine.ResetActiveScene(std::string(name));
    bool ok = LoadScene(scene, name);
    engine.FlushDestroyed();
    engine.SceneBuilt(scene);
    return ok;
}

bool SceneBuilder::LoadScene(Scene& scene, std::string_view name) {
    std::string label = "scenes/" + std::string(name) + ".json";
    auto text = Content::ReadText(label);
    if (!text) {
        Log::Error(Str("Scene '", name, "' not found (", Content::PathOf(label), ")"));
        return false;
    }
    return LoadSceneText(scene, *text, label);
}

// Logs nothing itself: the message waits in `problem` until BuildParsed logs it or ParseProblem
// hands it out. The result is never null, even for a missing file.
std::shared_ptr<SceneBuilder::Parsed> SceneBuilder::ParseScene(std::string_view name) {
    auto parsed = std::make_shared<Parsed>();
    parsed->label = "scenes/" + std::string(name) + ".json";
    auto text = Content::ReadText(parsed->label);
    if (!text) {
        parsed->problem = parsed->label + " not found";
        return parsed;
    }
    parsed->root = Json::parse(*text, nullptr, false);
    if (parsed->root.is_discarded())
        parsed->problem = parsed->label + ": not valid JSON";
    else if (!parsed->root.is_object() || !parsed->root.contains("objects") ||
             !parsed->root["objects"].is_array())
        parsed->problem = parsed->label + ": a scene is an object with an \"objects\" list";
    parsed->ok = parsed->problem.empty();
    return parsed;
}

std::string SceneBuilder::ParseProblem(const Parsed& parsed) { return parsed.problem; }

bool SceneBuilder::BuildParsed(Scene& scene, const Parsed& parsed) {
    if (!parsed.ok) {
        Log::Error(parsed.problem);
        return false;
    }
    return TreeBuilder::BuildScene(scene, parsed.root, parsed.label);
}

int SceneBuilder::ApplyFieldsText(Component& component, std::string_view text, const std::string& label) {
    Json fields;
    // Unreadable text counts as one error and leaves the component as it was; otherwise the
    // codec's own count is returned.
    if (!ParseJson(text, label, fields)) return 1;
    FieldCodec codec(label);
    codec.ApplyComponent(fields, component);
    return codec.errors();
}

int SceneBuilder::ApplyFieldsText(Fields& fields, std::string_view text, const std::string& label) {
    Json object;
    if (!ParseJson(text, label, object)) return 1;
    if (!object.is_object()) {
        Log::Error(Str(label, ": expected an object of fields"));
        return 1;
    }
    FieldCodec codec(label);
    codec.ApplyFields(object, fields);
    return codec.errors();
}

std::string SceneBuilder::FieldsJson(Component& component) { return FieldCodec::WriteFields(component).dump(); }

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return SceneBuilder::Clone(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return SceneBuilder::Clone(original, parent, &position, &rotation);
}

// Returns a pointer, unlike the overloads that copy a live object, because a template can be
// absent or fail to build. The two null arguments keep the position and rotation written in the
// template.
GameObject* Instantiate(const Asset<Prefab>& prefab, Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: no template given");
        return nullptr;
    }
    return SceneBuilder::Instantiate(*prefab, parent, nullptr, nullptr);
}

GameObject* Instantiate(const Asset<Prefab>& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    if (!prefab) {
        Log::Error("Instantiate: no template given");
        return nullptr;
    }
    return SceneBuilder::Instantiate(*prefab, parent, &position, &rotation);
}

}  // namespace vantrel
