/*
 * Turns JSON values into typed C++ fields and back, guided by run-time descriptors. ApplyComponent
 * and ApplyFields set `where_` and run ApplyObject, which matches keys to fields and hands each
 * value to Read; Read recurses for list elements and returns to ApplyObject for nested structs.
 * Read gives its complaint back as text, and the top-level ApplyObject logs and counts it, so
 * several bad values inside one struct or list make one error. Write goes the other way and needs
 * none of that state. `where_` and the error count belong to the instance, so one codec reads one
 * thing at a time.
 */
#include "platform/content/FieldCodec.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

namespace {

// Changes `c` only when the whole value is good. A string needs two hex digits per channel; an
// array takes its floats as they are, with no clamp to 0..1. In both forms a missing alpha means
// opaque.
bool ReadColor(const Json& v, Color& c) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned parts[4] = {0, 0, 0, 255};
        // Has to come before std::stoul, which throws on a pair without digits and would let a
        // sign or a leading space through.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        // Length 7 gives 3 pairs, length 9 gives 4. In "#ff8000" the second pair starts at 1 + 1 *
        // 2 = 3, so "80" is read as 128 and becomes 128 / 255, about 0.5.
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i)
            parts[i] = unsigned(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
        c = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float f[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!FieldCodec::ReadFloat(v[i], f[i])) return false;
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

}  // namespace

// What differs between the three places a field object is read: a component's entry, a plain field list and a
// struct nested in a field.
struct FieldCodec::ObjectStyle {
    // Between the object's place and a key: "file: path .field" at the top, "... .field.sub" inside a struct.
    std::string_view separator;
    // A top-level object logs and counts every bad value; a struct returns its first one to the field above.
    bool report_each;
};

namespace {
constexpr std::string_view TopSeparator = " .";
}

// Read does not come here for the texts it returns: code that calls Read directly must pass a
// returned text on itself if it is to be logged and counted.
void FieldCodec::Error(const std::string& message) {
    Log::Error(message);
    ++errors_;
}

