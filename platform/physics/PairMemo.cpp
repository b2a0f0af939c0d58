/*
 * Puts a memory in front of Bullet's narrow phase, so that a pair whose poses, shapes and contact
 * points repeat gets its recorded contacts written back. Bullet calls Near for a pair, Near hands
 * it to Process, and Process either replays a recorded transition or computes the contacts and
 * records them. A pair finds its Slot through m_internalTmpValue, which holds the slot's index
 * plus one. EndStep has to run after each step: it frees the slots of pairs not processed and
 * moves step_ on, which Process uses to tell that a slot dates from the step just before.
 */
#include "platform/physics/PairMemo.h"

#include <cstring>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace vantrel {

namespace {

// Room for the pairs of a busy scene before the first step, so that play grows the memo only past that.
constexpr size_t ReservedSlots = 256;

// A compound can gain or lose children at the same address, so its pointer alone proves nothing;
// the revision exposes the change. Other shapes, and null, give 0.
int Revision(const btCollisionShape* shape) {
    return shape && shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getUpdateRevision() : 0;
}

bool SameBytes(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where a point keeps its age, the one field a narrow phase at rest still changes.
size_t LifeOffset() {
    static const btManifoldPoint p;
    return size_t(reinterpret_cast<const char*>(&p.m_lifeTime) - reinterpret_cast<const char*>(&p));
}

bool SameButAge(const btManifoldPoint& a, const btManifoldPoint& b) {
    const size_t at = LifeOffset(), after = at + sizeof a.m_lifeTime;
    const auto* x = reinterpret_cast<const char*>(&a);
    const auto* y = reinterpret_cast<const char*>(&b);
    return std::memcmp(x, y, at) == 0 && std::memcmp(x + after, y + after, sizeof a - after) == 0;
}

// Raw bytes rather than assignment, which need not carry padding: SameButAge compares padding too,
// and a copy has to compare equal to its source.
void CopyPoint(btManifoldPoint& to, const btManifoldPoint& from) {
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
}

}  // namespace

PairMemoDispatcher::PairMemoDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&PairMemoDispatcher::Near);
    slots_.reserve(ReservedSlots);
    free_.reserve(ReservedSlots);
    manifolds_.reserve(8);
}

void PairMemoDispatcher::EndStep() {
    // A pair not tested this step starts afresh when it is tested again.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].step != step_) {
            slots_[i].used = false;
            free_.push_back(int(i));
        }
    // A slot processed in step 7 holds 7; once step_ is 8, the test slot->step + 1 == step_ in
    // Process accepts it.
    ++step_;
}

void PairMemoDispatcher::Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    static_cast<PairMemoDispatcher&>(dispatcher).Process(pair, info);
}

void PairMemoDispatcher::Process(btBroadphasePair& pair, const btDispatcherInfo& info) {
    // Bullet's own near callback, with the memo in front of the narrow phase.
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair refused here leaves its slot's step behind, so EndStep frees the slot and the memo
    // starts over.
    if (!needsCollision(o0, o1)) return;
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    const bool fresh = !pair.m_algorithm;
    if (fresh) pair.m_algorithm = findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    btCollisionAlgorithm& algorithm = *pair.m_algorithm;
    const bool discrete = info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;

    // A fresh algorithm may lie at the address of a destroyed one, so a pointer match in Find
    // would mean nothing for it.
    Slot* slot = enabled_ && discrete && !fresh ? Find(pair) : nullptr;
    const bool still = slot && slot->epoch == epoch_ && slot->step + 1 == step_ &&
                       slot->shape0 == o0->getCollisionShape() && slot->shape1 == o1->getCollisionShape() &&
                       slot->revision0 == Revision(slot->shape0) && slot->revision1 == Revision(slot->shape1) &&
                       SameBytes(slot->pose0, o0->getWorldTransform()) &&
                       SameBytes(slot->pose1, o1->getWorldTransform());
    if (still && (slot->transitions[0].known || slot->transitions[1].known) && Take(algorithm, live_))
        for (const Slot::Transition& t : slot->transitions)
            if (t.known && Matches(live_, t.before)) {
                // Has to follow Matches directly, since it reads the age_ that Matches left.
                Replay(t.after);
                slot->step = step_;
                ++replayed_;
                return;
            }

    ++computed_;
    bool snapped = false;
    Slot::Transition* record = nullptr;
    if (enabled_ && discrete) {
        if (!slot) slot = &Claim(pair);
        if (!still)
            for (Slot::Transition& t : slot->transitions) t.known = false;
        // Two steps at the same poses: worth remembering what this one does.
        record = &slot->transitions[slot->next];
        record->known = false;
        // The first step at new poses only stores them, the second records a transition, and the
        // third is the earliest that can replay.
        snapped = still && Take(algorithm, record->before);
    }
    btManifoldResult result(&w0, &w1);
    if (discrete) {
        algorithm.processCollision(&w0, &w1, info, &result);
    } else {
        const btScalar toi = algorithm.calculateTimeOfImpact(o0, o1, info, &result);
        if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
    }
    if (!slot) return;
    slot->step = step_;
    slot->epoch = epoch_;
    slot->shape0 = o0->getCollisionShape();
    slot->shape1 = o1->getCollisionShape();
    slot->revision0 = Revision(slot->shape0);
    slot->revision1 = Revision(slot->shape1);
    slot->pose0 = o0->getWorldTransform();
    slot->pose1 = o1->getWorldTransform();
    // Replay writes into manifolds that exist and can neither create nor release one, so a step
    // that changed the pair's set of manifolds is not remembered.
    if (snapped && Take(algorithm, record->after) && record->after.manifolds == record->before.manifolds) {
        record->known = true;
        for (int m = 0; m < record->after.manifolds; ++m)
            if (record->after.manifold[m] != record->before.manifold[m]) record->known = false;
        // Moves on only after a good record, so a failed one is overwritten first and the other
        // survives. In a cycle of states A and B, one entry takes A to B, the other takes B to A,
        // and both steps replay from then on.
        if (record->known) slot->next = (slot->next + 1) % Remembered;
    }
}

