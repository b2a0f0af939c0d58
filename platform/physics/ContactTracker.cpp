/*
 * Compares the touching pairs of two successive steps and calls the components of the objects
 * involved. Collect must run before Dispatch: it builds this step's sorted pair lists, merges them
 * against the last step's, queues events and swaps the lists. During Dispatch, last_triggers_
 * therefore already holds the current step, and its told bits record who heard an enter and is
 * owed an exit. Handlers can take colliders out at any moment, so Forget and Drop mark queued
 * events done instead of erasing them, and the sending methods hold references that notice a
 * destroyed object.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace vantrel {

namespace {

// Pairs and their events are ordered by when the colliders first joined the world, never by address.
uint32_t Key(const Collider* c) {
    return c->serial();
}

// Orders by a's serial, then b's: (1,5) comes before (1,7), and that before (2,3). The sorts, the
// merges in Collect and the binary search in FindTrigger all depend on this one order.
template <class P>
bool Less(const P& x, const P& y) {
    return Key(x.a) != Key(y.a) ? Key(x.a) < Key(y.a) : Key(x.b) < Key(y.b);
}

template <class P>
bool Same(const P& x, const P& y) {
    return x.a == y.a && x.b == y.b;
}

bool Involves(const Collider* a, const Collider* b, const Collider& c) {
    return a == &c || b == &c;
}

// How fast a collider's body moved into the contact: a dynamic body's velocity from before the solver
// resolved it, a kinematic body's sweep, nothing for a static collider.
glm::vec3 MeetingVelocity(const Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    if (!rb) return glm::vec3(0.0f);
    return rb->isKinematic() ? rb->velocity() : PhysicsWorld::PreStepVelocity(*rb);
}

// Turns a's view of a contact into b's: the other collider becomes a, and the velocity and normals
// change sign. Points and separations are the same from both sides.
Collision Mirror(const Collision& for_a, Collider& a) {
    Collision m = for_a;
    m.collider = &a;
    m.rigidbody = a.attachedRigidbody();
    m.relative_velocity = -for_a.relative_velocity;
    for (int i = 0; i < m.contact_count; ++i) m.contacts[size_t(i)].normal = -m.contacts[size_t(i)].normal;
    return m;
}

}  // namespace

void ContactTracker::Collect(btDispatcher& dispatcher) {
    triggers_.clear();
    contacts_.clear();
    collisions_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // One trigger among the two bodies is enough to make the whole manifold a trigger contact.
        const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) &
                              btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet keeps points until they drift past a margin, and boxes overlap long before shapes do: a
            // trigger counts only real overlap.
            if (trigger && p.getDistance() >= 0) continue;
            // Looked up for each point, not once per manifold: the index can pick out a different
            // child of a compound shape, so one manifold may yield several pairs.
            Collider* a = PhysicsWorld::ColliderOf(o0, p.m_index0);
            Collider* b = PhysicsWorld::ColliderOf(o1, p.m_index1);
            if (!a || !b || a == b) continue;
            if (trigger) {
                // The lower serial goes first, so a pair has one spelling whichever body Bullet
                // lists first; otherwise the merge below would see an exit and an enter for an
                // unbroken touch.
                if (Key(b) < Key(a)) std::swap(a, b);
                // Catches only repeats in a row; the sort and unique below remove the others.
                if (!triggers_.empty() && triggers_.back().a == a && triggers_.back().b == b) continue;
                triggers_.push_back({a, b, -1, 0});
            } else {
                // The normal points from the second body towards the first.
                AddContact(a, b, ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)),
                           ToGlm(p.m_normalWorldOnB), p.getDistance());
            }
        }
    }

    std::sort(triggers_.begin(), triggers_.end(), Less<Pair>);
    triggers_.erase(std::unique(triggers_.begin(), triggers_.end(), Same<Pair>), triggers_.end());
    std::sort(contacts_.begin(), contacts_.end(), Less<Pair>);
    // One pair can span several manifolds (compound children): pool their points.
    size_t kept = 0;
    // Compacts in place: kept never passes i, so no unread entry is overwritten. Sorted pairs P,
    // P, Q end as P, Q with the second P's points added to the first, up to MaxContacts: 3 and 3
    // points give 4. collisions_ is not compacted, so the data indices stay valid.
    for (size_t i = 0; i < contacts_.size(); ++i) {
        if (kept > 0 && Same(contacts_[kept - 1], contacts_[i])) {
            Collision& into = collisions_[size_t(contacts_[kept - 1].data)];
            const Collision& from = collisions_[size_t(contacts_[i].data)];
            for (int k = 0; k < from.contact_count && into.contact_count < Collision::MaxContacts; ++k)
                into.contacts[size_t(into.contact_count++)] = from.contacts[size_t(k)];
            continue;
        }
        contacts_[kept++] = contacts_[i];
    }
    contacts_.resize(kept);

    // Exits first, so that code keeping a flag (on the ground or not) ends on the newest state.
    size_t j = 0;
    // Both lists are sorted, so j only moves forward. If the last step had (1,2) and (1,5) and
    // this one has (1,5) and (3,4), then (1,2) exits, (1,5) carries its told bits over and (3,4)
    // enters in the next loop. A pair whose enter nobody received leaves without an exit.
    for (const Pair& old : last_triggers_) {
        while (j < triggers_.size() && Less(triggers_[j], old)) ++j;
        if (j < triggers_.size() && Same(triggers_[j], old))
            triggers_[j].told = old.told;
        else if (old.told)
            events_.push_back({Kind::TriggerExit, old.told, false, old.a, old.b, -1});
    }
    j = 0;
    for (const Pair& now : triggers_) {
        while (j < last_triggers_.size() && Less(last_triggers_[j], now)) ++j;
        if (!(j < last_triggers_.size() && Same(last_triggers_[j], now)))
            events_.push_back({Kind::TriggerEnter, 0, false, now.a, now.b, -1});
    }
    // The two lists trade places each step: both keep the room the busier one needed, so that neither grows
    // again on a step of the other parity.
    if (last_triggers_.capacity() < triggers_.capacity()) last_triggers_.reserve(triggers_.capacity());
    last_triggers_.swap(triggers_);

    // Collisions have no exit event, so only new pairs matter here. The queued index points into
    // collisions_, which keeps its records until the next Collect.
    j = 0;
    for (const Pair& now : contacts_) {
        while (j < last_contacts_.size() && Less(last_contacts_[j], now)) ++j;
        if (!(j < last_contacts_.size() && Same(last_contacts_[j], now)))
            events_.push_back({Kind::CollisionEnter, 0, false, now.a, now.b, now.data});
    }
    if (last_contacts_.capacity() < contacts_.capacity()) last_contacts_.reserve(contacts_.capacity());
    last_contacts_.swap(contacts_);
}

void ContactTracker::Reserve() {
    for (std::vector<Pair>* list : {&triggers_, &last_triggers_, &contacts_, &last_contacts_})
        list->reserve(std::max(list->capacity(), RoomPairs));
    collisions_.reserve(std::max(collisions_.capacity(), RoomPairs));
    events_.reserve(std::max(events_.capacity(), RoomEvents));
    leaving_.reserve(std::max(leaving_.capacity(), RoomEvents));
}

// Stores each contact from the view of the lower serial, flipping the normal if the two trade
// places. A run of points for one pair shares a record, and points beyond MaxContacts are dropped.
// The relative velocity is a's minus b's: 3 against 1 along an axis gives 2.
void ContactTracker::AddContact(Collider* a, Collider* b, const glm::vec3& point,
                                const glm::vec3& normal_to_a, float separation) {
    glm::vec3 normal = normal_to_a;
    if (Key(b) < Key(a)) {
        std::swap(a, b);
        normal = -normal;
    }
    if (contacts_.empty() || contacts_.back().a != a || contacts_.back().b != b) {
        Collision c;
        c.collider = b;
        c.rigidbody = b->attachedRigidbody();
        c.relative_velocity = MeetingVelocity(*a) - MeetingVelocity(*b);
        contacts_.push_back({a, b, int(collisions_.size()), 0});
        collisions_.push_back(c);
    }
    Collision& c = collisions_[size_t(contacts_.back().data)];
    if (c.contact_count < Collision::MaxContacts)
        c.contacts[size_t(c.contact_count++)] = {point, normal, separation};
}

void ContactTracker::Dispatch() {
    // Handlers may disable or destroy colliders; Forget then settles the events queued for them.
    for (size_t i = 0; i < events_.size(); ++i) {
        if (events_[i].done) continue;
        // Marked before any callback, so that a Forget called from a handler passes over this
        // event and cannot send its exit a second time.
        events_[i].done = true;
        const Event e = events_[i];
        Ref<Collider> a_alive(e.a), b_alive(e.b);
        switch (e.kind) {
            case Kind::TriggerExit:
                SendExit(e.a, e.b, e.told);
                break;
            case Kind::TriggerEnter: {
                // The pair may have been erased since it was queued. The told bit is set before
                // the callback: if the handler disables either collider, Forget must already see
                // that a is owed an exit.
                Pair* p = FindTrigger(e.a, e.b);
                if (p && Receives(*e.a)) {
                    p->told |= 1;
                    SendTrigger(true, *e.a, *e.b);
                }
                // Looked up again because a's handlers may have erased entries from
                // last_triggers_, which would leave p pointing at the wrong pair or past the end.
                if (!a_alive || !b_alive || !(p = FindTrigger(e.a, e.b))) break;
                if (Receives(*e.b)) {
                    p->told |= 2;
                    SendTrigger(true, *e.b, *e.a);
                }
                break;
            }
            case Kind::CollisionEnter: {
                const Collision& for_a = collisions_[size_t(e.data)];
                if (Receives(*e.a)) SendCollision(*e.a, for_a);
                if (!a_alive || !b_alive || !Receives(*e.b)) break;
                SendCollision(*e.b, Mirror(for_a, *e.a));
                break;
            }
        }
    }
    events_.clear();
}

// Settles queued events first, then pairs already told of an enter. Those pairs are copied to
// leaving_ and erased from the lists before any of their exits goes out, so a nested Forget cannot
// find them again and each exit is sent once.
void ContactTracker::Forget(Collider& collider) {
    for (size_t i = 0; i < events_.size(); ++i) {
        Event& e = events_[i];
        if (e.done || !Involves(e.a, e.b, collider)) continue;
        e.done = true;
        // An exit this step found but has not sent yet goes now; a pending enter is dropped with it.
        if (e.kind == Kind::TriggerExit) SendExit(e.a, e.b, e.told);
    }
    const size_t start = leaving_.size();
    for (const Pair& p : last_triggers_)
        if (p.told && Involves(p.a, p.b, collider)) leaving_.push_back({p.a, p.b, p.told});
    const size_t end = leaving_.size();
    std::erase_if(last_triggers_, [&](const Pair& p) { return Involves(p.a, p.b, collider); });
    std::erase_if(last_contacts_, [&](const Pair& p) { return Involves(p.a, p.b, collider); });
    // Exit handlers may destroy partners further down the list; the references notice.
    for (size_t k = start; k < end; ++k) {
        // Copied, since a nested Forget may grow leaving_ and move its entries. With entries 0 to
        // 2 being sent here, a nested call appends from 3 and trims back to 3 before returning.
        Leaving l = leaving_[k];
        if (l.a && l.b) SendExit(l.a.get(), l.b.get(), l.told);
    }
    leaving_.resize(start);
}

void ContactTracker::Drop(Collider& collider) {
    for (Event& e : events_)
        if (Involves(e.a, e.b, collider)) e.done = true;
    std::erase_if(last_triggers_, [&](const Pair& p) { return Involves(p.a, p.b, collider); });
    std::erase_if(last_contacts_, [&](const Pair& p) { return Involves(p.a, p.b, collider); });
}

void ContactTracker::Clear() {
    triggers_.clear();
    last_triggers_.clear();
    contacts_.clear();
    last_contacts_.clear();
    collisions_.clear();
    events_.clear();
    leaving_.clear();
}

// Only the two colliders matter in the key; data and told are fillers. The returned pointer holds
// until last_triggers_ next changes.
ContactTracker::Pair* ContactTracker::FindTrigger(const Collider* a, const Collider* b) {
    Pair key{const_cast<Collider*>(a), const_cast<Collider*>(b), -1, 0};
    auto it = std::lower_bound(last_triggers_.begin(), last_triggers_.end(), key, Less<Pair>);
    return it != last_triggers_.end() && Same(*it, key) ? &*it : nullptr;
}

bool ContactTracker::Receives(const Collider& self) const {
    const GameObject& go = self.gameObject();
    return go.activeInHierarchy() && go.scene() != unloading_;
}

void ContactTracker::SendTrigger(bool enter, Collider& self, Collider& other) {
    GameObject& go = self.gameObject();
    Ref<GameObject> go_alive(go);
    Ref<Collider> other_alive(other);
    // The component list is fetched anew on each pass because a handler may change it, and the
    // checks come first because the previous handler may have destroyed or deactivated the object.
    for (size_t k = 0;; ++k) {
        if (!go_alive || !other_alive || !go.activeInHierarchy()) return;
        const auto& list = go.components();
        if (k >= list.size()) return;
        Component* c = list[k].get();
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

// Tells only those who had the enter: told 3 reaches both, told 2 only b. Once a's handlers have
// run, b hears of it only if both colliders still exist.
void ContactTracker::SendExit(Collider* a, Collider* b, uint8_t told) {
    Ref<Collider> a_alive(a), b_alive(b);
    if ((told & 1) && Receives(*a)) SendTrigger(false, *a, *b);
    if ((told & 2) && a_alive && b_alive && Receives(*b)) SendTrigger(false, *b, *a);
}

// Walks the components by index with the same checks as SendTrigger, and stops once the other
// collider is gone, since the collision refers to it.
void ContactTracker::SendCollision(Collider& self, const Collision& collision) {
    GameObject& go = self.gameObject();
    Ref<GameObject> go_alive(go);
    Ref<Collider> other_alive(collision.collider);
    for (size_t k = 0;; ++k) {
        if (!go_alive || !other_alive || !go.activeInHierarchy()) return;
        const auto& list = go.components();
        if (k >= list.size()) return;
        list[k]->OnCollisionEnter(collision);
    }
}

}  // namespace vantrel
