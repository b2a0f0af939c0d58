#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Content.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

using json = nlohmann::json;

struct Prefab::Data {
    json root;
};

struct SceneBuilder::Parsed {
    std::string label;
    json root;
    bool ok = false;
    std::string problem;
};

Prefab::~Prefab() = default;

namespace {

// What one build (a scene file or one template instance) knows: its ids and the fields still to apply.
struct BuildContext {
    std::string label;
    std::unordered_map<std::string, Object*> ids;
    struct PendingFields {
        const json* fields;
        Component* component;
    };
    std::vector<PendingFields> pending;
    std::vector<std::unique_ptr<BuildContext>> nested;  // template instances built inside this one
    int errors = 0;
    // Where the value being read sits ("file: object path .field"), for warnings about nested fields.
    std::string where;
    // How deep the object being built sits, and the templates being expanded around it (to refuse a
    // template that contains itself).
    int depth = 0;
    std::vector<std::string> templates;
};

// Deeper than any scene we make; past it content is broken (or hostile), and deep recursion would crash.
constexpr int MaxDepth = 100;

std::string Where(const BuildContext& ctx, const GameObject* object, std::string_view field = {}) {
    std::string w = ctx.label;
    if (object) w += ": " + object->Path();
    if (!field.empty()) w += " ." + std::string(field);
    return w;
}

// A JSON number as a float, refusing what a float cannot hold (the conversion would be undefined).
bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

// Writes all n values or, on any bad one, none.
bool ReadFloats(const json& v, float* out, size_t n) {
    float read[4];
    if (n > 4) return false;
    if (v.is_array()) {
        if (v.size() != n) return false;
        for (size_t i = 0; i < n; ++i)
            if (!ReadFloat(v[i], read[i])) return false;
    } else if (v.is_object()) {
        static const char* keys[] = {"x", "y", "z", "w"};
        for (size_t i = 0; i < n; ++i) {
            auto it = v.find(keys[i]);
            if (it == v.end() || !ReadFloat(*it, read[i])) return false;
        }
    } else {
        return false;
    }
    std::copy(read, read + n, out);
    return true;
}

// A JSON number that is a whole number within the range of int.
bool ReadInt(const json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return false;
        out = int(v.get<uint64_t>());
        return true;
    }
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = int(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::floor(d) != d || d < double(std::numeric_limits<int>::min()) ||
            d > double(std::numeric_limits<int>::max()))
            return false;
        out = int(d);
        return true;
    }
    return false;
}

bool ReadColor(const json& v, Color& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned parts[4] = {0, 0, 0, 255};
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i)
            parts[i] = unsigned(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
        c = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!ReadFloat(v[i], f[i])) return false;
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

