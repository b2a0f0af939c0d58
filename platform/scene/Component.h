#pragma once
// A component lives on one game object and receives its lifecycle callbacks; Behaviour adds the per-frame
// and per-physics-step callbacks and timed routines.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Object.h"
#include "platform/scene/Messages.h"

namespace vantrel {

class GameObject;
class Transform;
class Fields;
class Collider;
struct Collision;
struct ComponentType;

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
    // When it woke (had its Awake), as a number that only grows: later wakers have larger ones. 0 until then.
    // Lists of things in play (the runner's dumps) keep this order.
    uint64_t wakeOrder() const { return wake_order_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Content fields: declared once per class, used by the loader, Instantiate and debugging output.
    virtual void Visit(Fields&) {}
    // Messages taken by name (click bindings, clip events, SendMessage): declared once per class, as fields
    // are (see Messages.h).
    virtual void Messages(MessageTable&) {}
    // The table of this component's class, made on first use.
    const MessageTable& messageTable();
    // Runs this component's handler of the message; false when its class takes no such message.
    bool ReceiveMessage(std::string_view message, const MessageArg& arg = {});
    // The messages this component's content says it will send by name (a button's click bindings, an
    // animator's clip events): the loader reports each one nothing takes. A binding it refuses may be dropped.
    virtual void CheckMessages(MessageCheck&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // Whether this component is currently effectively enabled (receiving callbacks).
    bool live() const { return live_; }

protected:
    // Engine-side reactions to becoming effectively enabled or disabled, before OnEnable / after OnDisable.
    virtual void EngineEnable() {}
    virtual void EngineDisable() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentRegistry;
    friend class Engine;
    friend class TreeBuilder;
    friend class TreeCopier;
    void SetLive(bool live);
    // Marks it awoken and stamps its wake order; Awake is the caller's to run.
    void MarkAwoken();

    GameObject* game_object_ = nullptr;
    // The object's transform, kept here so that the most common lookup costs no trip through the object.
    Transform* object_transform_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    uint64_t wake_order_ = 0;
    bool live_ = false;
    const MessageTable* message_table_ = nullptr;
};

}  // namespace vantrel

// The templated lookups above are defined with GameObject; make them visible to every user of Component.
#include "platform/scene/GameObject.h"
