/*
 * Keeps copies of template objects under string keys, handing them out and taking them back rather
 * than creating and destroying them during play. Init fills three tables that share their keys:
 * the object lists, the templates and the parent transforms; the other methods find no key until
 * it has run. A node's active flag, together with a check for destroyed objects, decides what Pop
 * may hand out, so users must give objects back through Return. A key with no free object grows by
 * one copy.
 */
#include "core/MonoPull.h"

#include "platform/animation/Animator.h"
#include "platform/base/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Behaviour.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(MonoPull);

namespace {
// An object marked for destruction may still be reachable through its Ref, so the null test alone
// is not enough.
bool Gone(const Ref<GameObject>& obj) {
    return !obj || obj->destroy_pending();
}
}  // namespace

void MonoPull::Init() {
    // Instance is renewed on each call, but the tables are built once; building them again would
    // forget which objects are handed out.
    Instance = this;
    if (initialised) return;
    initialised = true;
    hash.clear();
    aux.clear();
    group_of.clear();

    // The groups are read before anything is added under this object, so only authored children count.
    Transform& self = transform();
    std::vector<Transform*> authored;
    for (int i = 0; i < self.childCount(); ++i) authored.push_back(self.GetChild(i));
    for (Transform* group : authored) {
        const std::string& key = group->gameObject().name();
        if (hash.count(key)) {
            Log::Error(Str("MonoPull: ", gameObject().Path(), " has two groups named '", key,
                           "'; the second is ignored"));
            continue;
        }
        // The first child is the template and is not handed out; the others become free stock. A
        // group of four children gives one template and three objects.
        GameObject* template_obj = group->childCount() > 0 ? &group->GetChild(0)->gameObject() : nullptr;
        AddKey(key, template_obj, *group);
        NodeList& nodes = hash[key];
        for (int i = 1; i < group->childCount(); ++i)
            nodes.push_back({&group->GetChild(i)->gameObject(), false});
    }
    // Declared groups come last, so on a shared key the authored group stays and the declared one
    // is reported and ignored.
    for (const PullGroup& group : groups) AddDeclaredGroup(group);
}

void MonoPull::AddKey(const std::string& key, GameObject* template_obj, Transform& group) {
    if (!template_obj) Log::Error(Str("MonoPull: key '", key, "' has no template; it cannot grow"));
    // Creates an empty list even when there is no template, so the key is known to later lookups.
    hash[key];
    aux[key] = template_obj;
    group_of[key] = &group;
}

void MonoPull::AddDeclaredGroup(const PullGroup& group) {
    if (group.key.empty() || hash.count(group.key)) {
        Log::Error(Str("MonoPull: ", gameObject().Path(), " declares a group with ",
                       group.key.empty() ? "no key" : "the duplicate key '" + group.key + "'", "; ignored"));
        return;
    }
    Transform& holder = GameObject::Create(group.key, &transform()).transform();
    // A source object takes precedence over the prefab and stays where it is in the scene.
    GameObject* template_obj = group.source.get();
    if (!template_obj && group.prefab) {
        // A template file becomes an inactive object at the head of its group, as an authored one would be.
        template_obj = Instantiate(group.prefab, &Staging());
        if (template_obj) {
            // Switched off before it leaves the inactive staging holder; in the opposite order it
            // could wake on arriving under the group.
            template_obj->SetActive(false);
            template_obj->transform().SetParent(&holder, false);
        }
    }
    AddKey(group.key, template_obj, holder);
    // Testing the template keeps a key without one from logging a failure for each of its count
    // copies, as AddKey has already reported it.
    for (int i = 0; i < group.count && aux[group.key]; ++i) Extend(group.key);
}

// Made on first use and kept inactive, so what is built under it stays inactive in the scene until
// it is moved out.
Transform& MonoPull::Staging() {
    if (!staging) {
        GameObject& holder = GameObject::Create("MonoPull staging", &transform());
        holder.SetActive(false);
        staging = &holder;
    }
    return staging->transform();
}

// The lookup behind Extend, Pop and Return. Null means an unknown key that has already been
// logged, so callers just give up.
MonoPull::NodeList* MonoPull::Nodes(std::string_view key, const char* operation) {
    auto it = hash.find(key);
    if (it != hash.end()) return &it->second;
    Log::Error(Str("MonoPull.", operation, ": no key '", key, "'",
                   initialised ? "" : " (the pool has not been initialised)"));
    return nullptr;
}

