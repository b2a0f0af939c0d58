#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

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


// The terrain walks its own grid for the filters; any box must give Bullet's triangles, in Bullet's order,
// with the same corners to the bit and the same part and index numbers.
TEST(TerrainContactFilter, TheTerrainHandsOverBulletsTrianglesInBulletsOrder) {
    World world;
    constexpr int Width = 20, Depth = 13;
    std::vector<float> heights(size_t((Width + 1) * (Depth + 1)));
    for (int z = 0; z <= Depth; ++z)
        for (int x = 0; x <= Width; ++x)
            heights[size_t(z * (Width + 1) + x)] = 3 * std::sin(0.8f * float(x)) * std::cos(0.5f * float(z)) - 1;
    GameObject& land = GameObject::Create("land");
    land.transform().SetPosition({-7, 2, -3});
    ASSERT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(Width, Depth, 0.7f, heights));
    world.RunFrames(1);
    const btCollisionObjectArray& objects = PhysicsWorld::Get().bullet().getCollisionObjectArray();
    ASSERT_EQ(objects.size(), 1);
    const auto* shape = static_cast<const btHeightfieldTerrainShape*>(objects[0]->getCollisionShape());

    struct Written : btTriangleCallback {
        void processTriangle(btVector3* triangle, int part, int index) override {
            lines.push_back(std::to_string(part) + " " + std::to_string(index) + " " +
                            Bits(triangle, 3 * sizeof(btVector3)));
        }
        std::vector<std::string> lines;
    };
    // Boxes inside the field, over its edges, past it, below and above its heights, and thin ones.
    std::vector<std::pair<btVector3, btVector3>> boxes = {
        {{-1, -1, -1}, {1, 1, 1}},        {{-20, -20, -20}, {20, 20, 20}}, {{6, -5, 3}, {9, 5, 6}},
        {{-3, 2.5f, -2}, {-1, 4, 0}},     {{-2, -9, -2}, {2, -5, 2}},      {{0.35f, -1, 0}, {0.35f, 1, 0.01f}},
        {{30, -1, 30}, {31, 1, 31}},      {{-7.1f, -3, -4.6f}, {-6.9f, 3, -4.4f}},
    };
    for (int i = 0; i < 60; ++i) {
        const btVector3 at(std::sin(1.7f * float(i)) * 9, std::cos(0.9f * float(i)) * 4, std::sin(0.6f * float(i)) * 6);
        const btVector3 half(0.2f + float(i % 5) * 0.6f, 0.1f + float(i % 3), 0.3f + float(i % 4) * 0.5f);
        boxes.push_back({at - half, at + half});
    }
    size_t triangles = 0;
    for (const auto& [lo, hi] : boxes) {
        Written ours, bullets;
        shape->processAllTriangles(&ours, lo, hi);
        shape->btHeightfieldTerrainShape::processAllTriangles(&bullets, lo, hi);
        ASSERT_EQ(ours.lines, bullets.lines) << "box " << lo.x() << " " << lo.y() << " " << lo.z();
        triangles += bullets.lines.size();
    }
    EXPECT_GT(triangles, 500u);
}

}  // namespace
}  // namespace vantrel
