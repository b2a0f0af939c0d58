// The NPC workload: N NPCs wander, idle or chase a player circling the origin, each a scene object with a
// per-step behaviour, timed routines and a kinematic body. Prints what one NPC costs per physics step.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "bench/BenchCommon.h"
#include "bench/HeapCounter.h"
#include "platform/base/Random.h"
#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int NpcLayer = 10;
constexpr int GroundLayer = 12;

// U(a, b) from the game's one generator, half-open as the workload states it. Inline: every NPC draws once a step.
[[gnu::always_inline]] inline float Uniform(float a, float b) {
    const float u = float(Random::Generator()() >> 8) * 0x1p-24f;
    const float v = a + (b - a) * u;
    return v < b ? v : std::nextafter(b, a);
}
// U(0, 1): the number Uniform(0, 1) gives (0 + 1 u is u, always below 1), without the no-op sum and bound.
[[gnu::always_inline]] inline float RandF() { return float(Random::Generator()() >> 8) * 0x1p-24f; }

// The rotation about +Y by yaw; its forward axis is (sin yaw, 0, cos yaw).
glm::quat Heading(float yaw) { return glm::quat(std::cos(yaw * 0.5f), 0, std::sin(yaw * 0.5f), 0); }
// glm::slerp, operation for operation and so to the bit, with its four components taken in one go rather than
// one by one: the interpolation's weights, the sum and the division by sin(angle) are each one vector operation.
using Floats4 = float __attribute__((vector_size(16)));
Floats4 Lanes(const glm::quat& q) {
    Floats4 v;
    std::memcpy(&v, &q, sizeof v);
    return v;
}
glm::quat FromLanes(Floats4 v) {
    glm::quat q;
    std::memcpy(&q, &v, sizeof v);
    return q;
}
[[gnu::always_inline]] inline glm::quat Slerp(const glm::quat& from, const glm::quat& to, float a) {
    const Floats4 x = Lanes(from);
    Floats4 z = Lanes(to);
    float cos_theta = glm::dot(from, to);
    // The short way round.
    if (cos_theta < 0) {
        z = -z;
        cos_theta = -cos_theta;
    }
    // Nearly the same rotation: sin(angle) would be too small to divide by.
    if (cos_theta > 1 - glm::epsilon<float>()) return FromLanes(x * (1 - a) + z * a);
    const float angle = std::acos(cos_theta);
    return FromLanes((std::sin((1 - a) * angle) * x + std::sin(a * angle) * z) / std::sin(angle));
}

// q applied to +Z, written out: the third column of q's rotation matrix.
inline glm::vec3 Forward(const glm::quat& q) {
    return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
}

struct Tally {
    long state_timer_fires = 0;
    long enter_agressive = 0;
    long calm_down = 0;
    long fixed_steps = 0;
    int rays = 0;
    int ray_hits = 0;
};

// A point circling the origin at 5 m/s; once a simulated second it casts a ray at the ground near itself.
class BenchPlayer : public Behaviour {
public:
    void FixedUpdate() override {
        ++step;
        ++tally->fixed_steps;
        const float angle = (5.0f / 30.0f) * 0.02f * float(step);
        transform().SetPosition({30 * std::cos(angle), 0, 30 * std::sin(angle)});
        if (step % 50 != 0) return;
        const glm::vec3 p = transform().position();
        const float x = p.x + Uniform(-10, 10);
        const float z = p.z + Uniform(-10, 10);
        RaycastHit hit;
        ++tally->rays;
        if (Physics::Raycast({x, 1000, z}, {0, -1, 0}, 2000, hit, Physics::LayerBit(GroundLayer)) && hit.collider &&
            hit.collider->gameObject().layer() == GroundLayer)
            ++tally->ray_hits;
    }

    Tally* tally = nullptr;
    int step = 0;
};

enum class NpcState { Idle = 0, Walk = 1, Agressive = 2, Panic = 3 };

// The NPC: idles or walks on a state timer; an aggressive one that comes close chases the player and calms
// down only when it falls far behind.
class BenchNpc : public Behaviour {
public:
    void Spawn(Transform& player_transform, bool is_agressive, Tally& t) {
        player = &player_transform;
        agressive = is_agressive;
        tally = &t;
        target_rot = transform().rotation();
        CheckRange();
        StartRoutine("cr_RangeCheck", cr_RangeCheck());
        SetState(NpcState::Idle);
    }