Object* ResolveId(BuildContext& ctx, const std::string& id) {
    size_t slash = id.find('/');
    std::string head = id.substr(0, slash);
    auto it = ctx.ids.find(head);
    if (it == ctx.ids.end()) return nullptr;
    if (slash == std::string::npos) return it->second;
    auto* object = dynamic_cast<GameObject*>(it->second);
    if (!object) return nullptr;
    Transform* t = object->transform().Find(std::string_view(id).substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// Reads one value into a field; returns an error text, empty on success.
std::string ReadValue(BuildContext& ctx, const json& v, void* address, const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Int:
            if (!ReadInt(v, *static_cast<int*>(address))) return "expected an integer";
            return {};
        case FieldKind::Float:
            if (!ReadFloat(v, *static_cast<float*>(address))) return "expected a number";
            return {};
        case FieldKind::Bool: {
            int i = -1;
            if (v.is_boolean()) {
                *static_cast<bool*>(address) = v.get<bool>();
                return {};
            }
            if (v.is_number_integer() && ReadInt(v, i) && (i == 0 || i == 1)) {
                *static_cast<bool*>(address) = i == 1;
                return {};
            }
            return "expected true or false";
        }
        case FieldKind::String:
            if (!v.is_string()) return "expected a string";
            *static_cast<std::string*>(address) = v.get<std::string>();
            return {};
        case FieldKind::Vec2:
            if (!ReadFloats(v, &static_cast<glm::vec2*>(address)->x, 2)) return "expected [x, y]";
            return {};
        case FieldKind::Vec3:
            if (!ReadFloats(v, &static_cast<glm::vec3*>(address)->x, 3)) return "expected [x, y, z]";
            return {};
        case FieldKind::Vec4:
            if (!ReadFloats(v, &static_cast<glm::vec4*>(address)->x, 4)) return "expected [x, y, z, w]";
            return {};
        case FieldKind::Quat: {
            float f[4];
            if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3)) {
                *static_cast<glm::quat*>(address) = Euler(f[0], f[1], f[2]);
                return {};
            }
            if (v.is_array() && v.size() == 4 && ReadFloats(v, f, 4)) {
                glm::quat q(f[3], f[0], f[1], f[2]);
                if (glm::length(q) < 1e-6f) return "a zero quaternion is no rotation";
                *static_cast<glm::quat*>(address) = glm::normalize(q);
                return {};
            }
            return "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadColor(v, c)) return "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]";
            *static_cast<Color*>(address) = c;
            return {};
        }
        case FieldKind::Enum: {
            if (v.is_string()) {
                std::string s = v.get<std::string>();
                for (size_t i = 0; i < type.enum_count; ++i)
                    if (type.enum_names[i] == s) {
                        type.set_enum(address, int(i));
                        return {};
                    }
                return "unknown value '" + s + "'";
            }
            if (v.is_number_integer()) {
                int i = -1;
                if (!ReadInt(v, i) || i < 0 || size_t(i) >= type.enum_count) return "value out of range";
                type.set_enum(address, i);
                return {};
            }
            return "expected a name or a number";
        }
        case FieldKind::Ref: {
            if (v.is_null()) {
                type.assign_ref(address, nullptr);
                return {};
            }
            if (!v.is_string()) return "expected an object id";
            std::string id = v.get<std::string>();
            Object* target = ResolveId(ctx, id);
            if (!target) return "dangling reference '" + id + "'";
            if (!type.assign_ref(address, target)) return "'" + id + "' has no component of the field's type";
            return {};
        }
        case FieldKind::List: {
            if (!v.is_array()) return "expected a list";
            // Read into a list of its own, kept only if every element is good: a bad one leaves the default.
            std::shared_ptr<void> list = type.list_make();
            type.list_resize(list.get(), v.size());
            std::string where = ctx.where;
            for (size_t i = 0; i < v.size(); ++i) {
                ctx.where = where + "[" + std::to_string(i) + "]";
                std::string e = ReadValue(ctx, v[i], type.list_at(list.get(), i), *type.element);
                if (!e.empty()) {
                    ctx.where = where;
                    return "[" + std::to_string(i) + "] " + e;
                }
            }
            ctx.where = where;
            type.list_swap(address, list.get());
            return {};
        }
        case FieldKind::Struct: {
            if (!v.is_object()) return "expected an object";
            Fields fields;
            type.visit(address, fields);
            std::string first_error;
            std::string where = ctx.where;
            for (auto& [key, value] : v.items()) {
                const FieldRef* f = fields.Find(key);
                if (!f) {
                    Log::Warning(
                        Str(where.empty() ? ctx.label : where, ".", key, ": no such field; skipped"));
                    continue;
                }
                ctx.where = where + "." + key;
                std::string e = ReadValue(ctx, value, f->address, *f->type);
                if (!e.empty() && first_error.empty()) first_error = key + ": " + e;
            }
            ctx.where = where;
            return first_error;
        }
        case FieldKind::Asset:
            if (v.is_null()) return {};
            if (!v.is_string()) return "expected an asset name";
            if (!type.load_asset(address, v.get<std::string>())) return "missing asset '" + v.get<std::string>() + "'";
            return {};
    }
    return "unsupported field";
}

