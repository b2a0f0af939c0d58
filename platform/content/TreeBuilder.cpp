/*
 * Builds GameObject trees from Json in two passes. Build walks the nodes, making objects and
 * components, noting ids and queueing component entries in pending_; Finish then applies the
 * queued fields, when the ids of the whole build are known. A node that names a template is built
 * by a nested TreeBuilder with ids of its own, and the node's values go on top. BuildScene and
 * PlaceAndAttach hook finished trees into a scene and let them wake. The source Json must outlive
 * Finish, since pending_ holds pointers into it.
 */
#include "platform/content/TreeBuilder.h"

#include <algorithm>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ContentMessages.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

namespace {

// Deeper than any scene we make; past it content is broken (or hostile), and deep recursion would crash.
constexpr int MaxDepth = 100;

// Must list every key that Build and its helpers read from a node; a new key left out here would
// work but still draw the unknown-key warning.
bool IsObjectKey(std::string_view key) {
    static constexpr std::string_view keys[] = {"id",       "name",  "tag",        "layer",    "active",  "position",
                                                "rotation", "scale", "components", "children", "template"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace

// codec_ is given the address of ids_ while the table is still empty, and Build fills it later.
// The builder must therefore stay where it is, which is why nested builders are held by pointer.
TreeBuilder::TreeBuilder(std::string label) : codec_(std::move(label), &ids_) {}

std::string TreeBuilder::Where(const GameObject* object, std::string_view field) const {
    std::string w = codec_.label();
    if (object) w += ": " + object->Path();
    if (!field.empty()) w += " ." + std::string(field);
    return w;
}

// Where an object that is not built (yet) would sit, for the message saying why.
std::string TreeBuilder::NodeWhere(const Json& node, const GameObject* parent) const {
    std::string name = node.is_object() ? "(unnamed)" : "(entry)";
    if (node.is_object())
        if (auto it = node.find("name"); it != node.end() && it->is_string()) name = it->get<std::string>();
    return codec_.label() + ": " + (parent ? parent->Path() + "/" : std::string()) + name;
}

// A key that is absent or malformed leaves the local value the object already has, which on a
// template instance is the template's own.
void TreeBuilder::ApplyTransform(const Json& node, GameObject& object) {
    Transform& t = object.transform();
    float f[4];
    if (auto it = node.find("position"); it != node.end()) {
        if (FieldCodec::ReadFloats(*it, f, 3))
            t.SetLocalPosition({f[0], f[1], f[2]});
        else
            codec_.Error(Str(Where(&object, "position"), ": expected [x, y, z]"));
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        glm::quat q;
        std::string e = codec_.Read(*it, &q, FieldTypeFor<glm::quat>());
        if (e.empty())
            t.SetLocalRotation(q);
        else
            codec_.Error(Str(Where(&object, "rotation"), ": ", e));
    }
    if (auto it = node.find("scale"); it != node.end()) {
        // A single number scales evenly: 2 becomes (2, 2, 2).
        if (it->is_number())
            t.SetLocalScale(glm::vec3(it->get<float>()));
        else if (FieldCodec::ReadFloats(*it, f, 3))
            t.SetLocalScale({f[0], f[1], f[2]});
        else
            codec_.Error(Str(Where(&object, "scale"), ": expected [x, y, z]"));
    }
}

void TreeBuilder::ApplyObjectProperties(const Json& node, GameObject& object) {
    for (const char* key : {"name", "tag"}) {
        auto it = node.find(key);
        if (it == node.end()) continue;
        if (!it->is_string()) {
            codec_.Error(Str(Where(&object, key), ": expected a string"));
        } else if (key[0] == 'n') {
            object.SetName(it->get<std::string>());
        } else {
            object.SetTag(it->get<std::string>());
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = -1;
        if (FieldCodec::ReadInt(*it, layer) && layer >= 0 && layer <= 31)
            object.SetLayer(layer);
        else
            codec_.Error(Str(Where(&object, "layer"), ": expected a layer 0..31"));
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            object.SetActive(it->get<bool>());
        else
            codec_.Error(Str(Where(&object, "active"), ": expected true or false"));
    }
    ApplyTransform(node, object);
}

// Returns null for a node that is skipped. Each null return comes before a component is queued, so
// pending_ never points into a tree that was thrown away; keep new failure checks ahead of Link
// and AddComponents.
std::unique_ptr<GameObject> TreeBuilder::Build(const Json& node, GameObject* parent) {
    if (!node.is_object()) {
        codec_.Error(Str(NodeWhere(node, parent), ": an object entry must be a JSON object; skipped"));
        return nullptr;
    }
    // Top nodes have depth 0, so an object at depth 100 is still built, and one at 101 is refused
    // with everything below it.
    if (depth_ > MaxDepth) {
        codec_.Error(Str(NodeWhere(node, parent), ": objects nest deeper than ", MaxDepth,
                         " levels; the rest is skipped"));
        return nullptr;
    }
    std::unique_ptr<GameObject> object;
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string()) {
            codec_.Error(Str(NodeWhere(node, parent), " .template: expected a template name; object skipped"));
            return nullptr;
        }
        const std::string& name = it->get_ref<const std::string&>();
        // templates_ holds only the expansions around this node. In a scene, "door" inside "wall"
        // gives [wall, door]; a node in there that names "wall" is refused, while two doors side
        // by side are fine.
        if (std::find(templates_.begin(), templates_.end(), name) != templates_.end()) {
            codec_.Error(Str(NodeWhere(node, parent), ": template '", name, "' contains itself; object skipped"));
            return nullptr;
        }
        auto prefab = Prefab::LoadAsset(name);
        if (!prefab) {
            codec_.Error(Str(NodeWhere(node, parent), ": missing template '", name, "'; object skipped"));
            return nullptr;
        }
        // The instance is a build of its own: its ids are its own, and the node's overrides apply over it.
        auto& nested = *nested_.emplace_back(std::make_unique<TreeBuilder>("templates/" + prefab->AssetName() + ".json"));
        // The depth carries on instead of restarting, so nesting through templates counts towards
        // the same limit.
        nested.depth_ = depth_;
        nested.templates_ = templates_;
        nested.templates_.push_back(name);
        object = nested.Build(prefab->data_->root, parent);
        if (!object) return nullptr;
        if (parent) Link(*object, *parent);
        ApplyObjectProperties(node, *object);
        AddComponents(node, *object, true);
    } else {
        object = GameObject::CreateDetached("GameObject");
        // Linked before its properties are read, so that an error message can show the full path.
        // Link sets only the child's side; the parent owns the child once AdoptChild runs.
        if (parent) Link(*object, *parent);
        ApplyObjectProperties(node, *object);
        AddComponents(node, *object, false);
    }
    for (auto& [key, value] : node.items())
        if (!IsObjectKey(key)) Log::Warning(Str(Where(object.get()), ": unknown object key '", key, "'; skipped"));
    // The id goes into this builder's table even when a nested builder made the object, so two
    // instances of one template can repeat the ids inside it without a clash.
    AddId(node, *object);
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            codec_.Error(Str(Where(object.get(), "children"), ": expected a list of objects"));
        } else {
            ++depth_;
            for (auto& child : *it)
                if (auto built = Build(child, object.get())) AdoptChild(*object, std::move(built));
            --depth_;
        }
    }
    return object;
}

