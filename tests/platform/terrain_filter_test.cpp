#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "tests/platform/PlayJournal.h"

// The terrain's contact search skips triangles out of a shape's reach: shapes of every kind tumbling over a
// bumpy field must play out bit for bit as when every triangle in their boxes is tested.
namespace vantrel {
namespace {

using namespace play_journal;

Rigidbody& Body(const char* name, glm::vec3 at, glm::vec3 spin) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    go.transform().SetRotation(glm::quat(spin));
    go.AddComponent<Listener>();
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(10);
    rb.SetVelocity({1.5f, 0, -0.8f});
    rb.SetAngularVelocity(spin);
    return rb;
}

std::vector<std::string> Play(bool filter, uint64_t& filtered) {
    std::vector<std::string> lines;
    journal = &lines;
    TerrainCollider::SetContactFilter(filter);
    const uint64_t before = TerrainCollider::TrianglesFiltered();
    {
        World world;
        // Small cells, bumps and a slope: many triangles in each box, most of them near no shape.
        constexpr int Cells = 48;
        std::vector<float> heights(size_t((Cells + 1) * (Cells + 1)));
        for (int z = 0; z <= Cells; ++z)
            for (int x = 0; x <= Cells; ++x)
                heights[size_t(z * (Cells + 1) + x)] =
                    0.25f * float(x) * 0.5f + 0.5f * std::sin(1.3f * float(x)) * std::cos(0.9f * float(z));
        GameObject& land = GameObject::Create("land");
        land.transform().SetPosition({-12, 0, -12});
        EXPECT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(Cells, Cells, 0.5f, heights));

        std::vector<Rigidbody*> bodies;
        // A long capsule lying, one standing, a ball, a box, and a body of a capsule and a ball together.
        Rigidbody& lying = Body("lying", {-4, 6, -3}, {0.3f, 0.2f, 1.4f});
        auto& long_capsule = lying.gameObject().AddComponent<CapsuleCollider>();
        long_capsule.SetDirection(CapsuleDirection::X);
        long_capsule.SetRadius(0.35f);
        long_capsule.SetHeight(3.0f);
        bodies.push_back(&lying);
        Rigidbody& standing = Body("standing", {2, 6, 2}, {0.1f, 0, 0.2f});
        auto& tall = standing.gameObject().AddComponent<CapsuleCollider>();
        tall.SetRadius(0.4f);
        tall.SetHeight(2.0f);
        bodies.push_back(&standing);
        Rigidbody& ball = Body("ball", {-1, 7, 4}, {0, 0, 0});
        ball.gameObject().AddComponent<SphereCollider>().SetRadius(0.6f);
        bodies.push_back(&ball);
        Rigidbody& box = Body("box", {5, 8, -5}, {0.7f, 0.4f, 0.1f});
        box.gameObject().AddComponent<BoxCollider>().SetSize({1.6f, 0.5f, 1.0f});
        bodies.push_back(&box);
        Rigidbody& pair = Body("pair", {-6, 9, 5}, {0.2f, 0.9f, 0.3f});
        auto& body_part = pair.gameObject().AddComponent<CapsuleCollider>();
        body_part.SetDirection(CapsuleDirection::Z);
        body_part.SetRadius(0.3f);
        body_part.SetHeight(1.6f);
        GameObject& head = GameObject::Create("head", &pair.transform());
        head.transform().SetLocalPosition({0, 0.3f, 0.9f});
        head.AddComponent<SphereCollider>().SetRadius(0.35f);
        bodies.push_back(&pair);
        // A sense riding on the ball, which touches the ground as it rolls.
        GameObject& feet = GameObject::Create("feet", &ball.transform());
        feet.AddComponent<Listener>();
        auto& touch = feet.AddComponent<SphereCollider>();
        touch.SetIsTrigger(true);
        touch.SetRadius(0.8f);

        GameObject::Create("recorder").AddComponent<Director>().bodies = bodies;
        world.RunSeconds(6);
    }
    TerrainCollider::SetContactFilter(true);
    filtered = TerrainCollider::TrianglesFiltered() - before;
    journal = nullptr;
    return lines;
}

TEST(TerrainContactFilter, ShapesTumblingOverBumpsPlayBitForBitAsWithEveryTriangleTested) {
    uint64_t filtered_on = 0, filtered_off = 0;
    const std::vector<std::string> with_filter = Play(true, filtered_on);
    const std::vector<std::string> without = Play(false, filtered_off);
    EXPECT_EQ(filtered_off, 0u);
    // Most triangles in the boxes are out of reach.
    EXPECT_GT(filtered_on, 5000u);
    ExpectSameLines(with_filter, without);
    // Every shape reached the ground, and the sense felt it.
    for (const char* name : {"lying hits land", "standing hits land", "ball hits land", "box hits land",
                             "pair hits land", "feet enters land"}) {
        EXPECT_TRUE(Seen(without, name)) << name;
    }
}

}  // namespace
}  // namespace vantrel