json WriteValue(const void* address, const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Int: return *static_cast<const int*>(address);
        case FieldKind::Float: return *static_cast<const float*>(address);
        case FieldKind::Bool: return *static_cast<const bool*>(address);
        case FieldKind::String: return *static_cast<const std::string*>(address);
        case FieldKind::Vec2: {
            auto& v = *static_cast<const glm::vec2*>(address);
            return json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            auto& v = *static_cast<const glm::vec3*>(address);
            return json::array({v.x, v.y, v.z});
        }
        case FieldKind::Vec4: {
            auto& v = *static_cast<const glm::vec4*>(address);
            return json::array({v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quat: {
            glm::vec3 e = EulerAngles(*static_cast<const glm::quat*>(address));
            return json::array({e.x, e.y, e.z});
        }
        case FieldKind::Color: {
            auto& c = *static_cast<const Color*>(address);
            return json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            int i = type.get_enum(address);
            if (i >= 0 && size_t(i) < type.enum_count) return std::string(type.enum_names[i]);
            return i;
        }
        case FieldKind::Ref: {
            Object* o = type.get_ref(address);
            if (!o) return nullptr;
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->Path();
            if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().Path() + "#" + c->TypeName();
            return "?";
        }
        case FieldKind::List: {
            json out = json::array();
            void* list = const_cast<void*>(address);
            for (size_t i = 0; i < type.list_size(address); ++i) out.push_back(WriteValue(type.list_at(list, i), *type.element));
            return out;
        }
        case FieldKind::Struct: {
            Fields fields;
            type.visit(const_cast<void*>(address), fields);
            json out = json::object();
            for (auto& f : fields.list()) out[f.name] = WriteValue(f.address, *f.type);
            return out;
        }
        case FieldKind::Asset: return type.asset_name(address);
    }
    return nullptr;
}

void ApplyFields(BuildContext& ctx, const json& fields, Component& component) {
    Fields list;
    component.Visit(list);
    for (auto& [key, value] : fields.items()) {
        if (key == "type" || key == "id") continue;
        if (key == "enabled") {
            if (value.is_boolean()) {
                component.SetEnabled(value.get<bool>());
            } else {
                Log::Error(Str(Where(ctx, &component.gameObject(), key), ": expected true or false"));
                ++ctx.errors;
            }
            continue;
        }
        const FieldRef* f = list.Find(key);
        if (!f) {
            Log::Warning(Str(Where(ctx, &component.gameObject(), key), ": ", component.TypeName(),
                             " has no field '", key, "'; skipped"));
            continue;
        }
        ctx.where = Where(ctx, &component.gameObject(), key);
        std::string error = ReadValue(ctx, value, f->address, *f->type);
        ctx.where.clear();
        if (!error.empty()) {
            Log::Error(Str(Where(ctx, &component.gameObject(), key), ": ", error, "; the default stays"));
            ++ctx.errors;
        }
    }
}

void ApplyTransform(BuildContext& ctx, const json& node, GameObject& object) {
    Transform& t = object.transform();
    float f[4];
    if (auto it = node.find("position"); it != node.end()) {
        if (ReadFloats(*it, f, 3))
            t.SetLocalPosition({f[0], f[1], f[2]});
        else
            Log::Error(Str(Where(ctx, &object, "position"), ": expected [x, y, z]")), ++ctx.errors;
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        glm::quat q;
        std::string e = ReadValue(ctx, *it, &q, FieldTypeFor<glm::quat>());
        if (e.empty())
            t.SetLocalRotation(q);
        else
            Log::Error(Str(Where(ctx, &object, "rotation"), ": ", e)), ++ctx.errors;
    }
    if (auto it = node.find("scale"); it != node.end()) {
        if (it->is_number())
            t.SetLocalScale(glm::vec3(it->get<float>()));
        else if (ReadFloats(*it, f, 3))
            t.SetLocalScale({f[0], f[1], f[2]});
        else
            Log::Error(Str(Where(ctx, &object, "scale"), ": expected [x, y, z]")), ++ctx.errors;
    }
}

void ApplyObjectProperties(BuildContext& ctx, const json& node, GameObject& object) {
    for (const char* key : {"name", "tag"}) {
        auto it = node.find(key);
        if (it == node.end()) continue;
        if (!it->is_string()) {
            Log::Error(Str(Where(ctx, &object, key), ": expected a string")), ++ctx.errors;
        } else if (key[0] == 'n') {
            object.SetName(it->get<std::string>());
        } else {
            object.SetTag(it->get<std::string>());
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = -1;
        if (ReadInt(*it, layer) && layer >= 0 && layer <= 31)
            object.SetLayer(layer);
        else
            Log::Error(Str(Where(ctx, &object, "layer"), ": expected a layer 0..31")), ++ctx.errors;
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean())
            object.SetActive(it->get<bool>());
        else
            Log::Error(Str(Where(ctx, &object, "active"), ": expected true or false")), ++ctx.errors;
    }
    ApplyTransform(ctx, node, object);
}

const std::set<std::string>& ObjectKeys() {
    static const std::set<std::string> keys{"id", "name", "tag", "layer", "active", "position", "rotation",
                                            "scale", "components", "children", "template"};
    return keys;
}

}  // namespace

class TreeBuilder {
public:
    static std::unique_ptr<GameObject> Build(BuildContext& ctx, const json& node, GameObject* parent_for_path);
    static void AddComponents(BuildContext& ctx, const json& node, GameObject& object, bool match_existing);
    static void Finish(BuildContext& ctx);
    static void Link(GameObject& child, GameObject& parent) {
        child.parent_ = &parent;
        child.scene_ = parent.scene_;
    }
    static void AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
        Link(*child, parent);
        parent.children_.push_back(std::move(child));
    }
    static void AttachRoot(std::unique_ptr<GameObject> object, Scene& scene);
    static bool BuildScene(Scene& scene, const json& root, const std::string& label);
    static void AttachUnder(std::unique_ptr<GameObject> object, Transform& parent);
};

}  // namespace vantrel

