#pragma once
// The game scene's pool of reusable objects, keyed by name: objects are handed out active and taken back
// inactive, and grow from their key's template on demand; the pool never destroys them.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Object.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

class MonoPull : public Component {
public:
    struct PullNode {
        Ref<GameObject> obj;
        // True while the object is handed out.
        bool active = false;
    };

    // A key declared in content rather than by a child group: its template is a template file or an object
    // of the scene, and `count` instances are made when the pool starts.
    struct PullGroup {
        std::string key;
        Asset<Prefab> prefab;
        Ref<GameObject> source;
        int count = 0;

        void Visit(Fields& f) {
            f("key", key);
            f("template", prefab);
            f("object", source);
            f("count", count);
        }
    };

    // Reads as empty once the pool's scene is gone.
    static inline Ref<MonoPull> Instance;

    std::vector<PullGroup> groups;

    void Visit(Fields& f) override { f("groups", groups); }

    // Builds the pool from the child groups (child 0 the template, the rest ready-made instances) and from
    // `groups`, and makes this the Instance. A second call keeps the pool as it is.
    void Init();
    // An object of the key, activated; null (with an error line) for a key the pool does not have.
    GameObject* Pop(std::string_view key);
    // Takes an object back and deactivates it.
    void Return(GameObject* obj, std::string_view key);
    void Return(GameObject* obj);
    // One more instance of the key, free; an empty node for an unknown key.
    PullNode Extend(std::string_view key);

    // Objects the pool owns for the key (free and handed out); 0 for an unknown key.
    int Count(std::string_view key) const;
    // Every key the pool has, in name order.
    std::vector<std::string> Keys() const;
    // What the pool owns for the key, free and handed out, in its order; empty for an unknown key.
    const std::vector<PullNode>& Objects(std::string_view key) const;
    // Calls fn(key, node) for each object the pool owns under each distinct key of `keys` (strings or views),
    // keys in the order they first appear, each key's objects in the pool's order.
    template <class Keys, class Fn>
    void ForEachOwned(const Keys& keys, Fn&& fn) const {
        std::vector<std::string_view> seen;
        for (const auto& key : keys) {
            const std::string_view name = key;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            for (const PullNode& node : Objects(name)) fn(name, node);
        }
    }

private:
    using NodeList = std::vector<PullNode>;
    NodeList* Nodes(std::string_view key, const char* operation);
    // Makes an inactive copy of the key's template under its group, or null when the key has no template.
    GameObject* MakeInstance(std::string_view key);
    void AddKey(const std::string& key, GameObject* template_obj, Transform& group);
    void AddDeclaredGroup(const PullGroup& group);
    Transform& Staging();

    std::map<std::string, NodeList, std::less<>> hash;
    std::map<std::string, Ref<GameObject>, std::less<>> aux;
    // The group each key's new instances go under.
    std::map<std::string, Ref<Transform>, std::less<>> group_of;
    // An inactive holder: copies are built under it so that they never wake before they are first handed out.
    Ref<GameObject> staging;
    bool initialised = false;
};

}  // namespace vantrel
