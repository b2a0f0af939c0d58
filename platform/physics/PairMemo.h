#pragma once
// Bullet's dispatcher with a memory for pairs that stand still. The narrow phase of a pair is a function of
// the two poses, the two shapes and the state of the pair's contact manifolds; when a step brings the same
// poses and shapes and finds the manifolds exactly as they were before the pair's last narrow phase, that
// narrow phase would write exactly what it wrote then, so the memo writes that instead of computing it again.
// A body that code puts back where it stood every step (held in place while the solver pushes it out of a
// slope, say) and the triggers riding on it then cost their contact test once, not every step.
#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btTransform.h>

class btCollisionShape;
class btCollisionObject;
struct btBroadphaseProxy;

namespace vantrel {

class PairMemoDispatcher : public btCollisionDispatcher {
public:
    explicit PairMemoDispatcher(btCollisionConfiguration* config);

    // After each Bullet step.
    void EndStep();
    // Anything that rebuilds a pair's algorithm or reshapes a collider forgets every memo.
    void Forget() { ++epoch_; }
    // Off: every pair takes its narrow phase, as Bullet alone does (for comparisons).
    void SetEnabled(bool enabled) {
        enabled_ = enabled;
        Forget();
    }
    bool enabled() const { return enabled_; }
    // Narrow phases written from memory, and computed, since the world began.
    uint64_t replayed() const { return replayed_; }
    uint64_t computed() const { return computed_; }

private:
    static constexpr int MaxManifolds = 2;
    static constexpr int MaxPoints = MANIFOLD_CACHE_SIZE;
    static constexpr int Remembered = 2;

    // The manifolds of one pair, point by point.
    struct Snapshot {
        int manifolds = 0;
        btPersistentManifold* manifold[MaxManifolds] = {};
        int points[MaxManifolds] = {};
        btManifoldPoint point[MaxManifolds][MaxPoints];
    };
    struct Slot {
        const btBroadphaseProxy* proxy0 = nullptr;
        const btBroadphaseProxy* proxy1 = nullptr;
        const btCollisionAlgorithm* algorithm = nullptr;
        const btCollisionShape* shape0 = nullptr;
        const btCollisionShape* shape1 = nullptr;
        int revision0 = 0;
        int revision1 = 0;
        uint64_t step = 0;
        uint64_t epoch = 0;
        btTransform pose0, pose1;
        // The manifolds before and after the last two narrow phases computed at these poses, the newer one
        // before `next`: a pair at rest may go round a two-step cycle (contacts and solver taking turns
        // between two states) rather than settle on one.
        struct Transition {
            bool known = false;
            Snapshot before, after;
        };
        Transition transitions[Remembered];
        int next = 0;
        bool used = false;
    };

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void Process(btBroadphasePair& pair, const btDispatcherInfo& info);
    Slot* Find(const btBroadphasePair& pair);
    Slot& Claim(btBroadphasePair& pair);
    // False when the pair has more manifolds than a snapshot holds.
    bool Take(btCollisionAlgorithm& algorithm, Snapshot& into);
    bool Matches(const Snapshot& live, const Snapshot& memo);
    void Replay(const Snapshot& after);

    std::vector<Slot> slots_;
    std::vector<int> free_;
    btManifoldArray manifolds_;
    Snapshot live_;
    // How much older the live points are than the memo's, as Matches found.
    int age_ = 0;
    uint64_t step_ = 1;
    uint64_t epoch_ = 1;
    uint64_t replayed_ = 0;
    uint64_t computed_ = 0;
    bool enabled_ = true;
};

}  // namespace vantrel
