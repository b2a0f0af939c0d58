#pragma once
// Base of the shapes that collide or, as triggers, report what enters and leaves them. A collider with no
// Rigidbody on its object or a parent is static, and still follows its transform when code moves it.
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "platform/physics/Bounds.h"
#include "platform/scene/Component.h"

class btCollisionObject;
class btCollisionShape;
struct btDbvtNode;

namespace vantrel {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return is_trigger_; }
    void SetIsTrigger(bool trigger);
    // The shape's centre in the object's local frame (a height field is placed by its corner instead).
    glm::vec3 center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    // The body that carries this collider: on its object or the nearest parent. Null while static or off.
    Rigidbody* attachedRigidbody() const { return rigidbody_; }
    // Where the shape reaches in the world; an empty box at the object while the collider is off.
    Bounds bounds() const;
    // Layers (a mask of layer bits) this collider never pairs with, whatever the layer matrix allows; its
    // object keeps its layer, so queries and whoever reads the layer see no difference. A sensor that only
    // looks for creatures skips the terrain this way. Only a collider with a collision object of its own
    // (a trigger, or one with no body on its object) can skip layers: a body pairs as one.
    uint32_t excludeLayers() const { return uint32_t(exclude_layers_); }
    void SetExcludeLayers(uint32_t layers);
    // Taken when it first joins a physics world and kept for life, pooled lives included (0 before): contact
    // events within a step go out in this order, the same however memory happens to be laid out.
    uint32_t serial() const { return serial_; }

    void Visit(Fields& f) override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

    // The shape sized for the object's scale, and where its own origin sits in the object's frame.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale, glm::vec3& offset) const = 0;
    // Height fields cannot join a moving body's compound shape; they always keep an object of their own.
    virtual bool StandsAlone() const { return false; }
    // Call after a size changes: a live collider rebuilds its shape, an idle one when it next enables.
    void ShapeChanged();

    glm::vec3 center_{0.0f};

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    bool is_trigger_ = false;

    // Owned by the physics world's bookkeeping while the collider is live.
    PhysicsWorld* world_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    // The next standalone collider riding on the same body (Rigidbody::first_rider_).
    Collider* next_rider_ = nullptr;
    Transform* transform_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    // Its own collision object, used unless it is part of its rigidbody's compound shape.
    std::unique_ptr<btCollisionObject> object_;
    // Its leaf in the physics world's inert tree while it is kept out of Bullet's world.
    btDbvtNode* inert_leaf_ = nullptr;
    // Its place among the kept-out objects whose leaves wait for a refit (-1: none).
    int inert_moved_ = -1;
    glm::vec3 shape_scale_{1.0f};
    glm::vec3 offset_{0.0f};
    // In the padding before the version: colliders keep their size.
    uint32_t serial_ = 0;
    uint64_t synced_version_ = 0;
    int index_ = -1;
    // Its place in the physics world's per-step scan; -1 while parked (or not standing alone).
    int scan_index_ = -1;
    int layer_ = 0;
    // Physics steps since code last moved its own object; after a few it sleeps, out of Bullet's updates.
    int idle_steps_ = 0;
    bool attached_ = false;
    bool in_compound_ = false;
    bool shape_dirty_ = true;
    // Here, in the padding after the flags: colliders keep their size.
    int exclude_layers_ = 0;
};

}  // namespace vantrel
