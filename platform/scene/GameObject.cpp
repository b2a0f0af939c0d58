/*
 * Builds and rearranges the tree of game objects, wakes and switches their components, and finds
 * or messages objects in it. Each object is owned by its parent's child list or its scene's root
 * list, so creating, moving and destroying mean handing a unique_ptr between lists. Activity in
 * the hierarchy is derived from an object's own switch and its parent or scene; after either
 * changes, RefreshHierarchyActive compares and walks the branch if needed. Callbacks may alter the
 * tree at almost any step, so the walks check their objects again after each one.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/LayerChanges.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace vantrel {

namespace {
// Takes the object out of the list without destroying it; null means the list does not own it.
std::unique_ptr<GameObject> Extract(std::vector<std::unique_ptr<GameObject>>& list, GameObject* object) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

// Clamps the index to the list: with three entries, -1 inserts at 0 and 1 << 30 at 3, the end.
void Insert(std::vector<std::unique_ptr<GameObject>>& list, std::unique_ptr<GameObject> object, int index) {
    size_t at = index < 0 ? 0 : std::min(size_t(index), list.size());
    list.insert(list.begin() + long(at), std::move(object));
}
}  // namespace

GameObject::GameObject() {
    auto t = std::make_unique<Transform>();
    t->game_object_ = this;
    t->object_transform_ = t.get();
    t->type_ = ComponentRegistry::Find(typeid(Transform));
    // The transform holds the address of parent_, so it sees later moves by itself; root_ is a
    // copy that SetParentField must keep in step.
    t->object_parent_ = &parent_;
    t->root_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

void GameObject::SetParentField(GameObject* parent) {
    parent_ = parent;
    transform_->root_ = parent == nullptr;
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of addition, the Transform last.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    std::unique_ptr<GameObject> object(new GameObject());
    object->name_ = std::move(name);
    return object;
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> owned = CreateDetached(std::move(name));
    GameObject& object = *owned;
    if (parent) {
        GameObject& p = parent->gameObject();
        object.scene_ = p.scene_;
        object.SetParentField(&p);
        p.children_.push_back(std::move(owned));
    } else {
        Scene& scene = Engine::Get().activeScene();
        object.scene_ = &scene;
        scene.roots_.push_back(std::move(owned));
    }
    // Scene and parent must be set and the object listed by now, as the refresh derives activity
    // from them.
    object.RefreshHierarchyActive();
    return object;
}

namespace {
// Counts real changes only: setting the layer an object already has, or one out of range, leaves
// it alone.
uint64_t layer_changes = 0;
}  // namespace

uint64_t LayerChangeCount() { return layer_changes; }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error(Str("Layer ", layer, " is out of range 0..31 on ", Path()));
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    ++layer_changes;
    // Physics files colliders by layer; one it no longer checks each step must hear of the change.
    if (transform_->watcher_) transform_->TellWatcher();
}

// Built from the leaf upwards: c, then b/c, then a/b/c.
std::string GameObject::Path() const {
    std::string path = name_;
    for (GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// On an active object Awake and OnEnable run before this returns; on an inactive one the component
// waits for ActivateTrees to wake it.
void GameObject::Attach(std::unique_ptr<Component> component, const std::type_info& type) {
    Component& c = *component;
    c.game_object_ = this;
    c.object_transform_ = transform_;
    if (!c.type_) c.type_ = ComponentRegistry::Find(type);
    components_.push_back(std::move(component));
    if (active_in_hierarchy_) {
        c.MarkAwoken();
        c.Awake();
        // Awake may have switched the object or this component off, so both are read again.
        if (active_in_hierarchy_ && c.enabled_) c.SetLive(true);
    }
}

Component* GameObject::AddComponent(std::string_view type_name) {
    const ComponentType* type = ComponentRegistry::Find(type_name);
    if (!type) {
        Log::Error(Str("Unknown component type '", type_name, "' on ", Path()));
        return nullptr;
    }
    std::unique_ptr<Component> c = type->create();
    Component* raw = c.get();
    // Set before Attach, which then skips its own lookup, and so that Awake already sees the type.
    raw->type_ = type;
    Attach(std::move(c), typeid(*raw));
    return raw;
}

void GameObject::SetActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    RefreshHierarchyActive();
}

// A root counts as active only once it has a scene, so a detached object stays inactive whatever
// its own switch says.
void GameObject::RefreshHierarchyActive() {
    bool should = active_self_ && (parent_ ? parent_->active_in_hierarchy_ : scene_ != nullptr);
    if (should != active_in_hierarchy_) PropagateActive(should);
}

namespace {
// The objects an activation change is walking, parents first. Callbacks may change activation again, or
// move and destroy objects, so the walk keeps references rather than child indices. Nested changes use
// the tail they add, and the buffer is kept, so steady play allocates nothing here.
std::vector<RefBase>& ChangeList() {
    static std::vector<RefBase> list;
    return list;
}
}  // namespace

void GameObject::PropagateActive(bool now_active) {
    if (now_active) {
        GameObject* self = this;
        ActivateTrees(&self, 1);
    } else {
        DeactivateTree();
    }
}

// Flags the whole branch before any callback runs, so an Awake finds its children already active
// in the hierarchy. A child switched off itself is left out together with everything below it.
void GameObject::MarkActive(std::vector<RefBase>& list) {
    active_in_hierarchy_ = true;
    list.emplace_back(this);
    for (auto& child : children_)
        if (child->active_self_ && !child->active_in_hierarchy_) child->MarkActive(list);
}

// Marks all the roots first, then wakes and enables component by component, parents first. Awake
// runs once in a component's life here, while OnEnable follows at each activation if the component
// is enabled.
void GameObject::ActivateTrees(GameObject* const* roots, size_t count) {
    std::vector<RefBase>& list = ChangeList();
    size_t begin = list.size();
    for (size_t i = 0; i < count; ++i)
        if (!roots[i]->active_in_hierarchy_) roots[i]->MarkActive(list);
    size_t end = list.size();
    for (size_t i = begin; i < end; ++i) {
        // Skipped when gone, or already switched off again by an earlier callback.
        for (size_t k = 0;; ++k) {
            // Looked up by index each time: a nested change may grow the shared list and move its
            // entries, and a callback may have destroyed the object.
            auto* o = static_cast<GameObject*>(list[i].GetObject());
            if (!o || !o->active_in_hierarchy_ || k >= o->components_.size()) break;
            Component* c = o->components_[k].get();
            RefBase component(c);
            if (!c->awoken_) {
                c->MarkAwoken();
                c->Awake();
            }
            if (component.GetObject() && list[i].GetObject() && o->active_in_hierarchy_ && c->enabled_)
                c->SetLive(true);
        }
    }
    // Drops only this call's entries; an outer walk still needs those before begin.
    list.resize(begin);
}

void GameObject::CollectActive(std::vector<RefBase>& list) {
    list.emplace_back(this);
    for (auto& child : children_)
        if (child->active_in_hierarchy_) child->CollectActive(list);
}

// Unlike activation, the flag is cleared object by object, just before that object's components
// are disabled. Parents come first because a child's own test reads its parent's flag.
void GameObject::DeactivateTree() {
    std::vector<RefBase>& list = ChangeList();
    size_t begin = list.size();
    CollectActive(list);
    size_t end = list.size();
    for (size_t i = begin; i < end; ++i) {
        auto* o = static_cast<GameObject*>(list[i].GetObject());
        if (!o || !o->active_in_hierarchy_) continue;
        // Below the first, an object an earlier callback moved under an active parent stays active.
        bool stays =
            o->active_self_ && (o->parent_ ? o->parent_->active_in_hierarchy_ : o->scene_ != nullptr);
        // The first object is exempt because DestroyTree switches off a tree whose own switch and
        // parent are still on; the test would keep it active.
        if (i > begin && stays) continue;
        o->active_in_hierarchy_ = false;
        for (size_t k = 0;; ++k) {
            o = static_cast<GameObject*>(list[i].GetObject());
            // Also stops when a callback has switched the object on again, leaving its remaining
            // components live.
            if (!o || o->active_in_hierarchy_ || k >= o->components_.size()) break;
            Component* c = o->components_[k].get();
            RefBase component(c);
            c->SetLive(false);
            // Needed even where SetLive returned early: a disabled behaviour on an active object
            // may still have routines. The reference is empty if OnDisable destroyed the
            // component.
            if (auto* b = dynamic_cast<Behaviour*>(component.GetObject())) b->StopAllRoutines();
        }
    }
    list.resize(begin);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

// Moves the object with its whole branch to a new parent, or to the roots of new_scene, or of the
// active scene when both are null. Activity is refreshed last, so callbacks find the object owned
// and in its final place.
void GameObject::SetParentInternal(GameObject* new_parent, Scene* new_scene, int sibling_index) {
    std::unique_ptr<GameObject> owned;
    if (parent_) {
        owned = Extract(parent_->children_, this);
    } else if (scene_) {
        owned = Extract(scene_->roots_, this);
    }
    if (!owned) return;  // a detached object is owned by whoever builds it
    // The watchers of this branch now count towards the new ancestors instead.
    const uint32_t watchers = transform_->WatchersHere();
    // Must come before SetParentField, while the old ancestors can still be reached; the matching
    // addition comes after it.
    if (watchers > 0) transform_->CountWatchersAbove(-int(watchers));
    SetParentField(new_parent);
    if (watchers > 0) transform_->CountWatchersAbove(int(watchers));
    if (new_parent) {
        SetSceneRecursive(new_parent->scene_);
        Insert(new_parent->children_, std::move(owned), sibling_index);
    } else {
        Scene* scene = new_scene ? new_scene : &Engine::Get().activeScene();
        SetSceneRecursive(scene);
        Insert(scene->roots_, std::move(owned), sibling_index);
    }
    RefreshHierarchyActive();
}

// Runs no lifecycle callbacks itself; DestroyNow has done that. The component leaves the list
// before it is deleted, so its destructor never runs in the middle of the erase.
void GameObject::RemoveComponentNow(Component* component) {
    for (auto it = components_.begin(); it != components_.end(); ++it)
        if (it->get() == component) {
            std::unique_ptr<Component> owned = std::move(*it);
            components_.erase(it);
            return;  // destroyed here
        }
}

bool GameObject::SendMessage(std::string_view message) {
    static const MessageArg none;
    return SendMessage(message, none);
}

// Every component gets the message, even after one has handled it; the result is true if at least
// one did.
bool GameObject::SendMessage(std::string_view message, const MessageArg& arg) {
    bool handled = false;
    // Disabled behaviours still receive messages, as animation events expect. By index: a handler may add a
    // component.
    for (size_t i = 0; i < components_.size(); ++i) handled |= components_[i]->ReceiveMessage(message, arg);
    return handled;
}

// Each child repeats the activity check, so an inactive object shuts out its whole branch.
void GameObject::BroadcastMessage(std::string_view message) {
    if (!active_in_hierarchy_) return;
    SendMessage(message);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->BroadcastMessage(message);
}

namespace {
// Depth first, parents before children, skipping inactive branches. A visitor returning true ends
// the whole walk.
template <class Visit>
bool Walk(const std::vector<std::unique_ptr<GameObject>>& list, Visit& visit) {
    for (auto& o : list) {
        if (!o->activeInHierarchy()) continue;
        if (visit(*o)) return true;
        if (Walk(o->children(), visit)) return true;
    }
    return false;
}

// The active scene is searched first, so its match wins over one in the persistent scene.
template <class Visit>
void WalkAll(Visit&& visit) {
    Engine& e = Engine::Get();
    if (Walk(e.activeScene().roots(), visit)) return;
    Walk(e.persistentScene().roots(), visit);
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    // A path "a/b" finds b under a root object named a.
    size_t slash = name.find('/');
    GameObject* found = nullptr;
    std::string_view head = slash == std::string_view::npos ? name : name.substr(0, slash);
    WalkAll([&](GameObject& o) {
        if (o.name() != head) return false;
        if (slash == std::string_view::npos) {
            found = &o;
            return true;
        }
        // For "a/b/c" the head is "a" and "b/c" is looked up from here. If that fails or is
        // inactive, the walk goes on to the next object named "a".
        Transform* t = o.transform().Find(name.substr(slash + 1));
        if (t && t->gameObject().activeInHierarchy()) {
            found = &t->gameObject();
            return true;
        }
        return false;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    WalkAll([&](GameObject& o) {
        if (!o.CompareTag(tag)) return false;
        found = &o;
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    WalkAll([&](GameObject& o) {
        if (o.CompareTag(tag)) out.push_back(&o);
        // Never stops the walk, so matches from both scenes are gathered.
        return false;
    });
    return out;
}

// Only queues: the object stays usable until the engine flushes its queue late in the frame, and
// repeated calls before then have no further effect.
void Destroy(GameObject* object) {
    if (object) Engine::Get().QueueDestroy(object, true);
}

void Destroy(Component* component) {
    if (!component) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error(Str("A Transform cannot be destroyed on its own: ", component->gameObject().Path()));
        return;
    }
    Engine::Get().QueueDestroy(component, false);
}

// The delay is in scaled game time, so it stands still while the time scale is zero. A delay of
// zero or less queues at once.
void Destroy(GameObject* object, float delay) {
    if (object) Engine::Get().QueueDestroy(object, true, delay);
}

// The object is deleted before this returns, so the caller's pointer must not be used afterwards.
void DestroyImmediate(GameObject* object) {
    if (object) Engine::Get().DestroyNow(object, true);
}

void DestroyImmediate(Component* component) {
    if (!component) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error(Str("A Transform cannot be destroyed on its own: ", component->gameObject().Path()));
        return;
    }
    Engine::Get().DestroyNow(component, false);
}

// Moves the whole tree the object belongs to, since only a root can sit in a scene's list.
void DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root()->gameObject();
    Scene& keep = Engine::Get().persistentScene();
    // Without this, a repeated call would move the root to the end of the list.
    if (root.scene() == &keep) return;
    root.SetParentInternal(nullptr, &keep, 1 << 30);
}

}  // namespace vantrel
