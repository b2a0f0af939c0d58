/*
 * Keeps a pose local to the parent and derives world values on demand by walking up the parent
 * chain. World setters work the other way: they convert the wanted value into the parent's space
 * and pass it to the matching local setter. Every local setter ends in Changed(), which stamps a
 * version from a counter shared by all transforms, then tells this transform's watcher and those
 * below. SetWatcher keeps counts on the ancestors, so that walk skips branches without watchers.
 * Parent and sibling changes are carried out by the game object through SetParentInternal.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

namespace {
constexpr float Deg = 3.14159265358979f / 180.0f;

// fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
// Values within 1e-4 of a full turn become 0, so rounding noise such as -0.00001 does not read as
// almost 360.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0;
    return d;
}
}  // namespace

glm::quat Euler(float x, float y, float z) {
    glm::quat qx = glm::angleAxis(x * Deg, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(y * Deg, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(z * Deg, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 EulerAngles(const glm::quat& q_in) {
    glm::quat q = glm::normalize(q_in);
    // Inverse of Y * X * Z: X and Y come from the rotated forward. X is taken with atan2, as asin loses
    // precision near the verticals; Z is whatever rotation remains once Y and X are undone, so that an
    // imprecise Y near the verticals is absorbed instead of adding to the error.
    glm::mat3 m = glm::mat3_cast(q);
    // m[2] is the rotated +Z axis, and this is the length of its horizontal part. A pitch of 30
    // degrees gives forward (0, -0.5, 0.866), so x is atan2(0.5, 0.866), again 30.
    float level = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    float x = std::atan2(-m[2][1], level);
    float y, z;
    if (level > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        glm::quat undo = glm::angleAxis(y, glm::vec3(0, 1, 0)) * glm::angleAxis(x, glm::vec3(1, 0, 0));
        glm::quat rest = glm::inverse(undo) * q;
        // The rest is a pure Z turn, with z = sin(angle / 2) and w = cos(angle / 2). A quaternion
        // and its negative differ here by a full turn, which Wrap360 removes.
        z = 2.0f * std::atan2(rest.z, rest.w);
    } else {
        // Straight up or down: only Y - Z (or Y + Z) is defined; report it all as Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x / Deg), Wrap360(y / Deg), Wrap360(z / Deg)};
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    local_.position = p;
    Changed();
}

// Normalised on every write, so repeated products in Rotate cannot drift away from unit length.
void Transform::SetLocalRotation(const glm::quat& q) {
    local_.rotation = glm::normalize(q);
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    local_.scale = s;
    Changed();
}

// With stamps of 5 here, 9 on the parent and 7 above it, the result is 9.
uint64_t Transform::ChainVersion() const {
    uint64_t v = version_;
    for (const Transform* t = this; t->object_parent_ && *t->object_parent_;) {
        t = &(*t->object_parent_)->transform();
        v = std::max(v, t->version_);
    }
    return v;
}

// A child's own watcher is not part of its watchers_below_, so the two are tested separately.
void Transform::TellWatchersBelow() {
    for (const auto& child : gameObject().children()) {
        Transform& t = child->transform();
        if (t.watcher_) t.TellWatcher();
        if (t.watchers_below_ > 0) t.TellWatchersBelow();
    }
}

// The watcher is cleared and uncounted before the call, so TransformChanged may set a watcher
// again, and a change made inside it does not call the same one twice.
void Transform::TellWatcher() {
    Watcher* w = watcher_;
    watcher_ = nullptr;
    CountWatchersAbove(-1);
    w->TransformChanged(*this);
}

// Counts move only between none and some; replacing one watcher with another leaves them as they
// are.
void Transform::SetWatcher(Watcher* watcher) {
    if (!watcher_ != !watcher) CountWatchersAbove(watcher ? 1 : -1);
    watcher_ = watcher;
}

void Transform::CountWatchersAbove(int delta) {
    for (const Transform* t = this; t->object_parent_ && *t->object_parent_;) {
        Transform& above = (*t->object_parent_)->transform();
        // A count that would go below zero was left high by a watcher that went with its object: keep it at 0.
        above.watchers_below_ = delta > 0 || above.watchers_below_ >= uint32_t(-delta)
                                    ? uint32_t(int64_t(above.watchers_below_) + delta)
                                    : 0u;
        t = &above;
    }
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

// Scale applies first, then rotation, then position; the parent's matrix multiplies from the left
// because it acts on the result.
glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_.position) * glm::mat4_cast(local_.rotation) *
                      glm::scale(glm::mat4(1.0f), local_.scale);
    Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::WorldPosition() const {
    Transform* p = parent();
    if (!p) return local_.position;
    return p->TransformPoint(local_.position);
}

glm::quat Transform::WorldRotation() const {
    glm::quat q = local_.rotation;
    for (Transform* p = parent(); p; p = p->parent()) q = p->local_.rotation * q;
    return q;
}

// A product per axis that ignores rotations between levels. A child turned 90 degrees about Y
// under a parent scaled (2, 1, 1) still reports (2, 1, 1), although its own Z is the stretched
// axis.
glm::vec3 Transform::WorldScale() const {
    glm::vec3 s = local_.scale;
    for (Transform* p = parent(); p; p = p->parent()) s *= p->local_.scale;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    glm::vec3 p = local_.position + local_.rotation * (local_.scale * point);
    Transform* par = parent();
    return par ? par->TransformPoint(p) : p;
}

// Recurses to the root first, then undoes each level in reverse: position, rotation, scale. With
// position x = 10 and scale 2, an x of 14 becomes 2. An axis scaled to 0 has no inverse and gives
// 0.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    Transform* par = parent();
    glm::vec3 p = par ? par->InverseTransformPoint(point) : point;
    glm::vec3 local = glm::inverse(local_.rotation) * (p - local_.position);
    auto safe_div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safe_div(local.x, local_.scale.x), safe_div(local.y, local_.scale.y), safe_div(local.z, local_.scale.z)};
}

// Leaves positions out but keeps scale, unlike TransformDirection, which only rotates.
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    glm::vec3 r = local_.rotation * (local_.scale * v);
    Transform* par = parent();
    return par ? par->TransformVector(r) : r;
}

void Transform::SetPosition(const glm::vec3& p) {
    Transform* par = parent();
    SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

// World rotation is parent * local, so the parent's inverse must stand on the left.
void Transform::SetRotation(const glm::quat& q) {
    Transform* par = parent();
    SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::SetPositionAndRotationBelow(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetForward(const glm::vec3& direction) { LookAt(position() + direction); }

// In Self space the delta is turned but not scaled, so its length is in world units.
void Transform::Translate(const glm::vec3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const glm::vec3& euler_degrees, Space space) {
    glm::quat e = Euler(euler_degrees);
    if (space == Space::Self) {
        SetLocalRotation(local_.rotation * e);
    } else {
        glm::quat world = rotation();
        SetRotation(e * world);
    }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    // An axis of no length cannot be normalised; the call then changes nothing and stamps no
    // version.
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat r = glm::angleAxis(degrees * Deg, glm::normalize(axis));
    if (space == Space::Self) {
        SetLocalRotation(local_.rotation * r);
    } else {
        SetRotation(r * rotation());
    }
}

// Moves along the circle and turns by the same angle, so the object keeps its side to the point.
// Around the origin, 90 degrees about +Y takes (1, 0, 0) to (0, 0, -1).
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    glm::quat r = glm::angleAxis(degrees * Deg, glm::normalize(axis));
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& world_up) {
    glm::vec3 dir = target - position();
    // A target closer than 1e-6 gives no direction, so the rotation stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = world_up;
    // Looking straight along the up vector (or given no up): pick another up that is not along the view,
    // as there is no roll to keep.
    if (glm::dot(up, up) < 1e-12f) up = glm::vec3(0, 1, 0);
    // 0.9999 is the cosine of about 0.8 degrees, and abs catches looking down as well as up. A
    // vertical view takes Z as its up, a view along Z takes Y.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f)
        up = std::abs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    SetRotation(glm::quatLookAtLH(dir, up));
}

int Transform::childCount() const { return int(gameObject().children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& c = gameObject().children();
    if (index < 0 || index >= int(c.size())) return nullptr;
    return &c[size_t(index)]->transform();
}

// Empty parts are skipped, so "/a//b" equals "a/b". Each step takes the first child of that name
// and never goes back to try a later one with the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (auto& child : t->gameObject().children())
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        t = next;
    }
    // Still at the start means the path held no names, which counts as not found.
    return const_cast<Transform*>(t == this ? nullptr : t);
}

int Transform::GetSiblingIndex() const {
    GameObject& self = gameObject();
    // An object with neither parent nor scene falls back to its own children, where it is not
    // listed, so the answer is 0.
    const auto& list = self.parent() ? self.parent()->children() : self.scene() ? self.scene()->roots()
                                                                                : self.children();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &self) return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = gameObject();
    self.SetParentInternal(self.parent(), self.scene(), index);
}

// An index far beyond any real list stands for the last place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// True for the transform itself too; SetParent relies on this to refuse an object as its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* new_parent, bool world_position_stays) {
    GameObject& self = gameObject();
    if (new_parent && new_parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the move, since afterwards the same calls would go through the new parent.
    glm::vec3 p = position();
    glm::quat r = rotation();
    glm::vec3 s = lossyScale();
    GameObject* parent_object = new_parent ? &new_parent->gameObject() : nullptr;
    Scene* scene = parent_object ? parent_object->scene() : self.scene();
    self.SetParentInternal(parent_object, scene, 1 << 30);
    if (world_position_stays) {
        SetPosition(p);
        SetRotation(r);
        glm::vec3 ps = new_parent ? new_parent->lossyScale() : glm::vec3(1);
        // Under a parent axis of scale 0 the world scale is kept as the local one. Otherwise a
        // world scale of 6 under a parent of 2 becomes 3.
        auto safe_div = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({safe_div(s.x, ps.x), safe_div(s.y, ps.y), safe_div(s.z, ps.z)});
    }
    // Needed when the local values are kept: they did not change, but the world pose did.
    Changed();
}

// Takes index 0 each time because a detached child leaves the list and the others move up.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

}  // namespace vantrel
