#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <btBulletCollisionCommon.h>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/SceneBuilder.h"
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

// Scenery colliders nested under groups never move by themselves; when a group (or the group above it) is
// moved, turned, scaled or a rock changes groups, the rock's collider must follow, also after it fell asleep.
TEST(FastPaths, AStaticColliderFollowsWhateverMovesAboveIt) {
    struct Parts {
        Transform& root;
        Transform& group;
        Transform& rock;
        Transform& elsewhere;
    };
    struct Case {
        const char* name;
        std::function<void(const Parts&)> move;
    };
    const Case cases[] = {
        {"root moved", [](const Parts& p) { p.root.SetPosition({10, 0, 0}); }},
        {"group turned", [](const Parts& p) { p.group.SetLocalRotation(Euler(0, 90, 0)); }},
        {"root scaled", [](const Parts& p) { p.root.SetLocalScale({3, 3, 3}); }},
        {"rock moved to another group", [](const Parts& p) { p.rock.SetParent(&p.elsewhere, false); }},
        {"root moved with the rest of its frame",
         [](const Parts& p) { p.root.SetPositionAndRotation({0, 0, 8}, Euler(0, 180, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject& root = GameObject::Create("scenery");
        GameObject& group = GameObject::Create("group", &root.transform());
        GameObject& rock = GameObject::Create("rock", &group.transform());
        GameObject& elsewhere = GameObject::Create("elsewhere");
        elsewhere.transform().SetPosition({-20, 0, 0});
        rock.transform().SetLocalPosition({2, 0, 0});
        rock.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        world.RunSeconds(1);  // long enough for the collider to sleep
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({2, 10, 0}, {0, -1, 0}, 20, hit));
        EXPECT_EQ(&hit.collider->gameObject(), &rock);

        c.move({root.transform(), group.transform(), rock.transform(), elsewhere.transform()});
        const glm::vec3 now = rock.transform().position();
        ASSERT_GT(glm::length(now - glm::vec3(2, 0, 0)), 2.0f);
        world.RunFrames(2);
        EXPECT_FALSE(Physics::Raycast({2, 10, 0}, {0, -1, 0}, 20, hit));
        ASSERT_TRUE(Physics::Raycast(now + glm::vec3(0, 10, 0), {0, -1, 0}, 20, hit));
        EXPECT_EQ(&hit.collider->gameObject(), &rock);
        EXPECT_NEAR(hit.point.y, now.y + 0.5f * rock.transform().lossyScale().y, 1e-3f);
    }
}

// Asleep scenery is not checked each step; what changes it must still reach physics.
TEST(FastPaths, SleepingSceneryHearsOfItsLayerSizeAndSwitches) {
    World world;
    GameObject& group = GameObject::Create("group");
    GameObject& rock = GameObject::Create("rock", &group.transform());
    auto& box = rock.AddComponent<BoxCollider>();
    box.SetSize({1, 1, 1});
    GameObject& pebble = GameObject::Create("pebble", &group.transform());
    pebble.transform().SetLocalPosition({5, 0, 0});
    pebble.AddComponent<SphereCollider>().SetRadius(0.5f);
    world.RunSeconds(1);
    EXPECT_LT(PhysicsWorld::Get().ScannedCount(), PhysicsWorld::Get().StandaloneCount());
    RaycastHit hit;
    auto ray = [&](glm::vec3 at, uint32_t mask) {
        return Physics::Raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, 20, hit, mask);
    };

    rock.SetLayer(5);
    world.RunFrames(2);
    EXPECT_FALSE(ray({0, 0, 0}, Physics::LayerBit(0)));
    ASSERT_TRUE(ray({0, 0, 0}, Physics::LayerBit(5)));
    EXPECT_EQ(&hit.collider->gameObject(), &rock);

    world.RunSeconds(1);
    box.SetSize({4, 1, 4});
    world.RunFrames(2);
    EXPECT_TRUE(ray({1.5f, 0, 0}, Physics::LayerBit(5)));

    // Switched off and on while asleep, then the group moves: both follow, and a rock that left keeps still.
    world.RunSeconds(1);
    pebble.SetActive(false);
    world.RunFrames(2);
    EXPECT_FALSE(ray({5, 0, 0}, Physics::AllLayers));
    pebble.SetActive(true);
    world.RunSeconds(1);
    group.transform().SetPosition({0, 0, 10});
    world.RunFrames(2);
    EXPECT_TRUE(ray({5, 0, 10}, Physics::AllLayers));
    EXPECT_TRUE(ray({0, 0, 10}, Physics::LayerBit(5)));
    world.RunSeconds(1);
    rock.transform().SetParent(nullptr, true);
    group.transform().SetPosition({0, 0, 20});
    world.RunFrames(2);
    EXPECT_TRUE(ray({0, 0, 10}, Physics::LayerBit(5)));
    EXPECT_TRUE(ray({5, 0, 20}, Physics::AllLayers));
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

// Every ray (solids, then triggers too) and sphere overlap over a grid, written down so two worlds compare.
// Points and normals apart: on rounded shapes they come out of an iterative cast whose result moves by a few
// millimetres with where the ray is clipped to the world's box.
struct Answers {
    std::vector<std::string> text;
    std::vector<glm::vec3> points, normals;
};

Answers QueryAnswers(float radius = 0.6f) {
    Answers answers;
    char line[160];
    std::vector<Collider*> found;
    // Off the half-metre grid the shapes are built on, so that no ray just grazes a side.
    for (float x = -6.1f; x <= 8; x += 0.5f)
        for (float z = -3.1f; z <= 4; z += 0.5f) {
            for (QueryTriggers triggers : {QueryTriggers::Ignore, QueryTriggers::Collide}) {
                RaycastHit hit;
                if (Physics::Raycast({x, 20, z}, {0, -1, 0}, 40, hit, Physics::AllLayers, triggers)) {
                    std::snprintf(line, sizeof line, "ray %.1f %.1f: %s", x, z,
                                  hit.collider->gameObject().name().c_str());
                    answers.text.push_back(line);
                    answers.points.push_back(hit.point);
                    answers.normals.push_back(hit.normal);
                }
            }
            Physics::OverlapSphere({x, 0.5f, z}, radius, found, Physics::AllLayers, QueryTriggers::Collide);
            std::vector<std::string> names;
            for (Collider* c : found) names.push_back(c->gameObject().name() + (c->isTrigger() ? "*" : ""));
            std::sort(names.begin(), names.end());
            std::string all;
            for (const std::string& n : names) all += " " + n;
            std::snprintf(line, sizeof line, "overlap %.1f %.1f:", x, z);
            if (!names.empty()) answers.text.push_back(line + all);
        }
    return answers;
}

// The same scene on layer 10, which pairs with nothing (kept out of Bullet's world) or only with an empty
// layer (the general path), moved by every route there is; the queries must not tell the two apart.
std::vector<Answers> QueriesAsLayer10Moves(bool pairs_with_nothing, size_t& kept_out) {
    World world;
    Physics::SetGravity({0, 0, 0});
    for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
    if (!pairs_with_nothing) Physics::IgnoreLayerCollision(10, 20, false);
    auto make = [](const char* name, glm::vec3 at) -> GameObject& {
        GameObject& go = GameObject::Create(name);
        go.SetLayer(10);
        go.transform().SetPosition(at);
        return go;
    };
    GameObject& crate = make("crate", {0, 0, 0});
    auto& crate_box = crate.AddComponent<BoxCollider>();
    crate_box.SetSize({2, 1, 2});
    GameObject& cart = make("cart", {4, 0, 0});
    auto& cart_body = cart.AddComponent<Rigidbody>();
    cart_body.SetIsKinematic(true);
    auto& wheel = cart.AddComponent<SphereCollider>();
    wheel.SetCenter({0, 0.5f, 0});
    cart.AddComponent<BoxCollider>().SetCenter({1, 0, 0});
    GameObject& sensor = make("sensor", {4, 0, 2});
    sensor.transform().SetParent(&cart.transform(), true);
    auto& sensor_sphere = sensor.AddComponent<SphereCollider>();
    sensor_sphere.SetIsTrigger(true);
    sensor_sphere.SetRadius(1);
    make("pole", {-4, 0, 0}).AddComponent<CapsuleCollider>().SetHeight(3);

    std::vector<Answers> answers;
    world.RunFrames(2);
    answers.push_back(QueryAnswers());
    cart.transform().SetPositionAndRotation({5, 0, 1}, Euler(0, 30, 0));  // a teleport, with its child
    world.RunFrames(2);
    answers.push_back(QueryAnswers());
    cart_body.MovePosition({3, 0, -1});
    cart_body.MoveRotation(Euler(0, -45, 0));
    world.RunFrames(3);
    answers.push_back(QueryAnswers());
    crate.transform().SetPosition({-1, 0, 1});
    Physics::SyncTransforms();  // no step in between
    answers.push_back(QueryAnswers());
    wheel.SetRadius(1.5f);         // a compound child grows
    crate_box.SetSize({1, 1, 1});  // a collider of its own shrinks
    sensor_sphere.SetRadius(0.5f);
    answers.push_back(QueryAnswers(1.2f));
    kept_out = PhysicsWorld::Get().InertCount();
    return answers;
}

TEST(FastPaths, ObjectsThatPairWithNothingAnswerQueriesLikeTheRest) {
    size_t kept_out = 0, general_kept_out = 0;
    const auto fast = QueriesAsLayer10Moves(true, kept_out);
    const auto general = QueriesAsLayer10Moves(false, general_kept_out);
    EXPECT_EQ(kept_out, 4u) << "crate, cart, sensor and pole wait outside Bullet's world";
    EXPECT_EQ(general_kept_out, 0u);
    ASSERT_EQ(fast.size(), general.size());
    for (size_t i = 0; i < fast.size(); ++i) {
        SCOPED_TRACE("after move " + std::to_string(i));
        EXPECT_GT(fast[i].text.size(), 100u);
        EXPECT_EQ(fast[i].text, general[i].text);
        ASSERT_EQ(fast[i].normals.size(), general[i].normals.size());
        for (size_t j = 0; j < fast[i].normals.size(); ++j) {
            ExpectNear(fast[i].points[j], general[i].points[j], 0.005f);
            ExpectNear(fast[i].normals[j], general[i].normals[j], 0.03f);
        }
    }
}

// Counts what physics tells its object.
struct FastPathsCounter : Component {
    int enters = 0, exits = 0, hits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision&) override { ++hits; }
};

TEST(FastPaths, ABodyMovedInAndOutOfPairingByLayerOrMatrixMeetsWhatItShould) {
    World world;
    Physics::SetGravity({0, 0, 0});
    for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
    GameObject& gate = GameObject::Create("gate");
    auto& gate_box = gate.AddComponent<BoxCollider>();
    gate_box.SetSize({2, 4, 4});
    gate_box.SetIsTrigger(true);
    auto& gate_count = gate.AddComponent<FastPathsCounter>();
    GameObject& guard = Ball("guard", {0, 0, 0}, 10, true);  // inside the gate
    PhysicsWorld& physics = PhysicsWorld::Get();
    auto ray_finds_guard = [&] {
        RaycastHit hit;
        return Physics::Raycast(guard.transform().position() + glm::vec3(0, 10, 0), {0, -1, 0}, 20, hit) &&
               hit.collider->gameObject().name() == "guard";
    };

    struct Stage {
        const char* what;
        std::function<void()> change;
        int enters, exits;
        size_t kept_out;
    };
    const Stage stages[] = {
        {"on a layer that pairs with nothing", [] {}, 0, 0, 1},
        {"moved to a layer that pairs", [&] { guard.SetLayer(0); }, 1, 0, 0},
        {"moved back", [&] { guard.SetLayer(10); }, 1, 1, 1},
        {"its layer allowed to pair", [] { Physics::IgnoreLayerCollision(10, 0, false); }, 2, 1, 0},
        {"and forbidden again", [] { Physics::IgnoreLayerCollision(10, 0, true); }, 2, 2, 1},
        {"made dynamic, on the same layer", [&] { guard.GetComponent<Rigidbody>()->SetIsKinematic(false); },
         2, 2, 0},
        {"kinematic again", [&] { guard.GetComponent<Rigidbody>()->SetIsKinematic(true); }, 2, 2, 1},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        stage.change();
        world.RunFrames(4);
        EXPECT_EQ(gate_count.enters, stage.enters);
        EXPECT_EQ(gate_count.exits, stage.exits);
        EXPECT_EQ(physics.InertCount(), stage.kept_out);
        EXPECT_TRUE(ray_finds_guard());
        EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    }

    // Solid contact too: a ball thrown at the guard passes while the guard pairs with nothing, not after.
    auto& guard_count = guard.AddComponent<FastPathsCounter>();
    GameObject& ball = Ball("ball", {0, 0, -3}, 0, false);
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    world.RunSeconds(1);
    EXPECT_EQ(guard_count.hits, 0);
    EXPECT_GT(ball.transform().position().z, 5);
    guard.SetLayer(0);
    ball.transform().SetPosition({0, 0, -3});
    ball.GetComponent<Rigidbody>()->SetVelocity({0, 0, 10});
    world.RunSeconds(1);
    EXPECT_EQ(guard_count.hits, 1);
    EXPECT_LT(ball.transform().position().z, 0);
}

TEST(FastPaths, BodiesThatPairWithNothingCanGoWhileTheirMoveAwaitsAQuery) {
    World world;
    for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 6; ++i) crowd.push_back(&Ball("npc", {float(i) * 3, 0, 0}, 10, true));
    world.RunFrames(2);
    for (GameObject* go : crowd)
        go->transform().SetPosition(go->transform().position() + glm::vec3(0, 0, 10));
    world.RunFrames(2);  // moved, but no query has looked since
    DestroyImmediate(crowd[1]);
    DestroyImmediate(crowd[4]);
    crowd[5]->SetActive(false);
    auto& faller = *crowd[0]->GetComponent<Rigidbody>();
    faller.SetIsKinematic(false);  // back into Bullet's world, and falls
    faller.SetUseGravity(true);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        RaycastHit hit;
        const bool expected = i == 0 || i == 2 || i == 3;
        EXPECT_EQ(Physics::Raycast({float(i) * 3, 10, 10}, {0, -1, 0}, 20, hit), expected);
    }
    world.RunSeconds(0.5f);
    EXPECT_LT(crowd[0]->transform().position().y, -0.5f);
    EXPECT_EQ(PhysicsWorld::Get().InertCount(), 2u);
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

// Records which of its callbacks ran, by name, in one shared list.
struct FastPathsPhases : Behaviour {
    std::vector<std::string>* log = nullptr;
    std::string tag;
};
struct FastPathsFixedOnly : FastPathsPhases {
    void FixedUpdate() override { log->push_back(tag + ".fixed"); }
};
struct FastPathsUpdateOnly : FastPathsPhases {
    void Update() override { log->push_back(tag + ".update"); }
};
struct FastPathsAll : FastPathsPhases {
    void FixedUpdate() override { log->push_back(tag + ".fixed"); }
    void Update() override { log->push_back(tag + ".update"); }
    void LateUpdate() override { log->push_back(tag + ".late"); }
};

TEST(FastPaths, EachPhaseRunsTheBehavioursThatHaveItInTheOrderTheyWentLive) {
    WorldOptions options;
    options.fps = 50;  // one physics step a frame
    World world(options);
    std::vector<std::string> log;
    auto add = [&](auto* behaviour, const char* tag) {
        behaviour->log = &log;
        behaviour->tag = tag;
        return behaviour;
    };
    add(&GameObject::Create("a").AddComponent<FastPathsFixedOnly>(), "a");
    FastPathsAll* b = add(&GameObject::Create("b").AddComponent<FastPathsAll>(), "b");
    add(&GameObject::Create("c").AddComponent<FastPathsUpdateOnly>(), "c");
    add(&GameObject::Create("d").AddComponent<FastPathsAll>(), "d");
    const std::vector<std::string> frame = {"a.fixed", "b.fixed", "d.fixed", "b.update", "c.update",
                                            "d.update", "b.late", "d.late"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        log.clear();
        world.RunFrame();
        EXPECT_EQ(log, frame);
    }
    // Switched off and on again, a behaviour joins the end of each of its phases, and only those.
    b->SetEnabled(false);
    b->SetEnabled(true);
    log.clear();
    world.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.fixed", "d.fixed", "b.fixed", "c.update", "d.update", "b.update",
                                             "d.late", "b.late"}));
    EXPECT_EQ(world.engine().LiveBehaviourCount(), 4u);
}