    void FixedUpdate() override {
        const float delta = Time::deltaTime();
        Transform& t = transform();
        glm::vec3 pos = t.position();
        glm::quat rot = t.rotation();
        const glm::vec3 to = player->position() - pos;
        const float sqr = glm::dot(to, to);
        anim_rnd = RandF();
        if (agressive && sqr < distance_agressive && Calm()) SetState(NpcState::Agressive);
        const float w = std::clamp(delta * rotation_speed, 0.0f, 1.0f);
        if (state == NpcState::Agressive) {
            target_rot = Heading(std::atan2(to.x, to.z));
            rot = Slerp(rot, target_rot, w);
            rot = glm::normalize(glm::quat(rot.w, 0, rot.y, 0));
            if (!anim_attack_range) pos += Forward(rot) * dash_speed * delta;
        } else {
            rot = Slerp(rot, target_rot, w);
            pos += Forward(rot) * speed * delta;
        }
        t.SetPositionAndRotation(pos, rot);
    }

    bool Calm() const { return state == NpcState::Idle || state == NpcState::Walk; }

    void SetState(NpcState s) {
        state = s;
        switch (s) {
            case NpcState::Idle:
                anim_idle = true;
                anim_agrro = false;
                speed = 0;
                StartStateTimer();
                break;
            case NpcState::Walk:
                anim_idle = false;
                anim_agrro = false;
                speed = walk_speed;
                target_rot = Heading(Uniform(0, 2 * Pi));
                StartStateTimer();
                break;
            case NpcState::Agressive:
                anim_agrro = true;
                speed = dash_speed;
                StopRoutines("cr_StateTimer");
                ++tally->enter_agressive;
                break;
            case NpcState::Panic: break;
        }
    }

    void CheckRange() {
        if (!anim_agrro) return;
        const float d = glm::length(player->position() - transform().position());
        if (state == NpcState::Agressive) anim_attack_range = d < attack_range;
        if (d > calm_down_distance) {
            ++tally->calm_down;
            SetState(NpcState::Idle);
        }
    }

    // What every step reads comes first, on as few cache lines as it can.
    Ref<Transform> player;
    glm::quat target_rot{1, 0, 0, 0};
    NpcState state = NpcState::Idle;
    float speed = 0;
    float anim_rnd = 0;
    float rotation_speed = 5;
    float dash_speed = 6;
    float distance_agressive = 100;
    bool agressive = false;
    bool anim_attack_range = false;
    bool anim_idle = false;
    bool anim_agrro = false;

    float walk_speed = 2;
    float mobility = 0.6f;
    float min_state_time = 1;
    float max_state_time = 3;
    float attack_range = 2;
    float calm_down_distance = 40;
    float range_period = 0.6f;
    Tally* tally = nullptr;

private:
    void StartStateTimer() {
        StopRoutines("cr_StateTimer");
        StartRoutine("cr_StateTimer", cr_StateTimer());
    }

    Routine cr_StateTimer() {
        co_await WaitForSeconds(Uniform(min_state_time, max_state_time));
        ++tally->state_timer_fires;
        SetState(RandF() < mobility ? NpcState::Walk : NpcState::Idle);
    }

    // Each check waits a full period from when the last one ran.
    Routine cr_RangeCheck() {
        for (;;) {
            co_await WaitForSeconds(range_period);
            CheckRange();
        }
    }
};

