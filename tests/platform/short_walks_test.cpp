#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "tests/platform/PlayJournal.h"

// Each step refreshes boxes and numbers islands walking only what can be awake, not every collision object: a
// session where bodies sleep, wake, join, leave and change kind, and parked colliders are moved, must play out
// bit for bit as with Bullet's full walks.
namespace vantrel {
namespace {

using namespace play_journal;

Rigidbody& Crate(const char* name, glm::vec3 at) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    go.AddComponent<Listener>();
    go.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetMass(5);
    return rb;
}

std::vector<std::string> Play(bool short_walks) {
    std::vector<std::string> lines;
    journal = &lines;
    {
        World world;
        PhysicsWorld::Get().SetShortWalks(short_walks);
        GameObject& floor = GameObject::Create("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        // Scenery the step parks, one piece of which code moves into the crates' way later.
        std::vector<GameObject*> posts;
        for (int i = 0; i < 30; ++i) {
            GameObject& post = GameObject::Create("post");
            post.transform().SetPosition({-15.0f + float(i), 1, 12});
            post.AddComponent<BoxCollider>().SetSize({0.5f, 2, 0.5f});
            posts.push_back(&post);
        }
        GameObject& zone = GameObject::Create("zone");
        zone.transform().SetPosition({0, 1, 12});
        zone.AddComponent<Listener>();
        auto& area = zone.AddComponent<SphereCollider>();
        area.SetIsTrigger(true);
        area.SetRadius(1.5f);

        // A stack that falls asleep, a crate rolled into it, and two apart.
        Rigidbody& low = Crate("low", {0, 0.5f, 0});
        Rigidbody& high = Crate("high", {0.1f, 1.6f, 0});
        Rigidbody& rolled = Crate("rolled", {-6, 0.5f, 0});
        Rigidbody& apart = Crate("apart", {6, 3, 5});
        Rigidbody& late = Crate("late", {3, 4, -3});
        late.gameObject().SetActive(false);

        Director& director = GameObject::Create("director").AddComponent<Director>();
        director.bodies = {&low, &high, &rolled, &apart, &late};
        // Once the stack sleeps: roll a crate into it, which wakes its island.
        director.acts.push_back({120, [&] { rolled.SetVelocity({8, 0, 0}); }});
        // A body joins and leaves, and another changes kind while touching the floor.
        director.acts.push_back({140, [&] { late.gameObject().SetActive(true); }});
        director.acts.push_back({170, [&] { apart.SetIsKinematic(true); }});
        director.acts.push_back({200, [&] { apart.SetIsKinematic(false); }});
        director.acts.push_back({230, [&] { high.gameObject().SetActive(false); }});
        // A parked post moved by code onto the sleeping crate, and the zone moved over the stack.
        director.acts.push_back({260, [&] { posts[15]->transform().SetPosition(low.position() + glm::vec3(0, 1.4f, 0)); }});
        director.acts.push_back({262, [&] { zone.transform().SetPosition(low.position()); }});
        director.acts.push_back({290, [&] { late.gameObject().SetActive(false); }});
        world.RunSeconds(8);
    }
    journal = nullptr;
    return lines;
}

TEST(ShortWalks, ASessionOfSleepWakeJoinAndLeavePlaysBitForBitAsWithFullWalks) {
    const std::vector<std::string> short_walks = Play(true);
    const std::vector<std::string> full = Play(false);
    ExpectSameLines(short_walks, full);
    auto seen = [&](const std::string& text) { return Seen(full, text); };
    // The session did what it is meant to: the stack slept and woke, the moved post and zone were felt.
    EXPECT_TRUE(seen("low") && seen("asleep"));
    EXPECT_TRUE(seen("rolled hits low") || seen("low hits rolled"));
    EXPECT_TRUE(seen("low hits post") || seen("high hits post"));
    EXPECT_TRUE(seen("zone enters low"));
}

}  // namespace
}  // namespace vantrel