// Asleep scenery is told of moves above it through its ancestors; after a change of parent, the new ones.
TEST(FastPaths, SleepingSceneryFollowsTheParentItWasMovedUnder) {
    World world;
    GameObject& old_root = GameObject::Create("old");
    GameObject& new_root = GameObject::Create("new");
    GameObject& holder = GameObject::Create("holder", &new_root.transform());
    new_root.transform().SetPosition({-20, 0, 0});
    GameObject& rock = GameObject::Create("rock", &old_root.transform());
    rock.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    world.RunSeconds(1);  // asleep
    rock.transform().SetParent(&holder.transform(), false);
    world.RunSeconds(1);  // asleep again, now under the new parents
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-20, 10, 0}, {0, -1, 0}, 20, hit));

    old_root.transform().SetPosition({0, 0, 30});  // no longer above the rock: nothing moves
    new_root.transform().SetPosition({-20, 0, 15});
    world.RunFrames(2);
    EXPECT_FALSE(Physics::Raycast({-20, 10, 0}, {0, -1, 0}, 20, hit));
    ASSERT_TRUE(Physics::Raycast({-20, 10, 15}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &rock);
}

// A body kept out of Bullet's world takes a pose set by code only when something asks; whoever asks sees it.
TEST(FastPaths, AKeptOutBodyAnswersWithThePoseCodeLastGaveIt) {
    World world;
    for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
    GameObject& npc = Ball("npc", {0, 0, 0}, 10, true);
    world.RunFrames(2);
    const glm::quat turned = Euler(0, 90, 0);
    npc.transform().SetPositionAndRotation({5, 1, 2}, turned);
    world.RunFrames(2);
    auto& body = *npc.GetComponent<Rigidbody>();
    ExpectNear(body.position(), {5, 1, 2});
    EXPECT_NEAR(std::abs(glm::dot(body.rotation(), turned)), 1.0f, 1e-5f);
    ExpectNear(npc.GetComponent<SphereCollider>()->bounds().center, {5, 1, 2});
    // Moved again after the step: the body stays where the step put it until the next one.
    npc.transform().SetPosition({9, 0, 0});
    ExpectNear(body.position(), {5, 1, 2});
    world.RunFrames(2);
    ExpectNear(body.position(), {9, 0, 0});
}