int Run(int n, int steps, uint32_t seed) {
    WorldOptions options;
    options.fps = 50;
    options.seed = seed;
    World world(options);
    Tally tally;

    Physics::SetGravity({0, 0, 0});
    // NPCs and the ground pair with nothing.
    for (int layer = 0; layer < Physics::LayerCount; ++layer) {
        Physics::IgnoreLayerCollision(NpcLayer, layer);
        Physics::IgnoreLayerCollision(GroundLayer, layer);
    }

    GameObject& ground = GameObject::Create("Ground");
    ground.SetActive(false);
    ground.SetLayer(GroundLayer);
    ground.transform().SetPosition({0, -1, 0});
    ground.AddComponent<BoxCollider>().SetSize({1000, 2, 1000});
    ground.SetActive(true);

    GameObject& player_object = GameObject::Create("Player");
    BenchPlayer& player = player_object.AddComponent<BenchPlayer>();
    player.tally = &tally;

    std::vector<BenchNpc*> npcs;
    npcs.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float a = Uniform(0, 2 * Pi);
        const float r = std::sqrt(Uniform(400, 6400));
        const float yaw = Uniform(0, 2 * Pi);
        GameObject& o = GameObject::Create("NPC");
        o.SetActive(false);
        o.SetLayer(NpcLayer);
        o.transform().SetPositionAndRotation({r * std::cos(a), 0, r * std::sin(a)}, Heading(yaw));
        Rigidbody& body = o.AddComponent<Rigidbody>();
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        SphereCollider& sphere = o.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        sphere.SetCenter({0, 0.5f, 0});
        BenchNpc& npc = o.AddComponent<BenchNpc>();
        o.SetActive(true);
        npc.Spawn(player_object.transform(), i % 2 == 0, tally);
        npcs.push_back(&npc);
    }
    // Start callbacks belong to spawning, not to the measured steps.
    world.engine().FlushStarts();

    // Every heap block the process takes (ours, the standard library's, Bullet's) is counted, so the window
    // shows whether steady stepping allocates.
    const long heap_before = HeapCounter::Total();
    const auto begin = std::chrono::steady_clock::now();
    long heap_at_half = heap_before;
    for (int k = 0; k < steps; ++k) {
        if (k == steps / 2) heap_at_half = HeapCounter::Total();
        world.RunFrame();
    }
    const auto end = std::chrono::steady_clock::now();
    const long heap_after = HeapCounter::Total();
    const long heap_in_window = heap_after - heap_before, heap_second_half = heap_after - heap_at_half;

    const double us_per_step = std::chrono::duration<double, std::micro>(end - begin).count() / steps;
    const double ns_per_npc_step = n > 0 ? 1000.0 * us_per_step / n : 0.0;
    std::printf("vantrel N=%d us_per_step=%.2f ns_per_npc_step=%.1f peak_rss_mb=%.1f\n", n, us_per_step,
                ns_per_npc_step, BenchCommon::PeakRssMb());
    std::fflush(stdout);

    int counts[4] = {};
    double distance_sum = 0;
    const glm::vec3 p = player_object.transform().position();
    for (BenchNpc* npc : npcs) {
        ++counts[int(npc->state)];
        distance_sum += glm::length(p - npc->transform().position());
    }
    std::fprintf(stderr,
                 "checks N=%d: idle=%d walk=%d agressive=%d panic=%d state_timer_fires=%ld enter_agressive=%ld "
                 "calm_down=%ld ray_hits=%d/%d mean_dist=%.2f fixed_steps=%ld heap_allocations_in_window=%ld "
                 "(second half %ld)\n",
                 n, counts[0], counts[1], counts[2], counts[3], tally.state_timer_fires, tally.enter_agressive,
                 tally.calm_down, tally.ray_hits, tally.rays, n > 0 ? distance_sum / n : 0.0, tally.fixed_steps,
                 heap_in_window, heap_second_half);
    const bool ok = tally.fixed_steps == steps && tally.ray_hits == tally.rays;
    if (!ok) std::fprintf(stderr, "checks N=%d: FAILED (a step was skipped or a ray missed the ground)\n", n);
    return ok ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: npc_workload [--n N[,N...]] [--steps S] [--seed SEED]\n"
                 "  defaults: --n 100,1000,5000 --steps 3000 --seed 12345\n");
    return 2;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    std::vector<int> sizes{100, 1000, 5000};
    long steps = 3000, seed = 12345;
    const bool ok = BenchCommon::ReadOptions(argc, argv, [&](std::string_view name, const char* value) {
        if (name == "--n") return BenchCommon::ParseIntList(value, 0, 1000000, sizes);
        if (name == "--steps") return BenchCommon::ParseInt(value, 1, 100000000, steps);
        if (name == "--seed") return BenchCommon::ParseInt(value, 0, 0xffffffffL, seed);
        return false;
    });
    if (!ok) return Usage();
    if (sizes.size() == 1) return Run(sizes[0], int(steps), uint32_t(seed));
    // One process per size, so each peak memory figure is that size's alone.
    int status_all = 0;
    for (int n : sizes) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            status_all |= Run(n, int(steps), uint32_t(seed));
            continue;
        }
        if (child == 0) {
            const int rc = Run(n, int(steps), uint32_t(seed));
            std::fflush(nullptr);
            _exit(rc);
        }
        int status = 0;
        if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) status_all = 1;
    }
    return status_all;
}