void TreeBuilder::AddId(const Json& node, GameObject& object) {
    auto it = node.find("id");
    if (it == node.end()) return;
    // The first holder of an id keeps it, because emplace does not overwrite. Objects and
    // components share the table, so an object cannot reuse a component's id either.
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
        codec_.Error(Str(Where(&object), ": \"id\" must be a non-empty string"));
    else if (!ids_.emplace(it->get<std::string>(), &object).second)
        codec_.Error(Str(Where(&object), ": duplicate id '", it->get<std::string>(), "'"));
}

void TreeBuilder::AddComponents(const Json& node, GameObject& object, bool match_existing) {
    auto it = node.find("components");
    if (it == node.end()) return;
    if (!it->is_array()) {
        codec_.Error(Str(Where(&object, "components"), ": expected a list"));
        return;
    }
    for (const Json& entry : *it) {
        auto type_it = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || type_it == entry.end() || !type_it->is_string()) {
            codec_.Error(Str(Where(&object, "components"), ": a component needs a \"type\"; skipped"));
            continue;
        }
        const std::string& type_name = type_it->get_ref<const std::string&>();
        const ComponentType* type = ComponentRegistry::Find(type_name);
        if (!type) {
            Log::Warning(Str(Where(&object), ": unknown component type '", type_name, "'; skipped"));
            continue;
        }
        // A template instance's entry overrides the component of its type the template made (the transform
        // always exists).
        Component* component = nullptr;
        // Only the first component of the type is matched, so two entries of one type on an
        // instance both write to it, the later one last. On a plain node each entry makes a
        // component of its own, except Transform.
        if (match_existing || type_name == "Transform")
            for (auto& c : object.components())
                if (c->type() == type) {
                    component = c.get();
                    break;
                }
        if (!component) {
            std::unique_ptr<Component> created = type->create();
            component = created.get();
            component->type_ = type;
            object.Attach(std::move(created), typeid(*component));
        }
        if (auto id = entry.find("id"); id != entry.end()) {
            if (!id->is_string() || !ids_.emplace(id->get<std::string>(), component).second)
                codec_.Error(Str(Where(&object, "id"), ": bad or duplicate component id"));
        }
        // The fields wait for Finish, even when the id was bad. `entry` refers into the source
        // Json, so its address holds only while that Json is neither changed nor freed.
        pending_.push_back({&entry, component});
    }
}