namespace vantrel {

namespace {
std::shared_ptr<const Prefab> LoadPrefabCached(std::string_view name);
}

namespace {
// Where an object that is not built (yet) would sit, for the message saying why.
std::string NodeWhere(const BuildContext& ctx, const json& node, const GameObject* parent) {
    std::string name = node.is_object() ? "(unnamed)" : "(entry)";
    if (node.is_object())
        if (auto it = node.find("name"); it != node.end() && it->is_string()) name = it->get<std::string>();
    return ctx.label + ": " + (parent ? parent->Path() + "/" : std::string()) + name;
}
}  // namespace

std::unique_ptr<GameObject> TreeBuilder::Build(BuildContext& ctx, const json& node, GameObject* parent) {
    if (!node.is_object()) {
        Log::Error(Str(NodeWhere(ctx, node, parent), ": an object entry must be a JSON object; skipped"));
        ++ctx.errors;
        return nullptr;
    }
    if (ctx.depth > MaxDepth) {
        Log::Error(Str(NodeWhere(ctx, node, parent), ": objects nest deeper than ", MaxDepth,
                       " levels; the rest is skipped"));
        ++ctx.errors;
        return nullptr;
    }
    std::unique_ptr<GameObject> object;
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string()) {
            Log::Error(
                Str(NodeWhere(ctx, node, parent), " .template: expected a template name; object skipped"));
            ++ctx.errors;
            return nullptr;
        }
        std::string name = it->get<std::string>();
        if (std::find(ctx.templates.begin(), ctx.templates.end(), name) != ctx.templates.end()) {
            Log::Error(
                Str(NodeWhere(ctx, node, parent), ": template '", name, "' contains itself; object skipped"));
            ++ctx.errors;
            return nullptr;
        }
        auto prefab = LoadPrefabCached(name);
        if (!prefab) {
            Log::Error(Str(NodeWhere(ctx, node, parent), ": missing template '", name, "'; object skipped"));
            ++ctx.errors;
            return nullptr;
        }
        auto nested = std::make_unique<BuildContext>();
        nested->label = "templates/" + prefab->AssetName() + ".json";
        nested->depth = ctx.depth;
        nested->templates = ctx.templates;
        nested->templates.push_back(name);
        object = Build(*nested, prefab->data_->root, parent);
        ctx.errors += nested->errors;
        ctx.nested.push_back(std::move(nested));
        if (!object) return nullptr;
        if (parent) Link(*object, *parent);
        ApplyObjectProperties(ctx, node, *object);
        AddComponents(ctx, node, *object, true);
    } else {
        object = GameObject::CreateDetached("GameObject");
        if (parent) Link(*object, *parent);
        ApplyObjectProperties(ctx, node, *object);
        AddComponents(ctx, node, *object, false);
    }
    for (auto& [key, value] : node.items())
        if (!ObjectKeys().count(key))
            Log::Warning(Str(Where(ctx, object.get()), ": unknown object key '", key, "'; skipped"));
    if (auto it = node.find("id"); it != node.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            Log::Error(Str(Where(ctx, object.get()), ": \"id\" must be a non-empty string"));
            ++ctx.errors;
        } else if (!ctx.ids.emplace(it->get<std::string>(), object.get()).second) {
            Log::Error(Str(Where(ctx, object.get()), ": duplicate id '", it->get<std::string>(), "'"));
            ++ctx.errors;
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Log::Error(Str(Where(ctx, object.get(), "children"), ": expected a list of objects"));
            ++ctx.errors;
        } else {
            ++ctx.depth;
            for (auto& child : *it)
                if (auto built = Build(ctx, child, object.get())) AdoptChild(*object, std::move(built));
            --ctx.depth;
        }
    }
    return object;
}

