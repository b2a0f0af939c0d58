#pragma once
// A component lives on one game object and receives its lifecycle callbacks; Behaviour adds the per-frame
// and per-physics-step callbacks and timed routines.
#include <string>
#include <string_view>

#include "platform/base/Object.h"

namespace vantrel {

class GameObject;
class Transform;
class Fields;
class Collider;
struct Collision;
struct ComponentType;

// The one optional argument of a message bound in content (a button's click calling Play(true)).
struct MessageArg {
    enum class Kind { None, Int, Float, Bool, String };
    Kind kind = Kind::None;
    int int_value = 0;
    float float_value = 0;
    bool bool_value = false;
    std::string string_value;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *game_object_; }
    Transform& transform() const { return *object_transform_; }
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    const ComponentType* type() const { return type_; }
    const char* TypeName() const;

    // Components that can be switched off (behaviours, colliders, renderers) honour this; a Transform ignores it.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Content fields: declared once per class, used by the loader, Instantiate and debugging output.
    virtual void Visit(Fields&) {}
    // Messages by name (animation events, SendMessage); return true when handled.
    virtual bool OnMessage(std::string_view) { return false; }
    // The same with an argument; by default only argument-less messages are handled.
    virtual bool OnMessageWith(std::string_view message, const MessageArg& arg) {
        return arg.kind == MessageArg::Kind::None && OnMessage(message);
    }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

protected:
    // Engine-side reactions to becoming effectively enabled or disabled, before OnEnable / after OnDisable.
    virtual void EngineEnable() {}
    virtual void EngineDisable() {}
    // Whether this component is currently effectively enabled (receiving callbacks).
    bool live() const { return live_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentRegistry;
    friend class Engine;
    friend class TreeBuilder;
    friend class TreeCopier;
    void SetLive(bool live);

    GameObject* game_object_ = nullptr;
    // The object's transform, kept here so that the most common lookup costs no trip through the object.
    Transform* object_transform_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
};

}  // namespace vantrel

// The templated lookups above are defined with GameObject; make them visible to every user of Component.
#include "platform/scene/GameObject.h"