void TreeBuilder::Finish() {
    // Nested builds go first so that the outer node has the last word: a field set to 5 in the
    // template and to 8 on the node ends as 8.
    for (auto& n : nested_) n->Finish();
    for (auto& p : pending_) codec_.ApplyComponent(*p.fields, *p.component);
    pending_.clear();
}

void TreeBuilder::Link(GameObject& child, GameObject& parent) {
    child.SetParentField(&parent);
    child.scene_ = parent.scene_;
}

void TreeBuilder::AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
    Link(*child, parent);
    parent.children_.push_back(std::move(child));
}

void TreeBuilder::PlaceAndAttach(std::unique_ptr<GameObject> object, Transform* parent, const glm::vec3* position,
                                 const glm::quat* rotation) {
    Transform& t = object->transform();
    // World values become local to the parent: with the parent turned 90 degrees about y and 120
    // about y asked for, the local turn is 30. A null pointer leaves the value as built, and scale
    // is not touched.
    if (position) t.SetLocalPosition(parent ? parent->InverseTransformPoint(*position) : *position);
    if (rotation) t.SetLocalRotation(parent ? glm::inverse(parent->rotation()) * *rotation : *rotation);
    GameObject& o = *object;
    if (parent) {
        GameObject& p = parent->gameObject();
        o.SetParentField(&p);
        o.SetSceneRecursive(p.scene_);
        p.children_.push_back(std::move(object));
    } else {
        Scene& scene = Engine::Get().activeScene();
        o.SetParentField(nullptr);
        o.SetSceneRecursive(&scene);
        scene.roots_.push_back(std::move(object));
    }
    // Comes last, since parent and scene must be in place before the tree may wake.
    o.RefreshHierarchyActive();
}

bool TreeBuilder::BuildScene(Scene& scene, const Json& root, const std::string& label) {
    // contains() must come before the lookup: on a const Json, operator[] with a missing key is
    // undefined behaviour.
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        Log::Error(Str(label, ": a scene is an object with an \"objects\" list"));
        return false;
    }
    TreeBuilder builder(label);
    std::vector<std::unique_ptr<GameObject>> built;
    // One builder serves all the roots, so they share one id table and Finish has to wait for the
    // last of them. Skipped nodes do not fail the scene, and an empty list still returns true.
    for (auto& node : root["objects"])
        if (auto o = builder.Build(node, nullptr)) built.push_back(std::move(o));
    builder.Finish();
    for (auto& o : built) CheckContentMessages(*o, label, true);
    // Attach everything first, then wake: an object's Awake may look up any other object of the scene.
    std::vector<GameObject*> order;
    for (auto& o : built) {
        // Inactive roots join the scene too, but are left out of the wake.
        if (o->active_self_) order.push_back(o.get());
        o->SetSceneRecursive(&scene);
        scene.roots_.push_back(std::move(o));
    }
    GameObject::ActivateTrees(order.data(), order.size());
    return true;
}

GameObject* TreeBuilder::Instantiate(const Prefab& prefab, Transform* parent, const glm::vec3* position,
                                     const glm::quat* rotation) {
    TreeBuilder builder("templates/" + prefab.AssetName() + ".json");
    std::unique_ptr<GameObject> object = builder.Build(prefab.data_->root, nullptr);
    if (!object) return nullptr;
    builder.Finish();
    CheckContentMessages(*object, Str("templates/", prefab.AssetName(), ".json"), !prefab.data_->messages_reported);
    // Data sits behind a unique_ptr, so it can change even though the Prefab is const; the flag is
    // shared by everyone who holds this template.
    prefab.data_->messages_reported = true;
    GameObject* raw = object.get();
    PlaceAndAttach(std::move(object), parent, position, rotation);
    return raw;
}

}  // namespace vantrel
