#pragma once
// A scene file as the authoring tool edits it: the JSON document itself, so that everything the tool does not
// touch is written back as it was read. Objects are addressed by JSON pointers; references are written in the
// loader's form, an object id optionally followed by "/child/path".
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

class SceneDocument {
public:
    using Doc = nlohmann::ordered_json;
    using Pointer = Doc::json_pointer;

    // Reads content/scenes/NAME.json; false with `error` when it is missing or not a scene.
    bool Load(std::string_view scene_name, std::string& error);
    bool Parse(std::string_view text, std::string label, std::string& error);
    // The document as text, in the layout the scene files use (two-space indent), invalid UTF-8 replaced.
    std::string Text() const;
    // Whether Text() differs from what was read.
    bool Changed() const { return Text() != original_; }
    // Writes the file in one step (a temporary beside it, then renamed over it).
    bool Save(std::string& error) const;

    const std::string& label() const { return label_; }
    const std::string& path() const { return path_; }
    Doc& root() { return doc_; }

    Doc& At(const Pointer& node) { return doc_.at(node); }
    // Every object of the file, parents before children, in file order.
    std::vector<Pointer> Objects() const;
    // The first object whose own component list holds the type, and that component's index.
    std::optional<std::pair<Pointer, size_t>> FindComponent(std::string_view type) const;
    Doc& Component(const std::pair<Pointer, size_t>& at) { return doc_.at(at.first)["components"][at.second]; }
    // Direct children listed in the file.
    std::vector<Pointer> Children(const Pointer& node) const;

    // The object's name: its own, else its template's, else the engine's default.
    std::string NameOf(const Doc& node) const;
    std::string NameOf(const Pointer& node) const { return NameOf(doc_.at(node)); }
    // "Parent/Child" names from the scene root, for messages.
    std::string PathOf(const Pointer& node) const;

    // The object a reference names, if it is an object of this file.
    std::optional<Pointer> Resolve(std::string_view ref) const;
    // A reference to the object; gives it (or the nearest ancestor route) an id when it has none.
    std::string RefTo(const Pointer& node);
    // The object's id, adding one made from `hint` when it has none.
    std::string EnsureId(const Pointer& node, std::string_view hint);

private:
    void CollectIds(std::map<std::string, Pointer>& ids) const;

    Doc doc_;
    std::string label_;
    std::string path_;
    std::string original_;
    bool trailing_newline_ = true;
    mutable std::map<std::string, std::string> template_names_;
};

}  // namespace vantrel
