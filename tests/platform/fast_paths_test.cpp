#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

// The shortcuts the engine takes for crowds of simple objects (root transforms, bodies that pair with nothing,
// the per-step passes) must give the same answers as the general paths.
namespace vantrel {
namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct FastPathsTag : Component {};
VANTREL_COMPONENT(FastPathsTag);

TEST(FastPaths, RootTransformsAnswerLikeNestedOnes) {
    World world;
    GameObject& a = GameObject::Create("a");
    Transform& t = a.transform();
    t.SetPositionAndRotation({1, 2, 3}, Euler(0, 90, 0));
    ExpectNear(t.position(), {1, 2, 3});
    ExpectNear(t.eulerAngles(), {0, 90, 0}, 1e-3f);
    const uint64_t placed = t.version();

    GameObject& p = GameObject::Create("p");
    p.transform().SetPositionAndRotation({10, 0, 0}, Euler(0, 90, 0));
    p.transform().SetLocalScale({2, 2, 2});
    t.SetParent(&p.transform(), true);
    ExpectNear(t.position(), {1, 2, 3});
    ExpectNear(t.lossyScale(), {1, 1, 1});
    EXPECT_NE(t.version(), placed);

    // The parent moving is a move of the child, although its local pose stays.
    const uint64_t nested = t.version();
    p.transform().SetPosition({20, 0, 0});
    EXPECT_NE(t.version(), nested);
    ExpectNear(t.position(), {11, 2, 3});
    t.SetPositionAndRotation({0, 0, 0}, glm::quat(1, 0, 0, 0));
    ExpectNear(t.position(), {0, 0, 0});
    ExpectNear(t.localPosition(), {0, 0, -10});  // 20 m off, turned a quarter, at half scale
    ExpectNear(t.eulerAngles(), {0, 0, 0}, 1e-3f);

    t.SetParent(nullptr, true);
    ExpectNear(t.position(), t.localPosition());
    ExpectNear(t.lossyScale(), {1, 1, 1});
    p.transform().SetPosition({-50, 0, 0});
    ExpectNear(t.position(), {0, 0, 0});

    // Every component finds its own object's transform, also on a copy.
    auto& tag = a.AddComponent<FastPathsTag>();
    EXPECT_EQ(&tag.transform(), &t);
    GameObject& copy = Instantiate(a);
    ASSERT_NE(copy.GetComponent<FastPathsTag>(), nullptr);
    EXPECT_EQ(&copy.GetComponent<FastPathsTag>()->transform(), &copy.transform());
}

// Walks its kinematic body along +X at 5 m/s.
struct FastPathsWalker : Behaviour {
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + glm::vec3(5 * Time::fixedDeltaTime(), 0, 0));
    }
};

GameObject& Ball(const char* name, glm::vec3 at, int layer, bool kinematic) {
    GameObject& go = GameObject::Create(name);
    go.SetLayer(layer);
    go.transform().SetPosition(at);
    auto& body = go.AddComponent<Rigidbody>();
    body.SetIsKinematic(kinematic);
    body.SetUseGravity(false);
    go.AddComponent<SphereCollider>().SetRadius(0.5f);
    return go;
}

TEST(FastPaths, AKinematicBodyThatPairedWithNothingPushesOnceItsLayerPairs) {
    World world;
    Physics::SetGravity({0, 0, 0});
    for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
    GameObject& pusher = Ball("pusher", {-3, 0, 0}, 10, true);
    pusher.AddComponent<FastPathsWalker>();
    GameObject& passed = Ball("passed", {0, 0, 0}, 0, false);
    GameObject& ahead = Ball("ahead", {5, 0, 0}, 0, false);

    world.RunSeconds(1);  // straight through the first ball
    ExpectNear(passed.transform().position(), {0, 0, 0});
    EXPECT_NEAR(pusher.transform().position().x, 2, 0.2f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(pusher.transform().position() + glm::vec3(0, 10, 0), {0, -1, 0}, 20, hit,
                                 Physics::LayerBit(10)));
    EXPECT_EQ(hit.collider->gameObject().name(), "pusher");

    Physics::IgnoreLayerCollision(10, 0, false);
    world.RunSeconds(0.5);
    // Moving again with a velocity, which the solver hands on to what it meets.
    EXPECT_NEAR(pusher.GetComponent<Rigidbody>()->velocity().x, 5, 0.5f);
    world.RunSeconds(1);
    EXPECT_GT(ahead.transform().position().x, 6);
    EXPECT_GT(ahead.GetComponent<Rigidbody>()->velocity().x, 1);
    ExpectNear(passed.transform().position(), {0, 0, 0});
}

// Destroys the objects of the behaviours that come after it in the same pass.
struct FastPathsReaper : Behaviour {
    std::vector<Ref<GameObject>> victims;
    int* steps = nullptr;
    void FixedUpdate() override {
        ++*steps;
        for (auto& v : victims)
            if (v) DestroyImmediate(v.get());
        victims.clear();
        if (*steps == 1) GameObject::Create("born").AddComponent<FastPathsReaper>().steps = steps;
    }
};

TEST(FastPaths, APassSurvivesBehavioursDestroyedAndBornAheadOfIt) {
    World world;
    int steps = 0;
    std::vector<FastPathsReaper*> crowd;
    for (int i = 0; i < 12; ++i) {
        crowd.push_back(&GameObject::Create("npc").AddComponent<FastPathsReaper>());
        crowd.back()->steps = &steps;
    }
    for (int i = 1; i < 12; ++i) crowd[0]->victims.emplace_back(&crowd[size_t(i)]->gameObject());
    world.RunFrames(3);  // two physics steps at 60 frames a second
    // The first pass ran only the reaper; the second also the one it made.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(world.engine().LiveBehaviourCount(), 2u);
}

}  // namespace
}  // namespace vantrel
