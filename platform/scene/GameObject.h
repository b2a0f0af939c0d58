#pragma once
// A node of the scene: name, tag, layer, activation, its components and its children (which it owns).
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace vantrel {

class Scene;

class GameObject : public Object {
public:
    // A new active object at the root of the active scene (or under the parent), with just a Transform.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return active_self_; }
    bool activeInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Path of names from the root, for log lines.
    std::string Path() const;

    template <class T>
    T& AddComponent() {
        auto owned = std::make_unique<T>();
        T& c = *owned;
        Attach(std::move(owned), typeid(T));
        return c;
    }
    // By registered type name; null (and an error line) for an unknown type.
    Component* AddComponent(std::string_view type_name);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
        return nullptr;
    }
    // This object and its descendants, depth first in hierarchy order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, include_inactive);
        return out;
    }
    // The same into a list the caller keeps (cleared first), so that a hot path reuses its memory.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool include_inactive = false) const {
        out.clear();
        CollectInChildren(out, include_inactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // Delivers a named message to every component of this object that handles it.
    // Returns whether any did.
    bool SendMessage(std::string_view message);
    bool SendMessage(std::string_view message, const MessageArg& arg);
    // The same for this object and all its active descendants.
    void BroadcastMessage(std::string_view message);

    // Active objects only, in all loaded scenes and the objects kept across loads.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class Engine;
    friend class ComponentRegistry;
    friend class SceneBuilder;
    friend class TreeBuilder;
    friend class TreeCopier;
    friend void DontDestroyOnLoad(GameObject& object);
    GameObject();

    // A detached object belongs to no scene (scene_ is null) and is inactive until it is attached:
    // the loader and Instantiate build whole trees this way, then attach them, so that Awake sees set fields.
    static std::unique_ptr<GameObject> CreateDetached(std::string name);
    void Attach(std::unique_ptr<Component> component, const std::type_info& type);
    void SetParentInternal(GameObject* new_parent, Scene* new_scene, int sibling_index);
    // Every change of parent goes through here, so the transform knows without a look whether it is a root.
    void SetParentField(GameObject* parent);
    void RefreshHierarchyActive();
    void PropagateActive(bool now_active);
    // Switches whole trees on: every object reads as active before the first Awake or OnEnable runs.
    static void ActivateTrees(GameObject* const* roots, size_t count);
    void MarkActive(std::vector<RefBase>& list);
    void DeactivateTree();
    void CollectActive(std::vector<RefBase>& list);
    void SetSceneRecursive(Scene* scene);
    void RemoveComponentNow(Component* component);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren(out, include_inactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return game_object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool include_inactive) const {
    return game_object_->GetComponentInChildren<T>(include_inactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return game_object_->GetComponentInParent<T>();
}

// Keeps a root object (and its tree) alive across scene switches.
void DontDestroyOnLoad(GameObject& object);

// Schedules destruction at the end of the frame; references stay valid until then.
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delay);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

}  // namespace vantrel