bool FieldCodec::ReadFloat(const Json& v, float& out) {
    // A float cannot hold every JSON number, and the conversion of one it cannot hold is undefined.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // 1e39 is a fine double but lies past float's limit of about 3.4e38, so it is refused. A
    // number too small for a float, such as 1e-50, passes and becomes 0.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

// Values gather in a local array and are copied out at the end, which is what leaves `out` alone
// when a later one is bad. An array must have exactly n elements, while an object needs the first
// n of x, y, z, w and may hold other keys.
bool FieldCodec::ReadFloats(const Json& v, float* out, size_t n) {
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

// The JSON library keeps a non-negative literal as unsigned, a negative one as signed and one with
// a fraction or exponent as a double, so each form has its own range check. The unsigned test
// comes first because is_number_integer is true for unsigned values too.
bool FieldCodec::ReadInt(const Json& v, int& out) {
    if (v.is_number_unsigned()) {
        // Compared at 64 bits before narrowing: 4294967297 would otherwise wrap round to 1 on a
        // 32-bit int.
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
        // Takes 3.0 and 1e3 as 3 and 1000 but refuses 2.5. The range test must precede the cast,
        // since converting a double that does not fit an int is undefined.
        if (std::floor(d) != d || d < double(std::numeric_limits<int>::min()) ||
            d > double(std::numeric_limits<int>::max()))
            return false;
        out = int(d);
        return true;
    }
    return false;
}

// An id may carry a path below the named object: "door/hinge/left" looks up "door" and then
// searches "hinge/left" from its transform. Only the first slash splits, and the part before it
// must name a game object; a component can be reached only by its bare id.
Object* FieldCodec::Resolve(const std::string& id) const {
    if (!ids_) return nullptr;
    size_t slash = id.find('/');
    auto it = ids_->find(slash == std::string::npos ? id : id.substr(0, slash));
    if (it == ids_->end()) return nullptr;
    if (slash == std::string::npos) return it->second;
    auto* object = dynamic_cast<GameObject*>(it->second);
    if (!object) return nullptr;
    Transform* t = object->transform().Find(std::string_view(id).substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

// `type` must describe exactly what lies at `address`, because every case casts the pointer on its
// word. Most kinds write only once the value has proved good; a struct is filled in place, key by
// key.
std::string FieldCodec::Read(const Json& v, void* address, const FieldType& type) {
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
            // Accepts 0 and 1 as well, but only as whole-number literals: 1.0 is stored as a float
            // and is refused.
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
            // Passes the address of x and lets ReadFloats fill the rest, relying on glm keeping a
            // vector's components next to each other.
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
            // The element count picks the meaning, so the object form that ReadFloats would also
            // take is ruled out first.
            if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3)) {
                *static_cast<glm::quat*>(address) = Euler(f[0], f[1], f[2]);
                return {};
            }
            if (v.is_array() && v.size() == 4 && ReadFloats(v, f, 4)) {
                // Content puts w last while this constructor takes it first, hence f[3] in front.
                // Any non-zero length will do: [0, 0, 0, 2] is stored as [0, 0, 0, 1].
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
                const std::string& s = v.get_ref<const std::string&>();
                // The position of the name is the enum's value, and the match is exact, including
                // case.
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
                // Null clears the reference on purpose, unlike an id that resolves to nothing,
                // which is an error and keeps the old target.
                type.assign_ref(address, nullptr);
                return {};
            }
            if (!v.is_string()) return "expected an object id";
            const std::string& id = v.get_ref<const std::string&>();
            Object* target = Resolve(id);
            if (!target) return "dangling reference '" + id + "'";
            if (!type.assign_ref(address, target)) return "'" + id + "' has no component of the field's type";
            return {};
        }
        case FieldKind::List: {
            if (!v.is_array()) return "expected a list";
            // Read into a list of its own, kept only if every element is good: a bad one leaves the default.
            std::shared_ptr<void> list = type.list_make();
            // New elements start from their type's defaults, so keys missing from a struct element
            // keep that struct's own values. An empty array is a good value and empties the field.
            type.list_resize(list.get(), v.size());
            const size_t base = where_.size();
            for (size_t i = 0; i < v.size(); ++i) {
                // Cuts off the previous index before adding the next, so the place reads
                // ".items[0]" and then ".items[1]".
                where_.resize(base);
                where_ += "[" + std::to_string(i) + "]";
                std::string e = Read(v[i], type.list_at(list.get(), i), *type.element);
                if (!e.empty()) {
                    where_.resize(base);
                    // The index goes into the text because `where_` is back at the list by the
                    // time the error is logged. A bad x in the second element comes out as "[1] x:
                    // expected a number".
                    return "[" + std::to_string(i) + "] " + e;
                }
            }
            where_.resize(base);
            // The old elements move into the temporary list and are destroyed with it.
            type.list_swap(address, list.get());
            return {};
        }
        case FieldKind::Struct: {
            if (!v.is_object()) return "expected an object";
            Fields fields;
            // The collected addresses point into the struct itself, so its good keys take effect
            // even when another key is bad. Inside a list that makes no difference, as the whole
            // temporary list is dropped.
            type.visit(address, fields);
            static constexpr ObjectStyle Nested{".", false};
            // A value read on its own (not under a field) is placed by its file.
            if (!where_.empty()) return ApplyObject(v, fields, Nested, nullptr);
            where_ = label_;
            std::string e = ApplyObject(v, fields, Nested, nullptr);
            where_.clear();
            return e;
        }
        case FieldKind::Asset:
            // Null here means "leave it": the asset already in the field stays, where a null
            // reference would clear its field.
            if (v.is_null()) return {};
            if (!v.is_string()) return "expected an asset name";
            if (!type.load_asset(address, v.get_ref<const std::string&>()))
                return "missing asset '" + v.get<std::string>() + "'";
            return {};
    }
    return "unsupported field";
}

