#pragma once
// Position, rotation and scale of a game object, local to its parent, and the hierarchy seen through them.
// +X right, +Y up, +Z forward; Euler angles in degrees, applied Z, then X, then Y.
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace vantrel {

enum class Space { Self, World };

glm::quat Euler(float x, float y, float z);
inline glm::quat Euler(const glm::vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// Degrees in [0, 360), as the engine reports them.
glm::vec3 EulerAngles(const glm::quat& q);

class Transform : public Component {
public:
    // Position, rotation and scale side by side in one block, which a pass over a crowd can compare or copy
    // as a whole.
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
    };

    glm::vec3 localPosition() const { return local_.position; }
    glm::quat localRotation() const { return local_.rotation; }
    glm::vec3 localScale() const { return local_.scale; }
    glm::vec3 localEulerAngles() const { return EulerAngles(local_.rotation); }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

    glm::vec3 position() const { return IsRoot() ? local_.position : WorldPosition(); }
    glm::quat rotation() const { return IsRoot() ? local_.rotation : WorldRotation(); }
    glm::vec3 eulerAngles() const { return EulerAngles(rotation()); }
    glm::vec3 lossyScale() const { return IsRoot() ? local_.scale : WorldScale(); }
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }
    // Inline for an object at the root: a crowd writes its poses this way every step.
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
        if (IsRoot()) {
            local_.position = p;
            local_.rotation = glm::normalize(q);
            Changed();
            return;
        }
        SetPositionAndRotationBelow(p, q);
    }

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    void SetForward(const glm::vec3& direction);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
    glm::vec3 TransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& euler_degrees, Space space = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& target, const glm::vec3& world_up = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& world_up = glm::vec3(0, 1, 0)) {
        LookAt(target.position(), world_up);
    }

    // The hierarchy.
    Transform* parent() const;
    Transform* root() const;
    void SetParent(Transform* parent, bool world_position_stays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    void DetachChildren();

    // Grows with every change to this transform or any ancestor; physics compares it to know what moved.
    uint64_t version() const { return IsRoot() ? version_ : ChainVersion(); }
    // The world position, rotation and scale at once: one look at the hierarchy instead of three, for the
    // passes that read all of them for many objects each step.
    void GetWorldPose(glm::vec3& position, glm::quat& rotation, glm::vec3& scale) const {
        if (IsRoot()) {
            position = local_.position;
            rotation = local_.rotation;
            scale = local_.scale;
            return;
        }
        position = WorldPosition();
        rotation = WorldRotation();
        scale = WorldScale();
    }
    void GetWorldPose(Pose& pose) const {
        if (IsRoot()) {
            pose = local_;
            return;
        }
        GetWorldPose(pose.position, pose.rotation, pose.scale);
    }
    // At the root the local pose is the world pose, and is read where it lies; below the root, null.
    const Pose* RootPose() const { return IsRoot() ? &local_ : nullptr; }

    // Hears, once, of the next change to this transform, to an ancestor or to the object's layer, and is
    // forgotten at that moment; so a system need not ask every step about objects that never move. One at a
    // time: physics sets it on the transforms of its asleep scenery.
    struct Watcher {
        virtual void TransformChanged(Transform& transform) = 0;

    protected:
        ~Watcher() = default;
    };
    void SetWatcher(Watcher* watcher);
    Watcher* watcher() const { return watcher_; }

private:
    friend class GameObject;
    // Most objects sit at the root of their scene, where the world pose is the local one: those answer
    // without a walk up the hierarchy, or even a look at their object.
    bool IsRoot() const { return root_; }
    uint64_t ChainVersion() const;
    glm::vec3 WorldPosition() const;
    glm::quat WorldRotation() const;
    glm::vec3 WorldScale() const;
    // A change here is a change of every descendant too. Each transform stamps only its own changes, and
    // version() takes the newest stamp up the chain; the watchers below are told at once, and only the
    // branches that hold one are walked, so moving a creature with a deep model costs no walk of it.
    void Changed() {
        version_ = ++change_counter_;
        if (watcher_) TellWatcher();
        if (watchers_below_ > 0) TellWatchersBelow();
    }
    void SetPositionAndRotationBelow(const glm::vec3& p, const glm::quat& q);
    void TellWatchersBelow();
    void TellWatcher();
    // Adds `delta` watchers to the count of every ancestor of this transform.
    void CountWatchersAbove(int delta);
    // This transform's watcher and those below it, for a subtree changing parents.
    uint32_t WatchersHere() const { return (watcher_ ? 1u : 0u) + watchers_below_; }

    // Stamps the changes of every transform, so that a newer change always has a higher version.
    static inline uint64_t change_counter_ = 0;
    // The owning object's parent field, set once by the object that makes this transform.
    GameObject* const* object_parent_ = nullptr;
    Pose local_;
    uint64_t version_ = 0;
    Watcher* watcher_ = nullptr;
    // Watchers on the descendants (never too few; too many only costs a walk).
    uint32_t watchers_below_ = 0;
    // Owned by an object that has no parent; kept by the object as its parent changes.
    bool root_ = false;
};

}  // namespace vantrel