// The pass over the bodies tests a transform's whole pose in a few vector comparisons: a change to any one
// component of position, rotation or scale reaches the body, kept out of Bullet's world or in it, and a
// non-finite pose is refused.
TEST(FastPaths, ABodyTakesAChangeToAnyOneComponentOfItsPose) {
    struct Case {
        const char* name;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
    };
    // A turn about one axis changes that component of the rotation and w.
    const Case cases[] = {
        {"position x", {1.5f, 0, 0}},
        {"position y", {0, 1.5f, 0}},
        {"position z", {0, 0, 1.5f}},
        {"rotation x", {}, glm::angleAxis(0.6f, glm::vec3(1, 0, 0))},
        {"rotation y", {}, glm::angleAxis(0.6f, glm::vec3(0, 1, 0))},
        {"rotation z", {}, glm::angleAxis(0.6f, glm::vec3(0, 0, 1))},
        {"scale x", {}, {1, 0, 0, 0}, {3, 1, 1}},
        {"scale y", {}, {1, 0, 0, 0}, {1, 3, 1}},
        {"scale z", {}, {1, 0, 0, 0}, {1, 1, 3}},
    };
    for (bool kept_out : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kept_out ? ", kept out" : ", in Bullet's world"));
            World world;
            if (kept_out)
                for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
            GameObject& go = Ball("ball", {0, 0, 0}, 10, true);
            auto& body = *go.GetComponent<Rigidbody>();
            world.RunFrames(2);
            go.transform().SetPositionAndRotation(c.position, c.rotation);
            go.transform().SetLocalScale(c.scale);
            world.RunFrames(2);
            ExpectNear(body.position(), c.position);
            EXPECT_NEAR(std::abs(glm::dot(body.rotation(), c.rotation)), 1.0f, 1e-6f);
            const float radius = 0.5f * std::max({c.scale.x, c.scale.y, c.scale.z});
            EXPECT_NEAR(go.GetComponent<SphereCollider>()->bounds().extents.x, radius, 0.05f);

            // Not a number in any one place: the body stays where it was.
            go.transform().SetPosition({c.position.x, NAN, c.position.z});
            world.RunFrames(2);
            ExpectNear(body.position(), c.position);
        }
    }
}

