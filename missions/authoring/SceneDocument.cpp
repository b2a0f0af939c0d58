/*
 * Holds a scene as an ordered JSON tree and addresses its objects by JSON pointer. Load passes the
 * text to Parse, which checks the outer shape once; the walks, names and references that follow
 * rely on that check. Objects is the base walk, used by the component search and by id collection.
 * RefTo tests its paths by the same rules Resolve follows when it reads them.
 */
#include "missions/authoring/SceneDocument.h"

#include <cstdio>
#include <fstream>
#include <set>

#include "platform/content/Content.h"

namespace vantrel {

bool SceneDocument::Load(std::string_view scene_name, std::string& error) {
    std::string relative = "scenes/" + std::string(scene_name) + ".json";
    path_ = Content::PathOf(relative);
    auto text = Content::ReadText(relative);
    if (!text) {
        error = path_ + ": cannot read the scene file";
        return false;
    }
    return Parse(*text, relative, error);
}

bool SceneDocument::Parse(std::string_view text, std::string label, std::string& error) {
    label_ = std::move(label);
    original_ = std::string(text);
    // The JSON dump does not end in a line feed, so the file's own ending is remembered here and
    // put back by Text. Otherwise Changed would report an untouched file as edited.
    trailing_newline_ = !text.empty() && text.back() == '\n';
    doc_ = Doc::parse(text, nullptr, false);
    if (doc_.is_discarded()) {
        error = label_ + ": not valid JSON";
        return false;
    }
    // The order matters: contains guards the non-const [] lookup, which would add a null "objects"
    // to an object lacking it.
    if (!doc_.is_object() || !doc_.contains("objects") || !doc_["objects"].is_array()) {
        error = label_ + ": a scene is an object with an \"objects\" list";
        return false;
    }
    return true;
}

std::string SceneDocument::Text() const {
    std::string out = doc_.dump(2, ' ', false, Doc::error_handler_t::replace);
    if (trailing_newline_) out += '\n';
    return out;
}

bool SceneDocument::Save(std::string& error) const {
    if (path_.empty()) {
        error = label_ + ": not read from a file";
        return false;
    }
    std::string temporary = path_ + ".author-tmp";
    {
        // The inner block closes the stream before the rename. Until then the scene file is
        // untouched, so a failed write costs only the temporary.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::string text = Text();
        out.write(text.data(), std::streamsize(text.size()));
        // Flushing first brings buffered write errors, such as a full disk, into the check below.
        out.flush();
        if (!out) {
            error = temporary + ": cannot write";
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        error = path_ + ": cannot replace the scene file";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Walks depth first with an explicit stack. Pushing each list backwards makes it pop in file
// order: A with children a1 and a2, then B, gives A, a1, a2, B. Entries that are not objects are
// skipped, but the indexes of the others still count them.
std::vector<SceneDocument::Pointer> SceneDocument::Objects() const {
    std::vector<Pointer> out;
    std::vector<Pointer> stack;
    const Doc& objects = doc_["objects"];
    for (size_t i = objects.size(); i-- > 0;) stack.push_back(Pointer("/objects") / i);
    while (!stack.empty()) {
        Pointer p = stack.back();
        stack.pop_back();
        const Doc& node = doc_.at(p);
        if (!node.is_object()) continue;
        out.push_back(p);
        auto it = node.find("children");
        if (it == node.end() || !it->is_array()) continue;
        for (size_t i = it->size(); i-- > 0;) stack.push_back(p / "children" / i);
    }
    return out;
}

std::optional<std::pair<SceneDocument::Pointer, size_t>> SceneDocument::FindComponent(std::string_view type) const {
    for (const Pointer& p : Objects()) {
        const Doc& node = doc_.at(p);
        auto it = node.find("components");
        if (it == node.end() || !it->is_array()) continue;
        for (size_t i = 0; i < it->size(); ++i) {
            const Doc& c = (*it)[i];
            if (c.is_object() && c.contains("type") && c["type"].is_string() && c["type"].get<std::string>() == type)
                return std::make_pair(p, i);
        }
    }
    return std::nullopt;
}

std::vector<SceneDocument::Pointer> SceneDocument::Children(const Pointer& node) const {
    std::vector<Pointer> out;
    const Doc& n = doc_.at(node);
    auto it = n.find("children");
    if (it == n.end() || !it->is_array()) return out;
    for (size_t i = 0; i < it->size(); ++i)
        if ((*it)[i].is_object()) out.push_back(node / "children" / i);
    return out;
}

std::string SceneDocument::NameOf(const Doc& node) const {
    if (!node.is_object()) return {};
    if (auto it = node.find("name"); it != node.end() && it->is_string()) return it->get<std::string>();
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        std::string name = it->get<std::string>();
        auto cached = template_names_.find(name);
        if (cached != template_names_.end()) return cached->second;
        std::string found = "GameObject";
        if (auto text = Content::ReadText("templates/" + name + ".json")) {
            Doc t = Doc::parse(*text, nullptr, false);
            if (t.is_object() && t.contains("name") && t["name"].is_string()) found = t["name"].get<std::string>();
        }
        // Failures are remembered as the default too, so a template file is read at most once per
        // document object.
        template_names_[name] = found;
        return found;
    }
    return "GameObject";
}

// Climbs two pointer steps per object, from /objects/0/children/1 through its list to /objects/0,
// and stops when the list is not called children. Names are gathered leaf first and joined in
// reverse.
std::string SceneDocument::PathOf(const Pointer& node) const {
    std::vector<std::string> names;
    Pointer p = node;
    while (!p.empty()) {
        names.push_back(NameOf(p));
        Pointer list = p.parent_pointer();
        if (list.empty() || list.back() != "children") break;
        p = list.parent_pointer();
    }
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
}

// emplace keeps the first holder of a duplicate id in file order. A component's id maps to the
// object that owns it, so Resolve accepts component ids and EnsureId avoids them as well.
void SceneDocument::CollectIds(std::map<std::string, Pointer>& ids) const {
    for (const Pointer& p : Objects()) {
        const Doc& node = doc_.at(p);
        if (auto it = node.find("id"); it != node.end() && it->is_string()) ids.emplace(it->get<std::string>(), p);
        auto comps = node.find("components");
        if (comps == node.end() || !comps->is_array()) continue;
        for (const Doc& c : *comps)
            if (c.is_object())
                if (auto id = c.find("id"); id != c.end() && id->is_string()) ids.emplace(id->get<std::string>(), p);
    }
}

// For "door/panel" the part before the slash must be a known id, and each later part picks the
// first child with that name. Empty parts are skipped, so "door//panel" means the same; a name
// without a match gives nullopt.
std::optional<SceneDocument::Pointer> SceneDocument::Resolve(std::string_view ref) const {
    std::map<std::string, Pointer> ids;
    CollectIds(ids);
    size_t slash = ref.find('/');
    auto it = ids.find(std::string(ref.substr(0, slash)));
    if (it == ids.end()) return std::nullopt;
    Pointer at = it->second;
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : ref.substr(slash + 1);
    while (!rest.empty()) {
        size_t next = rest.find('/');
        std::string_view part = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        if (part.empty()) continue;
        std::optional<Pointer> found;
        for (const Pointer& child : Children(at))
            if (NameOf(child) == part) {
                found = child;
                break;
            }
        if (!found) return std::nullopt;
        at = *found;
    }
    return at;
}

// Each run of other characters becomes at most one underscore, and trailing underscores are
// dropped: "Big Door!" gives Big_Door, or Big_Door_2 if that is taken. A hint with no usable
// character gives object.
std::string SceneDocument::EnsureId(const Pointer& node, std::string_view hint) {
    Doc& n = doc_.at(node);
    if (auto it = n.find("id"); it != n.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    std::string base;
    for (char c : hint) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (plain)
            base += c;
        else if (!base.empty() && base.back() != '_')
            base += '_';
    }
    while (!base.empty() && base.back() == '_') base.pop_back();
    if (base.empty()) base = "object";
    std::map<std::string, Pointer> ids;
    CollectIds(ids);
    std::string id = base;
    for (int k = 2; ids.count(id); ++k) id = base + "_" + std::to_string(k);
    // The id goes first, where the scene files keep it.
    Doc rebuilt = Doc::object();
    rebuilt["id"] = id;
    for (auto& [key, value] : n.items())
        if (key != "id") rebuilt[key] = value;
    // References to the node's members end here, while its Pointer stays valid because the node
    // keeps its place.
    n = std::move(rebuilt);
    return id;
}

std::string SceneDocument::RefTo(const Pointer& node) {
    const Doc& n = doc_.at(node);
    if (auto it = n.find("id"); it != n.end() && it->is_string() && !it->get<std::string>().empty())
        return it->get<std::string>();
    // A child of an object with an id is named by its path below it, when the names lead there unambiguously.
    std::vector<Pointer> route{node};
    Pointer p = node;
    while (true) {
        Pointer list = p.parent_pointer();  // "/.../children"
        if (list.empty() || list.back() != "children") break;
        Pointer parent = list.parent_pointer();
        route.push_back(parent);
        const Doc& pn = doc_.at(parent);
        if (auto it = pn.find("id"); it != pn.end() && it->is_string() && !it->get<std::string>().empty()) {
            std::string ref = it->get<std::string>();
            bool ok = true;
            // route runs from the node up to the ancestor, so counting down builds the path from
            // the top: handle, panel, door becomes "door/panel/handle".
            for (size_t i = route.size() - 1; i-- > 0 && ok;) {
                std::string name = NameOf(route[i]);
                // Resolve splits at slashes and skips empty parts, so such names could not be
                // found again.
                if (name.empty() || name.find('/') != std::string::npos) ok = false;
                for (const Pointer& sibling : Children(route[i + 1])) {
                    // Only earlier siblings matter, as Resolve takes the first match.
                    if (sibling == route[i]) break;
                    if (NameOf(sibling) == name) ok = false;
                }
                ref += "/" + name;
            }
            if (ok) return ref;
            break;
        }
        p = parent;
    }
    // Reached when no ancestor has an id or the nearest one gives no clear path; farther ancestors
    // are not tried. This changes the document.
    return EnsureId(node, NameOf(node));
}

}  // namespace vantrel
