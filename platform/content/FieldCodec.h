#pragma once
// Reads content fields from JSON into a component (or any field list) and writes them back: the one place that
// knows how each kind of field is spelt in a content file, and how a bad value is reported.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/content/Fields.h"
#include "platform/content/Json.h"

namespace vantrel {

// The ids of one build: content names objects and components by id, and references name them back.
using ContentIds = std::unordered_map<std::string, Object*>;

class FieldCodec {
public:
    // `label` names the file in messages; references resolve through `ids` (without any, every one dangles).
    explicit FieldCodec(std::string label, const ContentIds* ids = nullptr)
        : label_(std::move(label)), ids_(ids) {}
    FieldCodec(const FieldCodec&) = delete;
    FieldCodec& operator=(const FieldCodec&) = delete;

    // A component's entry in a content file: each key sets the field of its name ("type" and "id" belong to the
    // tree builder, "enabled" switches the component). A bad value is logged with the file, object and field,
    // counted, and the default stays; an unknown key is a warning.
    void ApplyComponent(const Json& entry, Component& component);
    // The same for a plain field list (state behaviours of animator controllers); `object` must be an object.
    void ApplyFields(const Json& object, const Fields& fields);
    // One value into a field: an error text, empty on success (the field is then untouched).
    std::string Read(const Json& value, void* address, const FieldType& type);

    static Json Write(const void* address, const FieldType& type);
    // Every content field of the component, as a JSON object.
    static Json WriteFields(Component& component);

    // The value readers the tree builder shares for an object's own keys (position, layer, ...).
    static bool ReadFloat(const Json& v, float& out);
    // Writes all n (at most 4) values, from [a, b, ...] or {"x": a, "y": b, ...}; on any bad one, none.
    static bool ReadFloats(const Json& v, float* out, size_t n);
    static bool ReadInt(const Json& v, int& out);

    const std::string& label() const { return label_; }
    int errors() const { return errors_; }
    // Logs an error about the content (the builder's own keys) and counts it.
    void Error(const std::string& message);

private:
    struct ObjectStyle;
    // The one loop over a JSON object of fields: the component entries, plain field lists and nested structs all
    // go through it. `where_` holds the object's place on entry and again on return.
    std::string ApplyObject(const Json& object, const Fields& fields, const ObjectStyle& style,
                            Component* component);
    Object* Resolve(const std::string& id) const;

    std::string label_;
    const ContentIds* ids_;
    int errors_ = 0;
    // Where the value being read sits ("file: object path .field.sub[2]"), for the messages about it.
    std::string where_;
};

}  // namespace vantrel