// Sweeps through a terrain pass on only the triangles they can reach; what they hit must be exactly what
// Bullet finds when it tries every triangle.
TEST(FastPaths, ASphereCastOverTerrainHitsExactlyWhatBulletAloneHits) {
    World world;
    constexpr int Cells = 16;
    constexpr float Cell = 2;
    std::vector<float> heights(size_t((Cells + 1) * (Cells + 1)));
    for (int z = 0; z <= Cells; ++z)
        for (int x = 0; x <= Cells; ++x)
            heights[size_t(z * (Cells + 1) + x)] =
                3 * std::sin(0.7f * float(x)) * std::cos(0.45f * float(z)) + 0.1f * float(x);
    const glm::vec3 corner(-16, -2, -16);
    GameObject& land = GameObject::Create("land");
    land.transform().SetPosition(corner);
    ASSERT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(Cells, Cells, Cell, heights));

    // The same field straight in Bullet, placed as the collider places it: centred on its middle.
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    btHeightfieldTerrainShape shape(Cells + 1, Cells + 1, heights.data(), *low, *high, 1, false);
    shape.setLocalScaling(btVector3(Cell, 1, Cell));
    btCollisionObject field;
    field.setCollisionShape(&shape);
    field.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                        btVector3(corner.x + Cells * Cell / 2, corner.y + (*low + *high) / 2,
                                                  corner.z + Cells * Cell / 2)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld plain(&dispatcher, &broadphase, &config);
    plain.addCollisionObject(&field);

    struct Case {
        const char* name;
        glm::vec3 from, direction;
        float radius, reach;
    };
    std::vector<Case> cases = {
        {"straight down", {3, 20, -4}, {0, -1, 0}, 0.5f, 40},
        {"a long slant across the hills", {-15, 12, -15}, {1, -0.3f, 0.8f}, 0.7f, 60},
        {"skimming low along the field", {-15, 3.5f, 1}, {1, 0, 0.05f}, 0.4f, 35},
        {"well above everything", {-15, 20, 0}, {1, 0, 0}, 1, 30},
        {"from under the surface upwards", {0, -8, 0}, {0, 1, 0}, 0.5f, 30},
        {"a big sphere down a valley", {-10, 15, 8}, {0.6f, -0.5f, -0.2f}, 3, 40},
        {"past the edge of the field", {20, 10, 0}, {1, -0.2f, 0}, 0.5f, 20},
        // Short booms from just above the ground, as a following camera casts them: up the slope, down into
        // it, and along it past the triangles beside the path.
        {"a boom up a hillside", {-4, 2.5f, 3}, {-0.7f, 0.35f, -0.6f}, 0.9f, 7},
        {"a boom into a hillside", {5, 3, -6}, {0.8f, -0.15f, 0.5f}, 0.9f, 7},
        {"a boom along a hillside", {-12, 1.5f, -9}, {0.2f, 0.1f, 1}, 0.9f, 7},
        {"a thin boom brushing a crest", {2, 4, 10}, {-1, -0.05f, -0.3f}, 0.3f, 9},
    };
    // Sweeps whose path misses the ground and whose sphere only just reaches the highest sample: over it
    // and beside it, the hit on triangles the centre passes well clear of.
    const size_t top = size_t(std::max_element(heights.begin(), heights.end()) - heights.begin());
    const glm::vec3 peak = corner + glm::vec3(float(top % (Cells + 1)) * Cell, heights[top],
                                              float(top / (Cells + 1)) * Cell);
    cases.push_back({"grazing over the highest peak", peak + glm::vec3(-12, 1.2f, 0.3f), {1, 0, 0}, 1.5f, 24});
    cases.push_back({"brushing past the highest peak", peak + glm::vec3(0.2f, 0.1f, -12), {0, 0, 1}, 1.2f, 24});
    cases.push_back({"falling beside the peak", peak + glm::vec3(1.1f, 10, 0.4f), {0, -1, 0}, 1.3f, 20});
    // A wide sphere whose centre passes nine tenths of its radius over the peak: only the whole radius
    // reaches the triangles there.
    cases.push_back({"a wide sphere skimming the peak", peak + glm::vec3(-12, 1.8f, 0.05f), {1, 0, 0}, 2, 24});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 dir = glm::normalize(c.direction);
        RaycastHit hit;
        const bool ours = Physics::SphereCast(c.from, c.radius, dir, c.reach, hit);
        btSphereShape sphere(c.radius);
        const btVector3 from(c.from.x, c.from.y, c.from.z);
        const glm::vec3 end = c.from + dir / glm::length(dir) * c.reach;  // as the cast itself reckons it
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestConvexResultCallback theirs(from, to);
        plain.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), theirs);
        ASSERT_EQ(ours, theirs.hasHit());
        if (!ours) continue;
        EXPECT_EQ(hit.distance, theirs.m_closestHitFraction * c.reach);
        EXPECT_EQ(hit.point, glm::vec3(theirs.m_hitPointWorld.x(), theirs.m_hitPointWorld.y(),
                                       theirs.m_hitPointWorld.z()));
    }
}