PairMemoDispatcher::Slot* PairMemoDispatcher::Find(const btBroadphasePair& pair) {
    const int index = pair.m_internalTmpValue - 1;
    if (index < 0 || size_t(index) >= slots_.size()) return nullptr;
    Slot& s = slots_[size_t(index)];
    // The index may be stale and its slot handed to another pair, so the proxies and the algorithm
    // must agree as well.
    if (!s.used || s.proxy0 != pair.m_pProxy0 || s.proxy1 != pair.m_pProxy1 || s.algorithm != pair.m_algorithm)
        return nullptr;
    return &s;
}

PairMemoDispatcher::Slot& PairMemoDispatcher::Claim(btBroadphasePair& pair) {
    int index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = int(slots_.size());
        // May move all slots, so no Slot pointer or reference taken earlier survives a call to
        // Claim.
        slots_.emplace_back();
    }
    Slot& s = slots_[size_t(index)];
    s.used = true;
    for (Slot::Transition& t : s.transitions) t.known = false;
    s.next = 0;
    s.proxy0 = pair.m_pProxy0;
    s.proxy1 = pair.m_pProxy1;
    s.algorithm = pair.m_algorithm;
    // Bullet leaves this word of a pair to its user; the pair carries it when the cache moves it.
    pair.m_internalTmpValue = index + 1;
    return s;
}

bool PairMemoDispatcher::Take(btCollisionAlgorithm& algorithm, Snapshot& into) {
    manifolds_.resize(0);
    algorithm.getAllContactManifolds(manifolds_);
    if (manifolds_.size() > MaxManifolds) return false;
    into.manifolds = manifolds_.size();
    for (int m = 0; m < into.manifolds; ++m) {
        btPersistentManifold* manifold = manifolds_[m];
        into.manifold[m] = manifold;
        into.points[m] = manifold->getNumContacts();
        // Entries past the count keep older contents; readers stop at points[m].
        for (int p = 0; p < into.points[m]; ++p) CopyPoint(into.point[m][p], manifold->getContactPoint(p));
    }
    return true;
}

bool PairMemoDispatcher::Matches(const Snapshot& live, const Snapshot& memo) {
    if (live.manifolds != memo.manifolds) return false;
    // Every point must have aged alike since the memo, so that the replay can age them alike.
    bool aged = false;
    int age = 0;
    for (int m = 0; m < live.manifolds; ++m) {
        if (live.manifold[m] != memo.manifold[m] || live.points[m] != memo.points[m]) return false;
        for (int p = 0; p < live.points[m]; ++p) {
            const btManifoldPoint& a = live.point[m][p];
            const btManifoldPoint& b = memo.point[m][p];
            if (!SameButAge(a, b)) return false;
            // With memo ages 3 and 5, live ages 7 and 9 differ by 4 each and match; 7 and 10
            // differ by 4 and 5 and do not.
            const int d = a.m_lifeTime - b.m_lifeTime;
            if (aged && d != age) return false;
            aged = true;
            age = d;
        }
    }
    age_ = age;
    return true;
}

void PairMemoDispatcher::Replay(const Snapshot& after) {
    // The points have aged by age_ since the memo was taken: the replayed ones carry that on.
    const int age = age_;
    for (int m = 0; m < after.manifolds; ++m) {
        btPersistentManifold& manifold = *after.manifold[m];
        manifold.setNumContacts(after.points[m]);
        for (int p = 0; p < after.points[m]; ++p) {
            btManifoldPoint& point = manifold.getContactPoint(p);
            CopyPoint(point, after.point[m][p]);
            // The copy brought the recorded age: with age_ at 4, a point recorded at 6 becomes 10.
            point.m_lifeTime += age;
        }
    }
}

}  // namespace vantrel
