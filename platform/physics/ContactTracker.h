#pragma once
// Turns the narrow phase's contacts after each physics step into trigger enter/exit and collision enter
// callbacks, by comparing this step's touching pairs with the last step's.
#include <cstdint>
#include <vector>

#include "platform/physics/Collision.h"

class btDispatcher;

namespace vantrel {

class Scene;

// Each trigger partner of a collider that leaves the simulation gets exactly one exit. Every component of
// both colliders' objects is told, unless that object is inactive or in a scene being torn down. The lists
// are kept between steps, so steady play allocates nothing.
class ContactTracker {
public:
    // Reads the manifolds Bullet left after a step and queues the changes.
    void Collect(btDispatcher& dispatcher);
    // Delivers what Collect queued: trigger exits, then trigger enters, then collision enters.
    void Dispatch();
    // The collider has left the simulation (disabled, deactivated, destroyed): exits go out now to whoever
    // had its enter, and nothing else about it stays queued.
    void Forget(Collider& collider);
    // The same without any callback, for teardown.
    void Drop(Collider& collider);
    void Clear();
    // Objects of a scene being torn down receive nothing; objects elsewhere still get their exits.
    void SetUnloadingScene(const Scene* scene) { unloading_ = scene; }
    // Room for the busiest steps of play, taken once a scene is built so that a new peak of touching pairs
    // takes no heap mid-fight.
    void Reserve();
    static constexpr size_t RoomPairs = 512;
    static constexpr size_t RoomEvents = 256;

private:
    struct Pair {
        Collider* a;  // a < b
        Collider* b;
        int data;      // contacts: index into collisions_
        uint8_t told;  // triggers: bit 1 when a got the enter, bit 2 when b did
    };
    enum class Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
    struct Leaving {
        Ref<Collider> a;
        Ref<Collider> b;
        uint8_t told;
    };
    struct Event {
        Kind kind;
        uint8_t told;
        bool done;
        Collider* a;
        Collider* b;
        int data;
    };

    void AddContact(Collider* a, Collider* b, const glm::vec3& point, const glm::vec3& normal_to_a,
                    float separation);
    Pair* FindTrigger(const Collider* a, const Collider* b);
    bool Receives(const Collider& self) const;
    void SendTrigger(bool enter, Collider& self, Collider& other);
    void SendExit(Collider* a, Collider* b, uint8_t told);
    void SendCollision(Collider& self, const Collision& collision);

    std::vector<Pair> triggers_, last_triggers_;
    std::vector<Pair> contacts_, last_contacts_;
    std::vector<Collision> collisions_;
    std::vector<Event> events_;
    // Pairs whose exits a Forget is sending; nested Forgets stack theirs above.
    std::vector<Leaving> leaving_;
    const Scene* unloading_ = nullptr;
};

}  // namespace vantrel