void TreeBuilder::AddComponents(BuildContext& ctx, const json& node, GameObject& object, bool match_existing) {
    auto it = node.find("components");
    if (it == node.end()) return;
    if (!it->is_array()) {
        Log::Error(Str(Where(ctx, &object, "components"), ": expected a list"));
        ++ctx.errors;
        return;
    }
    for (const json& entry : *it) {
        auto type_it = entry.is_object() ? entry.find("type") : entry.end();
        if (!entry.is_object() || type_it == entry.end() || !type_it->is_string()) {
            Log::Error(Str(Where(ctx, &object, "components"), ": a component needs a \"type\"; skipped"));
            ++ctx.errors;
            continue;
        }
        std::string type_name = type_it->get<std::string>();
        const ComponentType* type = ComponentRegistry::Find(type_name);
        if (!type) {
            Log::Warning(Str(Where(ctx, &object), ": unknown component type '", type_name, "'; skipped"));
            continue;
        }
        Component* component = nullptr;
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
            if (id->is_string() && ctx.ids.emplace(id->get<std::string>(), component).second) {
            } else {
                Log::Error(Str(Where(ctx, &object, "id"), ": bad or duplicate component id"));
                ++ctx.errors;
            }
        }
        ctx.pending.push_back({&entry, component});
    }
}

void TreeBuilder::Finish(BuildContext& ctx) {
    for (auto& n : ctx.nested) Finish(*n);
    for (auto& p : ctx.pending) ApplyFields(ctx, *p.fields, *p.component);
    ctx.pending.clear();
}

void TreeBuilder::AttachRoot(std::unique_ptr<GameObject> object, Scene& scene) {
    GameObject& o = *object;
    o.parent_ = nullptr;
    o.SetSceneRecursive(&scene);
    scene.roots_.push_back(std::move(object));
    o.RefreshHierarchyActive();
}

void TreeBuilder::AttachUnder(std::unique_ptr<GameObject> object, Transform& parent) {
    GameObject& o = *object;
    GameObject& p = parent.gameObject();
    o.parent_ = &p;
    o.SetSceneRecursive(p.scene_);
    p.children_.push_back(std::move(object));
    o.RefreshHierarchyActive();
}

namespace {

std::shared_ptr<const Prefab> LoadPrefabCached(std::string_view name) {
    // Keyed by the file's full path: a test (or a tool) that points the content folder elsewhere must not
    // get the template of the same name from the folder before.
    static std::unordered_map<std::string, std::shared_ptr<const Prefab>> cache;
    std::string relative = "templates/" + std::string(name) + ".json";
    std::string key = Content::PathOf(relative);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto text = Content::ReadText(relative);
    if (!text) return nullptr;
    auto prefab = Prefab::FromText(*text, std::string(name));
    if (prefab) cache.emplace(key, prefab);
    return prefab;
}

bool ParseJson(std::string_view text, const std::string& label, json& out) {
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        Log::Error(Str(label, ": not valid JSON"));
        return false;
    }
    return true;
}

}  // namespace

