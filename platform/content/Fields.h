/*
 * Describes C++ members at run time, so that code can read, write or copy a field knowing only its
 * address. A Visit call passes each member to a Fields collector, which picks the descriptor from
 * the member's static type through FieldTypeOf and stores it beside the name and address. The
 * descriptors are tables of function pointers whose lambdas cast the untyped address back to the
 * real type. List descriptors point to their element's descriptor and struct descriptors call the
 * struct's own Visit, so nesting needs no extra code.
 */
#pragma once
// Content fields of a component, declared once in its Visit(Fields&) and used by the scene loader,
// Instantiate and the state dumps. Each field is a name, an address and a type descriptor.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/base/Object.h"
#include "platform/scene/Component.h"

namespace vantrel {

class GameObject;
class Component;
class Fields;

// Starts as opaque white. Channels are plain floats with no range enforced, and equality compares
// them exactly.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& a, const Color& b, float t);
};

// FieldCodec's Read and Write each switch over these kinds. A new one needs a case in both, or it
// reads as "unsupported field" and writes as null.
enum class FieldKind { Int, Float, Bool, String, Vec2, Vec3, Vec4, Quat, Color, Enum, Ref, List, Struct, Asset };

// Names of an enum's values, in order from 0. Specialise with VANTREL_ENUM_NAMES.
template <class E>
struct EnumNames;

// The names are matched to values by position, so the enum must count up from 0 without gaps. Use
// it at global scope, before the enum is first visited as a field; the closing semicolon is left
// to the user.
#define VANTREL_ENUM_NAMES(Enum, ...)                                       \
    template <>                                                             \
    struct vantrel::EnumNames<Enum> {                                       \
        static constexpr std::array<std::string_view, std::size({__VA_ARGS__})> names{__VA_ARGS__}; \
    }

// Only the members that belong to `kind` are set and the rest stay null, so check the kind before
// calling one. Enum, Ref and Asset set `copy` as well as the plain kinds; List and Struct do not,
// and have to be copied through their parts.
struct FieldType {
    FieldKind kind;
    const char* name;
    void (*copy)(void* dst, const void* src) = nullptr;  // plain value kinds
    // Enum
    const std::string_view* enum_names = nullptr;
    size_t enum_count = 0;
    int (*get_enum)(const void*) = nullptr;
    void (*set_enum)(void*, int) = nullptr;
    // Ref: assigns a target (a game object or component; a game object stands for its component of the type).
    bool (*assign_ref)(void* field, Object* target) = nullptr;
    Object* (*get_ref)(const void* field) = nullptr;
    // List
    const FieldType* element = nullptr;
    size_t (*list_size)(const void*) = nullptr;
    void (*list_resize)(void*, size_t) = nullptr;
    void* (*list_at)(void*, size_t) = nullptr;
    // An empty list of the same type, and a swap with it: content reads a list aside and keeps it only
    // when every element is good.
    std::shared_ptr<void> (*list_make)() = nullptr;
    void (*list_swap)(void*, void*) = nullptr;
    // Struct
    void (*visit)(void*, Fields&) = nullptr;
    // Asset: loaded by name through its type's loader.
    bool (*load_asset)(void*, std::string_view name) = nullptr;
    std::string (*asset_name)(const void*) = nullptr;
};

// Owns nothing: the name and the object behind the address must outlive it, while the descriptor
// is a static that lasts as long as the program.
struct FieldRef {
    const char* name;
    void* address;
    const FieldType* type;
};

Object* ResolveRefTarget(Object* target, bool want_game_object, bool (*accepts)(Object*));

template <class T>
struct AssetHandle;

// Declared without a body, so a member of a type that has no specialisation, such as double, fails
// to compile instead of being skipped at run time.
template <class T, class = void>
struct FieldTypeOf;

template <class T>
const FieldType& FieldTypeFor() {
    return FieldTypeOf<T>::Get();
}

#define VANTREL_PLAIN_FIELD(T, Kind)                                                                   \
    template <>                                                                                        \
    struct FieldTypeOf<T> {                                                                            \
        static const FieldType& Get() {                                                                \
            static const FieldType t{FieldKind::Kind, #T,                                              \
                                     [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); }}; \
            return t;                                                                                  \
        }                                                                                              \
    };
VANTREL_PLAIN_FIELD(int, Int)
VANTREL_PLAIN_FIELD(float, Float)
VANTREL_PLAIN_FIELD(bool, Bool)
VANTREL_PLAIN_FIELD(std::string, String)
VANTREL_PLAIN_FIELD(glm::vec2, Vec2)
VANTREL_PLAIN_FIELD(glm::vec3, Vec3)
VANTREL_PLAIN_FIELD(glm::vec4, Vec4)
VANTREL_PLAIN_FIELD(glm::quat, Quat)
VANTREL_PLAIN_FIELD(Color, Color)
#undef VANTREL_PLAIN_FIELD

template <class E>
struct FieldTypeOf<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& Get() {
        // Filled by a lambda that runs once, on first use, so the finished descriptor can be const
        // and its address stays good to keep.
        static const FieldType t = [] {
            FieldType f{FieldKind::Enum, "enum"};
            f.copy = [](void* d, const void* s) { *static_cast<E*>(d) = *static_cast<const E*>(s); };
            f.enum_names = EnumNames<E>::names.data();
            f.enum_count = EnumNames<E>::names.size();
            f.get_enum = [](const void* v) { return int(*static_cast<const E*>(v)); };
            // A bare cast without a range check; FieldCodec compares the number with enum_count
            // before it calls this.
            f.set_enum = [](void* v, int i) { *static_cast<E*>(v) = E(i); };
            return f;
        }();
        return t;
    }
};

