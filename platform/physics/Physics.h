#pragma once
// The game's view of physics: gravity, the 32-layer collision matrix and scene queries (rays, sphere
// overlaps). Settings belong to the running engine, so each engine starts from the defaults.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace vantrel {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;

    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class Physics {
public:
    static constexpr int LayerCount = 32;
    static constexpr uint32_t AllLayers = ~0u;
    // A layer's bit in a mask; layer 31 is the top bit.
    static constexpr uint32_t LayerBit(int layer) {
        return layer >= 0 && layer < LayerCount ? 1u << layer : 0u;
    }

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& gravity);

    // Symmetric: ignoring (a, b) also ignores (b, a). Pairs already touching end with the next step.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // The layers a layer pairs with.
    static uint32_t GetLayerCollisionMask(int layer);

    // The nearest collider on a layer in the mask along the ray. Queries see bodies where the last physics
    // step (or SyncTransforms) put them.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance,
                        RaycastHit& hit, uint32_t layer_mask = AllLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    // The first collider a sphere of `radius` meets when swept from `origin` along `direction`; `hit.distance`
    // is how far its centre travels before touching, `hit.point` where it touches. A sphere that starts in
    // contact hits at distance 0.
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float max_distance,
                           RaycastHit& hit, uint32_t layer_mask = AllLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders whose shapes (not just their boxes) reach into the sphere, each once.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                uint32_t layer_mask = AllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into a list the caller keeps, so repeated queries need not allocate; returns the count.
    static int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                             uint32_t layer_mask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

    // Pushes every transform moved by code to its body now, instead of at the next step.
    static void SyncTransforms();
};

}  // namespace vantrel