// Builds a copy but does not list it: the caller must put it into a node. Null when the template
// or the group is missing or no longer exists.
GameObject* MonoPull::MakeInstance(std::string_view key) {
    auto t = aux.find(key);
    auto g = group_of.find(key);
    GameObject* template_obj = t != aux.end() ? t->second.get() : nullptr;
    Transform* group = g != group_of.end() ? g->second.get() : nullptr;
    if (!template_obj || !group) {
        Log::Error(Str("MonoPull: key '", key, "' has no template left to copy"));
        return nullptr;
    }
    const Transform& from = template_obj->transform();
    GameObject& copy = Instantiate(*template_obj, from.position(), from.rotation(), &Staging());
    // Free objects are inactive; building under the inactive holder keeps the copy from waking before its
    // Pop.
    copy.SetActive(false);
    copy.transform().SetParent(group, true);
    // Ready now, at load, rather than at its first hand-out in the middle of play.
    for (Animator* animator : copy.GetComponentsInChildren<Animator>(true)) animator->Prepare();
    for (Behaviour* behaviour : copy.GetComponentsInChildren<Behaviour>(true)) behaviour->ReserveAhead();
    for (Rigidbody* body : copy.GetComponentsInChildren<Rigidbody>(true)) PhysicsWorld::Prepare(*body);
    return &copy;
}

// Returns a copy of the new node, so changing it does not change the pool; an empty node means
// failure.
MonoPull::PullNode MonoPull::Extend(std::string_view key) {
    NodeList* nodes = Nodes(key, "Extend");
    if (!nodes) return {};
    GameObject* made = MakeInstance(key);
    if (!made) return {};
    nodes->push_back({made, false});
    return nodes->back();
}

// Takes the first node that is free or whose object was destroyed, and adds a new one only when
// there is neither. Null for an unknown key or a failed copy.
GameObject* MonoPull::Pop(std::string_view key) {
    NodeList* nodes = Nodes(key, "Pop");
    if (!nodes) return nullptr;
    PullNode* node = nullptr;
    for (PullNode& n : *nodes) {
        // An object destroyed behind the pool's back can never come back, so its node is reused.
        if (!n.active || Gone(n.obj)) {
            node = &n;
            break;
        }
    }
    if (node && Gone(node->obj)) {
        Log::Warning(
            Str("MonoPull: an object of key '", key, "' was destroyed outside the pool; replacing it"));
        GameObject* made = MakeInstance(key);
        // On failure the node keeps its dead object, so the next Pop comes here again and retries.
        if (!made) return nullptr;
        node->obj = made;
    }
    if (!node) {
        GameObject* made = MakeInstance(key);
        if (!made) return nullptr;
        nodes->push_back({made, false});
        // Taken after push_back, which can move the whole list.
        node = &nodes->back();
    }
    node->active = true;
    node->obj->SetActive(true);
    return node->obj.get();
}

// Only the list of the given key is searched, so an object of another key is reported and not
// switched off. Returning an object that is already free is accepted silently.
void MonoPull::Return(GameObject* obj, std::string_view key) {
    if (!obj) {
        Log::Error(Str("MonoPull.Return: no object given for key '", key, "'"));
        return;
    }
    NodeList* nodes = Nodes(key, "Return");
    if (!nodes) return;
    for (PullNode& n : *nodes)
        if (n.obj == obj) {
            n.active = false;
            obj->SetActive(false);
            return;
        }
    Log::Error(Str("MonoPull.Return: ", obj->Path(), " is not an object of key '", key, "'; left as it is"));
}

// For callers that do not know the key: it searches list after list, so the overload with a key is
// cheaper in a large pool.
void MonoPull::Return(GameObject* obj) {
    if (!obj) {
        Log::Error("MonoPull.Return: no object given");
        return;
    }
    for (auto& [key, nodes] : hash)
        for (const PullNode& n : nodes)
            if (n.obj == obj) {
                Return(obj, key);
                return;
            }
    Log::Error(Str("MonoPull.Return: ", obj->Path(), " does not belong to the pool; left as it is"));
}

// Counts free and handed-out nodes alike; an unknown key gives 0 without a log entry.
int MonoPull::Count(std::string_view key) const {
    auto it = hash.find(key);
    return it != hash.end() ? int(it->second.size()) : 0;
}

const std::vector<MonoPull::PullNode>& MonoPull::Objects(std::string_view key) const {
    // Static, so the reference returned for an unknown key stays valid after the call.
    static const NodeList none;
    auto it = hash.find(key);
    return it != hash.end() ? it->second : none;
}

std::vector<std::string> MonoPull::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(hash.size());
    for (const auto& [key, nodes] : hash) keys.push_back(key);
    return keys;
}

}  // namespace vantrel