template <class T>
struct FieldTypeOf<Ref<T>> {
    static const FieldType& Get() {
        static const FieldType t = [] {
            FieldType f{FieldKind::Ref, "Ref"};
            f.copy = [](void* d, const void* s) { *static_cast<Ref<T>*>(d) = *static_cast<const Ref<T>*>(s); };
            f.assign_ref = [](void* field, Object* target) {
                // Needs T's full definition for the dynamic_cast, so a forward declaration is not
                // enough where such a field is visited.
                Object* resolved = ResolveRefTarget(target, std::is_same_v<T, GameObject>,
                                                    [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
                // Tells "no target given", which clears the field and succeeds, from "nothing
                // suitable on the target", which leaves the field as it was.
                if (!resolved && target) return false;
                *static_cast<Ref<T>*>(field) = dynamic_cast<T*>(resolved);
                return true;
            };
            f.get_ref = [](const void* field) -> Object* { return static_cast<const Ref<T>*>(field)->get(); };
            return f;
        }();
        return t;
    }
};

template <class T>
struct FieldTypeOf<std::vector<T>> {
    static const FieldType& Get() {
        static const FieldType t = [] {
            FieldType f{FieldKind::List, "List"};
            // Asks for the element's descriptor while this one is being built. A struct may still
            // hold a list of itself, because a struct's descriptor does not look at its members
            // until `visit` is called.
            f.element = &FieldTypeFor<T>();
            f.list_size = [](const void* v) { return static_cast<const std::vector<T>*>(v)->size(); };
            f.list_resize = [](void* v, size_t n) { static_cast<std::vector<T>*>(v)->resize(n); };
            // The pointer holds only until the next resize or swap. A bool list cannot be built
            // this way, since std::vector<bool> has no addressable elements.
            f.list_at = [](void* v, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(v))[i]; };
            // The shared_ptr<void> remembers how to delete the real vector, so the caller can drop
            // it without knowing T.
            f.list_make = [] { return std::shared_ptr<void>(std::make_shared<std::vector<T>>()); };
            // Both pointers must be vectors of this same T, as one made by this descriptor's
            // list_make is.
            f.list_swap = [](void* a, void* b) {
                static_cast<std::vector<T>*>(a)->swap(*static_cast<std::vector<T>*>(b));
            };
            return f;
        }();
        return t;
    }
};

// A plain data struct with its own `void Visit(Fields&)` nests as an object in content.
template <class T>
struct FieldTypeOf<T, std::enable_if_t<std::is_class_v<T> && requires(T& t, Fields& f) { t.Visit(f); } &&
                                         !std::is_base_of_v<Component, T>>> {
    static const FieldType& Get() {
        static const FieldType t = [] {
            FieldType f{FieldKind::Struct, "struct"};
            f.visit = [](void* v, Fields& fields) { static_cast<T*>(v)->Visit(fields); };
            return f;
        }();
        return t;
    }
};

// Shared, immutable content (clips, sprites, texts, templates, controllers) named in content by a string.
// T provides `static std::shared_ptr<const T> LoadAsset(std::string_view name)`.
template <class T>
class Asset {
public:
    Asset() = default;
    explicit Asset(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    const T* get() const { return value_.get(); }
    // Must not be used on an empty asset; test it with the bool conversion first.
    const T* operator->() const { return value_.get(); }
    const T& operator*() const { return *value_; }
    explicit operator bool() const { return bool(value_); }
    const std::shared_ptr<const T>& shared() const { return value_; }
    // Compares which object is held, not its content: two separately loaded copies of the same
    // data are unequal.
    bool operator==(const Asset& o) const { return value_ == o.value_; }

private:
    std::shared_ptr<const T> value_;
};

template <class T>
struct FieldTypeOf<Asset<T>> {
    static const FieldType& Get() {
        static const FieldType t = [] {
            FieldType f{FieldKind::Asset, "Asset"};
            f.copy = [](void* d, const void* s) { *static_cast<Asset<T>*>(d) = *static_cast<const Asset<T>*>(s); };
            f.load_asset = [](void* field, std::string_view name) {
                auto loaded = T::LoadAsset(name);
                // A failed load leaves the field's present asset in place.
                if (loaded) *static_cast<Asset<T>*>(field) = Asset<T>(loaded);
                return bool(loaded);
            };
            f.asset_name = [](const void* field) -> std::string {
                auto& a = *static_cast<const Asset<T>*>(field);
                // An empty field gives an empty name. T has to provide AssetName() besides
                // LoadAsset.
                return a ? a->AssetName() : std::string();
            };
            return f;
        }();
        return t;
    }
};

// Holds addresses inside the visited object, so a collected list is only good while that object
// lives and stays where it is. Names are kept as pointers, which suits string literals.
class Fields {
public:
    template <class T>
    void operator()(const char* name, T& value) {
        list_.push_back({name, &value, &FieldTypeFor<T>()});
    }
    const std::vector<FieldRef>& list() const { return list_; }
    // Null when no field has the name, and the first declared when several do. The pointer leads
    // into the list, so adding another field may invalidate it.
    const FieldRef* Find(std::string_view name) const;

private:
    std::vector<FieldRef> list_;
};

}  // namespace vantrel