// Goes on after a bad value, so the remaining keys are still applied. The returned text is empty
// when each error is reported here, and otherwise holds the first one with its key in front.
std::string FieldCodec::ApplyObject(const Json& object, const Fields& fields, const ObjectStyle& style,
                                    Component* component) {
    const size_t base = where_.size();
    std::string first_error;
    for (auto& [key, value] : object.items()) {
        // Reserved only in a component's entry; in a plain list or a struct, "type", "id" and
        // "enabled" are ordinary field names.
        if (component && (key == "type" || key == "id")) continue;
        where_.resize(base);
        where_ += style.separator;
        where_ += key;
        if (component && key == "enabled") {
            if (value.is_boolean())
                component->SetEnabled(value.get<bool>());
            else
                Error(Str(where_, ": expected true or false"));
            continue;
        }
        const FieldRef* f = fields.Find(key);
        // An unknown key is skipped without adding to the error count, so content with extra keys
        // still counts as good.
        if (!f) {
            if (component)
                Log::Warning(Str(where_, ": ", component->TypeName(), " has no field '", key, "'; skipped"));
            else
                Log::Warning(Str(where_, ": no such field; skipped"));
            continue;
        }
        std::string error = Read(value, f->address, *f->type);
        if (error.empty()) continue;
        if (style.report_each)
            Error(Str(where_, ": ", error, "; the default stays"));
        else if (first_error.empty())
            first_error = key + ": " + error;
    }
    // The last key is still attached here, and the caller's own message or next key would
    // otherwise be added after it.
    where_.resize(base);
    return first_error;
}

void FieldCodec::ApplyComponent(const Json& entry, Component& component) {
    Fields fields;
    component.Visit(fields);
    static constexpr ObjectStyle Top{TopSeparator, true};
    where_ = Str(label_, ": ", component.gameObject().Path());
    ApplyObject(entry, fields, Top, &component);
    // Read takes an empty `where_` to mean that it was called on its own and then starts from the
    // label, so no place may be left behind.
    where_.clear();
}

void FieldCodec::ApplyFields(const Json& object, const Fields& fields) {
    static constexpr ObjectStyle Top{TopSeparator, true};
    where_ = label_;
    ApplyObject(object, fields, Top, nullptr);
    where_.clear();
}

// Mirrors Read kind by kind but picks one spelling for each: a colour given as "#ff0000" comes out
// as [1, 0, 0, 1], and a rotation as three angles.
Json FieldCodec::Write(const void* address, const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Int: return *static_cast<const int*>(address);
        case FieldKind::Float: return *static_cast<const float*>(address);
        case FieldKind::Bool: return *static_cast<const bool*>(address);
        case FieldKind::String: return *static_cast<const std::string*>(address);
        case FieldKind::Vec2: {
            auto& v = *static_cast<const glm::vec2*>(address);
            return Json::array({v.x, v.y});
        }
        case FieldKind::Vec3: {
            auto& v = *static_cast<const glm::vec3*>(address);
            return Json::array({v.x, v.y, v.z});
        }
        case FieldKind::Vec4: {
            auto& v = *static_cast<const glm::vec4*>(address);
            return Json::array({v.x, v.y, v.z, v.w});
        }
        case FieldKind::Quat: {
            glm::vec3 e = EulerAngles(*static_cast<const glm::quat*>(address));
            return Json::array({e.x, e.y, e.z});
        }
        case FieldKind::Color: {
            auto& c = *static_cast<const Color*>(address);
            return Json::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            int i = type.get_enum(address);
            // A value outside the names is written as its number, so that it still shows.
            if (i >= 0 && size_t(i) < type.enum_count) return std::string(type.enum_names[i]);
            return i;
        }
        case FieldKind::Ref: {
            Object* o = type.get_ref(address);
            if (!o) return nullptr;
            // Gives the target's place in the tree rather than its content id, with "#" and the
            // type name added for a component.
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->Path();
            if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().Path() + "#" + c->TypeName();
            return "?";
        }
        case FieldKind::List: {
            Json out = Json::array();
            // The descriptor's accessors take a mutable pointer; here they are used only to reach
            // the elements and read them.
            void* list = const_cast<void*>(address);
            for (size_t i = 0; i < type.list_size(address); ++i)
                out.push_back(Write(type.list_at(list, i), *type.element));
            return out;
        }
        case FieldKind::Struct: {
            Fields fields;
            type.visit(const_cast<void*>(address), fields);
            Json out = Json::object();
            for (auto& f : fields.list()) out[f.name] = Write(f.address, *f.type);
            return out;
        }
        case FieldKind::Asset: return type.asset_name(address);
    }
    return nullptr;
}

// Takes a mutable component because Visit hands out writable addresses; nothing is changed through
// them. The result holds just what Visit declares.
Json FieldCodec::WriteFields(Component& component) {
    Fields fields;
    component.Visit(fields);
    Json out = Json::object();
    for (auto& f : fields.list()) out[f.name] = Write(f.address, *f.type);
    return out;
}

}  // namespace vantrel
