#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "tests/platform/PlayJournal.h"

// Pairs that stand still replay their last narrow phase: a session must play out bit for bit as it does when
// every pair computes its narrow phase each step.
namespace vantrel {
namespace {

using namespace play_journal;

// Put back where it was placed every frame, its speed taken away every step, while the solver pushes it out of
// the slope it sits in: a camp's creature waiting for the player.
struct HeldInPlace : Behaviour {
    glm::vec3 home{0.0f};
    void Start() override { home = transform().position(); }
    void Update() override {
        if (transform().position() != home) transform().SetPosition(home);
    }
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        if (rb->velocity() != glm::vec3(0.0f)) rb->SetVelocity(glm::vec3(0.0f));
    }
};

Rigidbody& Body(const char* name, glm::vec3 at, bool gravity) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    go.AddComponent<Listener>();
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(20);
    rb.SetUseGravity(gravity);
    RigidbodyConstraints upright;
    upright.freeze_rotation_x = upright.freeze_rotation_y = upright.freeze_rotation_z = true;
    rb.SetConstraints(upright);
    return rb;
}

// Plays one session on a slope; returns its journal and how many narrow phases were replayed.
std::vector<std::string> Play(bool memo, uint64_t& replayed) {
    std::vector<std::string> lines;
    journal = &lines;
    {
        World world;
        PhysicsWorld::Get().SetPairMemo(memo);
        constexpr int Cells = 16;
        std::vector<float> heights(size_t((Cells + 1) * (Cells + 1)));
        for (int z = 0; z <= Cells; ++z)
            for (int x = 0; x <= Cells; ++x)
                heights[size_t(z * (Cells + 1) + x)] = 0.35f * float(x) + 0.4f * std::sin(0.8f * float(z));
        GameObject& land = GameObject::Create("land");
        land.transform().SetPosition({-16, 0, -16});
        EXPECT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(Cells, Cells, 2, heights));
        land.AddComponent<Listener>();

        // Two creatures held in the slope, each with a sensing sphere riding on it, inside a big trigger box.
        std::vector<Rigidbody*> held;
        // The second stands on a corner of the field's cells, its feet among the six triangles that meet there.
        struct Spot {
            const char* name;
            float x, z;
        };
        for (const Spot& spot : {Spot{"held_a", -3, 1}, Spot{"held_b", 4, 0}}) {
            const char* name = spot.name;
            RaycastHit ground;
            EXPECT_TRUE(Physics::Raycast({spot.x, 50, spot.z}, {0, -1, 0}, 100, ground));
            Rigidbody& rb = Body(name, ground.point, false);
            auto& capsule = rb.gameObject().AddComponent<CapsuleCollider>();
            capsule.SetDirection(CapsuleDirection::Z);
            capsule.SetRadius(0.45f);
            capsule.SetHeight(1.8f);
            capsule.SetCenter({0, 0.5f, 0});
            auto& sense = rb.gameObject().AddComponent<SphereCollider>();
            sense.SetIsTrigger(true);
            sense.SetRadius(1.4f);
            rb.gameObject().AddComponent<HeldInPlace>();
            GameObject& feet = GameObject::Create("feet", &rb.transform());
            feet.transform().SetLocalPosition({0, 0.1f, 0});
            feet.AddComponent<Listener>();
            auto& touch = feet.AddComponent<SphereCollider>();
            touch.SetIsTrigger(true);
            touch.SetRadius(0.3f);
            held.push_back(&rb);
        }
        GameObject& post = GameObject::Create("post");
        post.AddComponent<Listener>();
        auto& area = post.AddComponent<BoxCollider>();
        area.SetIsTrigger(true);
        area.SetSize({30, 30, 30});

        // A ball that falls, rolls down the slope and comes to rest against the low edge's wall.
        Rigidbody& ball = Body("ball", {6, 12, -6}, true);
        ball.gameObject().AddComponent<SphereCollider>().SetRadius(0.5f);
        GameObject& wall = GameObject::Create("wall");
        wall.transform().SetPosition({-15, 0, -6});
        wall.AddComponent<BoxCollider>().SetSize({1, 20, 20});

        // A kinematic cart that drives through the first creature and away again.
        GameObject& cart = GameObject::Create("cart");
        cart.transform().SetPosition({-12, 60, 1});
        cart.AddComponent<Listener>();
        auto& cart_body = cart.AddComponent<Rigidbody>();
        cart_body.SetIsKinematic(true);
        cart.AddComponent<BoxCollider>().SetSize({1, 1, 1});

        Director& director = GameObject::Create("director").AddComponent<Director>();
        director.bodies = {held[0], held[1], &ball, &cart_body};
        // Bring the cart down to the first creature's height, drive it across, take it away.
        const glm::vec3 through = held[0]->position() + glm::vec3(0, 0.6f, 0);
        director.acts.push_back({60, [&] { cart.transform().SetPosition(through - glm::vec3(4, 0, 0)); }});
        for (int s = 61; s < 101; ++s)
            director.acts.push_back({s, [&, s] {
                                         cart_body.MovePosition(through + glm::vec3(0.2f * float(s - 80), 0, 0));
                                     }});
        director.acts.push_back({101, [&] { cart.transform().SetPosition({-12, 60, 1}); }});
        // Reshape what stands still: the memo must notice a grown sense and a fatter body.
        director.acts.push_back({150, [&] { held[1]->GetComponent<SphereCollider>()->SetRadius(2.5f); }});
        director.acts.push_back({200, [&] { held[1]->GetComponent<CapsuleCollider>()->SetRadius(0.6f); }});
        // Moved by code to another spot of the slope, and held there.
        director.acts.push_back({250, [&] {
                                     held[0]->transform().SetPosition(held[0]->position() + glm::vec3(0, 0, 3));
                                     held[0]->GetComponent<HeldInPlace>()->home = held[0]->transform().position();
                                 }});
        world.RunSeconds(7);
        replayed = PhysicsWorld::Get().PairsReplayed();
    }
    journal = nullptr;
    return lines;
}

TEST(PairMemo, ASessionPlaysBitForBitAsWithEveryNarrowPhaseComputed) {
    uint64_t replayed_on = 0, replayed_off = 0;
    const std::vector<std::string> with_memo = Play(true, replayed_on);
    const std::vector<std::string> without = Play(false, replayed_off);
    EXPECT_EQ(replayed_off, 0u);
    // The held creatures and their senses stand still for most of the session.
    EXPECT_GT(replayed_on, 500u);
    ExpectSameLines(with_memo, without);
    // The session saw what it is meant to: the cart's push, the senses in the post, the slope.
    auto seen = [&](const std::string& text) { return Seen(without, text); };
    EXPECT_TRUE(seen("cart hits held_a"));
    EXPECT_TRUE(seen("held_a enters post"));
    EXPECT_TRUE(seen("held_a hits land"));
}

}  // namespace
}  // namespace vantrel