bool TreeBuilder::BuildScene(Scene& scene, const json& root, const std::string& label) {
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        Log::Error(Str(label, ": a scene is an object with an \"objects\" list"));
        return false;
    }
    BuildContext ctx;
    ctx.label = label;
    std::vector<std::unique_ptr<GameObject>> built;
    for (auto& node : root["objects"])
        if (auto o = TreeBuilder::Build(ctx, node, nullptr)) built.push_back(std::move(o));
    TreeBuilder::Finish(ctx);
    // Attach everything first, then wake: an object's Awake may look up any other object of the scene.
    std::vector<GameObject*> order;
    for (auto& o : built) {
        if (o->active_self_) order.push_back(o.get());
        o->SetSceneRecursive(&scene);
        scene.roots_.push_back(std::move(o));
    }
    GameObject::ActivateTrees(order.data(), order.size());
    return true;
}

namespace {

void CopyField(const FieldRef& src, const FieldRef& dst, const std::unordered_map<Object*, Object*>& remap);

void CopyValue(const void* src, void* dst, const FieldType& type, const std::unordered_map<Object*, Object*>& remap) {
    switch (type.kind) {
        case FieldKind::Ref: {
            Object* target = type.get_ref(src);
            if (auto it = remap.find(target); target && it != remap.end()) target = it->second;
            type.assign_ref(dst, target);
            return;
        }
        case FieldKind::List: {
            size_t n = type.list_size(src);
            type.list_resize(dst, n);
            for (size_t i = 0; i < n; ++i)
                CopyValue(type.list_at(const_cast<void*>(src), i), type.list_at(dst, i), *type.element, remap);
            return;
        }
        case FieldKind::Struct: {
            Fields a, b;
            type.visit(const_cast<void*>(src), a);
            type.visit(dst, b);
            for (size_t i = 0; i < a.list().size() && i < b.list().size(); ++i) CopyField(a.list()[i], b.list()[i], remap);
            return;
        }
        default:
            type.copy(dst, src);
            return;
    }
}

void CopyField(const FieldRef& src, const FieldRef& dst, const std::unordered_map<Object*, Object*>& remap) {
    CopyValue(src.address, dst.address, *src.type, remap);
}

}  // namespace

class TreeCopier {
public:
    std::unordered_map<Object*, Object*> remap;
    std::vector<std::pair<Component*, Component*>> pairs;

    std::unique_ptr<GameObject> Copy(const GameObject& original, GameObject* parent) {
        std::unique_ptr<GameObject> copy = GameObject::CreateDetached(original.name());
        copy->SetTag(original.tag());
        copy->SetLayer(original.layer());
        copy->active_self_ = original.activeSelf();
        if (parent) TreeBuilder::Link(*copy, *parent);
        Transform& t = copy->transform();
        const Transform& ot = original.transform();
        t.SetLocalPosition(ot.localPosition());
        t.SetLocalRotation(ot.localRotation());
        t.SetLocalScale(ot.localScale());
        remap[const_cast<GameObject*>(&original)] = copy.get();
        remap[&const_cast<Transform&>(ot)] = &t;
        for (auto& c : original.components()) {
            if (dynamic_cast<Transform*>(c.get())) continue;
            const ComponentType* type = c->type();
            if (!type) {
                Log::Warning(Str("Instantiate: a component of ", original.Path(), " has no registered type; not copied"));
                continue;
            }
            std::unique_ptr<Component> made = type->create();
            Component* raw = made.get();
            raw->type_ = type;
            raw->enabled_ = c->enabled();
            copy->Attach(std::move(made), typeid(*raw));
            remap[c.get()] = raw;
            pairs.push_back({c.get(), raw});
        }
        for (auto& child : original.children()) TreeBuilder::AdoptChild(*copy, Copy(*child, copy.get()));
        return copy;
    }

    void CopyFields() {
        for (auto& [src, dst] : pairs) {
            Fields a, b;
            src->Visit(a);
            dst->Visit(b);
            for (size_t i = 0; i < a.list().size() && i < b.list().size(); ++i) CopyField(a.list()[i], b.list()[i], remap);
        }
    }
};

namespace {
void PlaceAndAttach(std::unique_ptr<GameObject> object, Transform* parent, const glm::vec3* position,
                    const glm::quat* rotation) {
    Transform& t = object->transform();
    // Place before attaching, so that Awake already sees the world pose.
    if (position) t.SetLocalPosition(parent ? parent->InverseTransformPoint(*position) : *position);
    if (rotation) t.SetLocalRotation(parent ? glm::inverse(parent->rotation()) * *rotation : *rotation);
    if (parent)
        TreeBuilder::AttachUnder(std::move(object), *parent);
    else
        TreeBuilder::AttachRoot(std::move(object), Engine::Get().activeScene());
}
}  // namespace