// Rays and sweeps walk the broadphase's trees in our own code: they must meet the same objects in the same
// order as Bullet's own walk of the same trees, in the moving set and the resting one alike.
TEST(FastPaths, RaysAndSweepsMeetTheBroadphasesObjectsInBulletsOrder) {
    World world;
    // Scenery of every size, some of it on bodies falling through the rest, so both trees are full.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-40, 40), size(0.2f, 6);
    for (int i = 0; i < 300; ++i) {
        GameObject& thing = GameObject::Create("thing " + std::to_string(i));
        thing.transform().SetPosition({along(random), along(random) * 0.3f, along(random)});
        thing.AddComponent<BoxCollider>().SetSize({size(random), size(random), size(random)});
        if (i % 10 == 0) thing.AddComponent<Rigidbody>();
    }
    world.RunSeconds(0.5f);
    auto& broadphase = static_cast<btDbvtBroadphase&>(*PhysicsWorld::Get().bullet().getBroadphase());
    ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
    ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);

    // Bullet's own ray callback set-up; each object the walk meets is written down.
    struct Visits : btBroadphaseRayCallback {
        Visits(const btVector3& from, const btVector3& to) {
            const btVector3 dir = (to - from).normalized();
            for (int axis = 0; axis < 3; ++axis) {
                m_rayDirectionInverse[axis] = dir[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[axis];
                m_signs[axis] = m_rayDirectionInverse[axis] < 0;
            }
            m_lambda_max = dir.dot(to - from);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            met.push_back(proxy);
            return true;
        }
        std::vector<const btBroadphaseProxy*> met;
    };
    struct Case {
        const char* name;
        btVector3 from, to, box;
    };
    std::vector<Case> cases = {
        {"straight down", {3, 30, -4}, {3, -30, -4}, {0, 0, 0}},
        {"along an axis", {-50, 0.5f, 2}, {50, 0.5f, 2}, {0, 0, 0}},
        {"a sphere swept across", {-45, 2, -45}, {45, -1, 40}, {1, 1, 1}},
        {"a short ray inside the crowd", {1, 0, 1}, {1.5f, 0.2f, 0.8f}, {0, 0, 0}},
    };
    // Upright rays, which take a walk of their own: through random columns, up and down, and along the very
    // faces and corners of some of the objects' boxes, where a column only just touches a box.
    for (int i = 0; i < 40; ++i) {
        const btVector3 at(along(random), along(random) * 0.3f, along(random));
        const float up = i % 2 ? 1.0f : -1.0f, length = i % 3 ? 20.0f : 0.5f;
        cases.push_back({"upright", at, at + btVector3(0, up * length, 0), {0, 0, 0}});
    }
    for (const btDbvt& set : broadphase.m_sets) {
        const btDbvtNode* node = set.m_root;
        for (int turn = 0; node && turn < 12; ++turn) {
            const btVector3 lo = node->volume.Mins(), hi = node->volume.Maxs();
            for (const btVector3& at : {lo, hi, btVector3(lo.x(), 0, hi.z()), btVector3(hi.x(), 0, lo.z()),
                                        btVector3(lo.x(), 0, (lo.z() + hi.z()) / 2)}) {
                cases.push_back({"down a box's edge", btVector3(at.x(), 30, at.z()), btVector3(at.x(), -30, at.z()),
                                 {0, 0, 0}});
                cases.push_back({"up a box's edge", btVector3(at.x(), lo.y(), at.z()), btVector3(at.x(), hi.y(), at.z()),
                                 {0, 0, 0}});
            }
            node = node->isinternal() ? node->childs[turn % 2] : nullptr;
        }
    }
    for (int i = 0; i < 120; ++i) {
        const float r = i % 2 ? size(random) * 0.3f : 0;
        cases.push_back({"random", {along(random), along(random), along(random)},
                         {along(random), along(random), along(random)}, {r, r, r}});
    }
    size_t met = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Visits ours(c.from, c.to), bullets(c.from, c.to);
        broadphase.rayTest(c.from, c.to, ours, -c.box, c.box);
        broadphase.btDbvtBroadphase::rayTest(c.from, c.to, bullets, -c.box, c.box);
        EXPECT_EQ(ours.met, bullets.met);
        met += bullets.met.size();
    }
    EXPECT_GT(met, 200u) << "the rays meet enough of the scenery to tell two orders apart";
}

}  // namespace
}  // namespace vantrel