std::shared_ptr<const Prefab> Prefab::LoadAsset(std::string_view name) { return LoadPrefabCached(name); }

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
    BuildContext ctx;
    ctx.label = "templates/" + prefab.AssetName() + ".json";
    std::unique_ptr<GameObject> object = TreeBuilder::Build(ctx, prefab.data_->root, nullptr);
    if (!object) return nullptr;
    TreeBuilder::Finish(ctx);
    GameObject* raw = object.get();
    PlaceAndAttach(std::move(object), parent, position, rotation);
    return raw;
}

GameObject& SceneBuilder::Clone(const GameObject& original, Transform* parent, const glm::vec3* position,
                                const glm::quat* rotation) {
    TreeCopier copier;
    std::unique_ptr<GameObject> copy = copier.Copy(original, nullptr);
    copier.CopyFields();
    GameObject& raw = *copy;
    PlaceAndAttach(std::move(copy), parent, position, rotation);
    return raw;
}

bool SceneBuilder::LoadSceneText(Scene& scene, std::string_view text, const std::string& label) {
    json root;
    if (!ParseJson(text, label, root)) return false;
    return TreeBuilder::BuildScene(scene, root, label);
}

bool SceneBuilder::LoadActiveScene(Engine& engine, std::string_view name) {
    Scene& scene = engine.ResetActiveScene(std::string(name));
    bool ok = LoadScene(scene, name);
    engine.FlushDestroyed();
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

std::shared_ptr<SceneBuilder::Parsed> SceneBuilder::ParseScene(std::string_view name) {
    auto parsed = std::make_shared<Parsed>();
    parsed->label = "scenes/" + std::string(name) + ".json";
    auto text = Content::ReadText(parsed->label);
    if (!text) {
        parsed->problem = parsed->label + " not found";
        return parsed;
    }
    parsed->root = json::parse(*text, nullptr, false);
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
    json fields;
    if (!ParseJson(text, label, fields)) return 1;
    BuildContext ctx;
    ctx.label = label;
    ApplyFields(ctx, fields, component);
    return ctx.errors;
}

int SceneBuilder::ApplyFieldsText(Fields& fields, std::string_view text, const std::string& label) {
    json object;
    if (!ParseJson(text, label, object)) return 1;
    if (!object.is_object()) {
        Log::Error(Str(label, ": expected an object of fields"));
        return 1;
    }
    BuildContext ctx;
    ctx.label = label;
    for (auto& [key, value] : object.items()) {
        const FieldRef* f = fields.Find(key);
        if (!f) {
            Log::Warning(Str(label, " .", key, ": no such field; skipped"));
            continue;
        }
        std::string error = ReadValue(ctx, value, f->address, *f->type);
        if (!error.empty()) {
            Log::Error(Str(label, " .", key, ": ", error, "; the default stays"));
            ++ctx.errors;
        }
    }
    return ctx.errors;
}

std::string SceneBuilder::FieldsJson(Component& component) {
    Fields fields;
    component.Visit(fields);
    json out = json::object();
    for (auto& f : fields.list()) out[f.name] = WriteValue(f.address, *f.type);
    return out.dump();
}

const FieldRef* Fields::Find(std::string_view name) const {
    for (auto& f : list_)
        if (name == f.name) return &f;
    return nullptr;
}

Object* ResolveRefTarget(Object* target, bool want_game_object, bool (*accepts)(Object*)) {
    if (!target) return nullptr;
    if (accepts(target)) return target;
    if (want_game_object) {
        if (auto* c = dynamic_cast<Component*>(target)) return &c->gameObject();
        return nullptr;
    }
    auto* object = dynamic_cast<GameObject*>(target);
    if (auto* c = dynamic_cast<Component*>(target)) object = &c->gameObject();
    if (!object) return nullptr;
    for (auto& c : object->components())
        if (accepts(c.get())) return c.get();
    return nullptr;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    return SceneBuilder::Clone(original, parent, nullptr, nullptr);
}

GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return SceneBuilder::Clone(original, parent, &position, &rotation);
}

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
