/*
 * Drives the physics layer through headless worlds and checks what game code gets from it: trigger
 * and collision callbacks, ray, sphere and overlap queries, body motion, colliders built from
 * content, and heap use in steady play. A typical test makes a World first, spawns objects that
 * carry a recording component, runs some frames so that physics steps happen, and then reads the
 * counts. Changes made between runs reach the simulation at the next step, or at once through
 * Physics::SyncTransforms. Expected positions and times follow from the sizes and speeds set in
 * each test.
 */
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/BulletAllocator.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "tests/platform/AllocationCounter.h"

namespace vantrel {
namespace {

// Records what physics tells an object.
struct Probe : Component {
    // Running totals since the object was made. Nothing resets them, so a test that expects one
    // enter also proves that no second one came later.
    int enters = 0, exits = 0, hits = 0;
    // Names of the colliders that entered, in the order the callbacks came. A name stays here
    // after its collider has left.
    std::vector<std::string> entered;
    // Each new hit overwrites this, so a test should check that hits is 1 before it reads the
    // details.
    Collision last_hit;
    // Optional extra work for a test to do inside the callback, such as destroying another object
    // in the middle of dispatch.
    std::function<void(Collider&)> on_enter;
    void OnTriggerEnter(Collider& other) override {
        // The enter is written down before on_enter runs, so it is counted whatever the handler
        // then destroys. The handler is tested first because calling an empty std::function
        // throws.
        ++enters;
        entered.push_back(other.name());
        if (on_enter) on_enter(other);
    }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision& c) override {
        ++hits;
        last_hit = c;
    }
};

// Walks a kinematic body along +X with MovePosition, as game code moves things each physics step.
struct Walker : Behaviour {
    float speed = 5;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        // The target is worked out from the body's own position, a step's length further on: at
        // speed 5 and a step of 0.02 s that is 0.1 m. The body moves there during the step, and
        // its transform follows.
        rb->MovePosition(rb->position() + glm::vec3(speed * Time::fixedDeltaTime(), 0, 0));
    }
};

// Position and layer are set before any collider is added, so a collider added by the caller
// starts out in the right place and on the right layer.
GameObject& Spawn(const char* name, glm::vec3 position, int layer = 0) {
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(position);
    go.SetLayer(layer);
    go.AddComponent<Probe>();
    return go;
}

// A trigger without a body, so it stands still. The size is the full edge length: {4, 4, 4} around
// the origin reaches from -2 to 2 on each axis.
GameObject& TriggerBox(const char* name, glm::vec3 position, glm::vec3 size, int layer = 0) {
    GameObject& go = Spawn(name, position, layer);
    auto& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(true);
    return go;
}

// A kinematic ball, like an NPC moved by code.
GameObject& Mover(const char* name, glm::vec3 position, int layer = 0) {
    // The kinematic body goes on before the ball. Gravity and contacts do not push such a body, so
    // it stays where the test puts it until code moves it.
    GameObject& go = Spawn(name, position, layer);
    go.AddComponent<Rigidbody>().SetIsKinematic(true);
    go.AddComponent<SphereCollider>().SetRadius(0.5f);
    return go;
}

// The box is 1 m thick and its centre lies half a metre below the given point, so its top face is
// exactly at top_center.
GameObject& Ground(glm::vec3 top_center = {0, 0, 0}, int layer = 0) {
    GameObject& go = Spawn("ground", top_center - glm::vec3(0, 0.5f, 0), layer);
    go.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    return go;
}

// The result is dereferenced unchecked, so the object must carry a Probe, as those made by Spawn
// do.
Probe& P(GameObject& go) {
    return *go.GetComponent<Probe>();
}

bool RayDown(glm::vec3 at, RaycastHit& hit, uint32_t mask = Physics::AllLayers,
             QueryTriggers triggers = QueryTriggers::Ignore) {
    // The ray starts 100 m above the point, so hit.distance counts from there: ground at y = 3
    // under a point with y = 0 gives 97. Triggers are passed through unless the caller asks for
    // them.
    return Physics::Raycast(at + glm::vec3(0, 100, 0), {0, -1, 0}, 1000, hit, mask, triggers);
}

// The ball starts at x = -5 with a radius of 0.5 and walks at 5 m/s, so it has 2.5 m to go before
// it touches the face at x = -2. The zone has no script that moves it, but both sides must hear
// the same enter and exit.
TEST(PhysicsTrigger, EnterStayExitGiveOneEachWayOnBothSides) {
    World world;
    GameObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    GameObject& mover = Mover("mover", {-5, 0, 0});
    mover.AddComponent<Walker>();
    world.RunSeconds(1);  // reaches the zone at about 0.5 s and stays inside
    EXPECT_EQ(P(zone).enters, 1);
    EXPECT_EQ(P(mover).enters, 1);
    EXPECT_EQ(P(zone).exits, 0);
    // That makes 2.5 s in all. The ball's trailing side passes the far face at x = 2 after 1.5 s,
    // and its centre ends at -5 + 12.5 = 7.5.
    world.RunSeconds(1.5);
    for (GameObject* go : {&zone, &mover}) {
        EXPECT_EQ(P(*go).enters, 1) << go->name();
        EXPECT_EQ(P(*go).exits, 1) << go->name();
    }
    // MovePosition moved the body; the transform followed it.
    EXPECT_NEAR(mover.transform().position().x, 7.5f, 0.2f);
}

// Starts with the ball resting inside the zone and takes one side away in different ways.
// Whichever way is used, the side that is left hears one exit, neither none nor two. Where the
// mover loses its body, its ball still overlaps the zone, but with no body on either side the pair
// ends all the same.
TEST(PhysicsTrigger, RemovingEitherSideWhileInsideGivesExactlyOneExit) {
    struct Case {
        const char* name;
        std::function<void(GameObject& zone, GameObject& mover)> remove;
        bool mover_survives;  // which side is left to count the exit
        bool both_told;       // only a collider was switched off: its own object hears the exit too
    };
    const Case cases[] = {
        {"mover collider off",
         [](GameObject&, GameObject& m) { m.GetComponent<SphereCollider>()->SetEnabled(false); }, false,
         true},
        {"mover deactivated", [](GameObject&, GameObject& m) { m.SetActive(false); }, false, false},
        {"mover destroyed", [](GameObject&, GameObject& m) { Destroy(&m); }, false, false},
        {"mover destroyed now", [](GameObject&, GameObject& m) { DestroyImmediate(&m); }, false, false},
        {"mover loses its body", [](GameObject&, GameObject& m) { Destroy(m.GetComponent<Rigidbody>()); },
         false, true},
        {"zone collider off",
         [](GameObject& z, GameObject&) { z.GetComponent<BoxCollider>()->SetEnabled(false); }, true, true},
        {"zone deactivated", [](GameObject& z, GameObject&) { z.SetActive(false); }, true, false},
        {"zone destroyed", [](GameObject& z, GameObject&) { Destroy(&z); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
        GameObject& mover = Mover("mover", {0, 0, 0});
        // The enter has to be delivered before the removal, or there would be no exit to hear.
        world.RunFrames(3);
        // Held through Ref because the removal may destroy one of the probes. The removed one is
        // read just in the cases marked both_told, where its object is still there.
        Ref<Probe> survivor = &P(c.mover_survives ? mover : zone);
        Ref<Probe> removed = &P(c.mover_survives ? zone : mover);
        c.remove(zone, mover);
        world.RunFrames(5);
        ASSERT_TRUE(survivor);
        EXPECT_EQ(survivor->enters, 1);
        EXPECT_EQ(survivor->exits, 1);
        if (c.both_told) {
            EXPECT_EQ(removed->exits, 1);
        }
    }
}

// Enters within one step go out in the order the colliders first came into play: creation order, and so
// heap addresses, say nothing. A pooled object woken late comes after one woken early, whenever it was made.
TEST(PhysicsTrigger, EntersOfOneStepFollowTheOrderCollidersFirstCameIntoPlay) {
    // Each list gives the order in which the zones are woken for the first time. Creation order is
    // 0 to 5 throughout, so the second and third lists tell the two orders apart.
    const std::vector<std::vector<int>> wake_orders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
    for (const std::vector<int>& order : wake_orders) {
        World world;
        GameObject& mover = Mover("mover", {20, 0, 0});
        std::vector<GameObject*> zones;
        for (int i = 0; i < 6; ++i) {
            GameObject& zone = GameObject::Create("zone" + std::to_string(i));
            // Switched off before the collider is added, so being created does not count as coming
            // into play.
            zone.SetActive(false);
            zone.AddComponent<BoxCollider>().SetSize({4, 4, 4});
            zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
            zones.push_back(&zone);
        }
        std::vector<std::string> expected;
        for (int i : order) {
            zones[size_t(i)]->SetActive(true);
            expected.push_back(zones[size_t(i)]->name());
            // One frame for each zone, so their first appearances fall in different steps and
            // their order is beyond doubt.
            world.RunFrames(1);
        }
        // Out and back in again: the pooled way, which keeps each collider its first place.
        for (GameObject* zone : zones) zone->SetActive(false);
        world.RunFrames(1);
        // Woken again from 5 down to 0, which differs from the first wake order in two of the
        // three cases. The enters must still follow the first one.
        for (int i = 5; i >= 0; --i) zones[size_t(i)]->SetActive(true);
        world.RunFrames(1);
        // One jump from x = 20 puts the ball in all six zones at once, so the six enters belong to
        // the same step. For the last list they must read zone3, zone0, zone5, zone1, zone4,
        // zone2.
        mover.transform().SetPosition({0, 0, 0});
        world.RunFrames(2);
        EXPECT_EQ(P(mover).entered, expected);
    }
}

TEST(PhysicsTrigger, BoxCornersDoNotCountUntilTheShapesOverlap) {
    World world;
    // Turned 45 degrees, the box's bounding box reaches well past its corners.
    GameObject& zone = TriggerBox("zone", {0, 0, 0}, {2, 2, 2});
    // The turned box reaches 1.41 along X and Z, but its face towards the ball is still 1 from the
    // centre. The ball at (1.2, 1.2) is 1.70 away, which leaves a gap of 0.70 against its radius
    // of 0.3, although the bounding boxes overlap.
    zone.transform().SetRotation(Euler(0, 45, 0));
    GameObject& mover = Mover("mover", {1.2f, 0, 1.2f});
    mover.GetComponent<SphereCollider>()->SetRadius(0.3f);
    world.RunFrames(10);
    EXPECT_EQ(P(zone).enters, 0);
    // Overlap queries must judge by the true shapes too: a probe the size of the ball finds the
    // ball and not the zone.
    const std::vector<Collider*> only_itself{mover.GetComponent<SphereCollider>()};
    EXPECT_EQ(Physics::OverlapSphere({1.2f, 0, 1.2f}, 0.3f, Physics::AllLayers, QueryTriggers::Collide),
              only_itself);
    // Now the centre is 0.71 from the middle of the box, well inside the face at 1.
    mover.transform().SetPosition({0.5f, 0, 0.5f});
    world.RunFrames(2);
    EXPECT_EQ(P(zone).enters, 1);
    auto inside = Physics::OverlapSphere({0.5f, 0, 0.5f}, 0.1f, Physics::AllLayers, QueryTriggers::Collide);
    EXPECT_EQ(inside.size(), 2u);
    EXPECT_EQ(Physics::OverlapSphere({0.5f, 0, 0.5f}, 0.1f).size(), 1u) << "triggers are left out by default";
}

// Neither object moves here, so both the enter and the exit must come from the change of radius
// alone. The ball's near side is at x = 3.5, outside a radius of 1 and inside one of 5.
TEST(PhysicsTrigger, ResizedSphereTriggerTakesInAndLetsGo) {
    World world;
    GameObject& zone = Spawn("zone", {0, 0, 0});
    auto& sphere = zone.AddComponent<SphereCollider>();
    sphere.SetIsTrigger(true);
    sphere.SetRadius(1);
    Mover("mover", {4, 0, 0});
    world.RunFrames(3);
    EXPECT_EQ(P(zone).enters, 0);
    sphere.SetRadius(5);
    // The bounds follow the new radius at once, before any step has run.
    EXPECT_NEAR(sphere.bounds().extents.x, 5, 1e-3);
    world.RunFrames(3);
    EXPECT_EQ(P(zone).enters, 1);
    sphere.SetRadius(1);
    world.RunFrames(3);
    EXPECT_EQ(P(zone).exits, 1);
}

// A trigger on a child belongs to the body of its parent. It must report the ground it reaches and
// leave out the capsule of that same body, which it overlaps the whole time.
TEST(PhysicsTrigger, ChildTriggerOfAFallingBodyFindsTheGround) {
    World world;
    GameObject& ground = Ground({0, 0, 0}, 12);
    GameObject& player = Spawn("player", {0, 3, 0});
    auto& body = player.AddComponent<Rigidbody>();
    // Keeps the capsule upright. If it tipped over on landing, the player's origin would not come
    // to rest at ground height.
    body.SetConstraints({.freeze_rotation_x = true, .freeze_rotation_z = true});
    player.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
    GameObject& checker = Spawn("checker", {0, 3, 0});
    // The child keeps its place in the world when it is given a parent, so the sphere sits at the
    // player's origin, by the feet.
    checker.transform().SetParent(&player.transform());
    auto& feet = checker.AddComponent<SphereCollider>();
    feet.SetIsTrigger(true);
    feet.SetRadius(0.2f);
    // Falling 3 m takes about 0.8 s, which leaves more than a second for the capsule to settle.
    world.RunSeconds(2);
    EXPECT_NEAR(player.transform().position().y, 0, 0.05f);
    EXPECT_EQ(feet.attachedRigidbody(), &body);
    EXPECT_EQ(P(checker).entered, std::vector<std::string>{"ground"})
        << "the body's own capsule is not reported";
    EXPECT_EQ(P(player).hits, 1);
    // The ground counts the feet's trigger here. The capsule's landing is a collision and goes to
    // hits.
    EXPECT_EQ(P(ground).enters, 1);
}

// A collider belongs to the nearest body at or above it in the tree. As the rider's body goes,
// comes back and goes again, its parts must change over to the cart's body and back, including a
// part that was switched off in between.
TEST(PhysicsTrigger, ChildCollidersPassToTheNextBodyUpWhenTheirsGoesAndBack) {
    World world;
    GameObject& cart = Mover("cart", {0, 0, 0});
    Rigidbody& cart_body = *cart.GetComponent<Rigidbody>();
    GameObject& rider = Spawn("rider", {0, 2, 0});
    rider.transform().SetParent(&cart.transform());
    rider.AddComponent<Rigidbody>().SetIsKinematic(true);
    std::vector<SphereCollider*> parts;
    for (const char* name : {"a", "b", "c", "d"}) {
        GameObject& part = Spawn(name, {0, 2, 0});
        // The parts form a chain, a over b over c over d, so the search for a body has to climb
        // through up to three other colliders.
        part.transform().SetParent(parts.empty() ? &rider.transform() : &parts.back()->transform());
        auto& sphere = part.AddComponent<SphereCollider>();
        sphere.SetIsTrigger(true);
        parts.push_back(&sphere);
    }
    world.RunFrames(2);
    // Lists the body that carries each part, in the order a to d. A part that is switched off has
    // none and shows as null.
    auto carriers = [&] {
        std::vector<Rigidbody*> out;
        for (SphereCollider* p : parts) out.push_back(p->attachedRigidbody());
        return out;
    };
    Rigidbody* own = rider.GetComponent<Rigidbody>();
    ASSERT_EQ(carriers(), std::vector<Rigidbody*>(4, own));
    parts[1]->SetEnabled(false);
    parts[3]->SetEnabled(false);
    // With b and d off, just a and c are there to be handed to the cart. The switched-off b also
    // sits between c and the cart and must not stop the search.
    Destroy(own);
    world.RunFrames(1);
    const std::vector<Rigidbody*> on_cart{&cart_body, nullptr, &cart_body, nullptr};
    EXPECT_EQ(carriers(), on_cart);
    parts[1]->SetEnabled(true);
    // The pointer is set anew because the body it named is gone. The part b came back while the
    // rider had no body, so it too has to move from the cart to the new one.
    own = &rider.AddComponent<Rigidbody>();
    own->SetIsKinematic(true);
    world.RunFrames(1);
    EXPECT_EQ(carriers(), (std::vector<Rigidbody*>{own, own, own, nullptr}));
    Destroy(own);
    world.RunFrames(1);
    EXPECT_EQ(carriers(), (std::vector<Rigidbody*>{&cart_body, &cart_body, &cart_body, nullptr}));
    // Still in the world where they now are: the cart's move takes them along.
    parts[3]->SetEnabled(true);
    cart.transform().SetPosition({10, 0, 0});
    world.RunFrames(2);
    std::vector<Collider*> found;
    // The parts were at y = 2 and have followed the cart to x = 10. The cart's own ball reaches up
    // to y = 0.5, so a query of radius 0.1 at that height finds the four parts and nothing else.
    Physics::OverlapSphere({10, 2, 0}, 0.1f, found, Physics::AllLayers, QueryTriggers::Collide);
    EXPECT_EQ(found.size(), 4u);
}

// Giving a standing trigger a body rebuilds how its collider takes part in the simulation. The
// overlap itself does not change, so neither side may hear a new enter or an exit.
TEST(PhysicsTrigger, AddingABodyAtRunTimeKeepsWhatIsInside) {
    World world;
    GameObject& crate = TriggerBox("crate", {0, 0, 0}, {2, 2, 2});
    GameObject& mover = Mover("mover", {0, 0, 0});
    world.RunFrames(3);
    ASSERT_EQ(P(crate).enters, 1);
    // Something breaks: the crate gets a body but stays where it is.
    crate.AddComponent<Rigidbody>().SetUseGravity(false);
    // The collider belongs to the new body at once, without waiting for a step.
    EXPECT_NE(crate.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    world.RunFrames(5);
    EXPECT_EQ(P(crate).enters, 1);
    EXPECT_EQ(P(crate).exits, 0);
    EXPECT_EQ(P(mover).enters, 1);
}

// Two balls come into the zone in the same step, and the first enter destroys the ball whose enter
// is still to be sent. Dispatch has to skip that one instead of calling into an object that is
// gone.
TEST(PhysicsTrigger, HandlersDestroyingOthersMidDispatchAreSafe) {
    World world;
    GameObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    // Ref turns false once its object is destroyed, which is how the handler and the last check
    // can tell who is left.
    Ref<GameObject> a = &Mover("a", {-10, 0, 0});
    Ref<GameObject> b = &Mover("b", {10, 0, 0});
    // Whoever is told first takes the other out at once, before it hears anything.
    P(zone).on_enter = [&](Collider& other) {
        GameObject* rival = other.name() == "a" ? b.get() : a.get();
        if (rival) DestroyImmediate(rival);
    };
    world.RunFrames(2);
    // Both are moved before the next frame, so that the two enters fall in one step.
    a->transform().SetPosition({0, 0, 0});
    b->transform().SetPosition({0, 0, 0});
    world.RunFrames(3);
    // The rival was never announced, so it may bring neither an enter nor an exit. Which of the
    // two survives is left open.
    EXPECT_EQ(P(zone).enters, 1);
    EXPECT_EQ(P(zone).exits, 0);
    EXPECT_TRUE(bool(a) != bool(b));
}

// The zone goes with its scene while the player is kept. The player has to hear the exit even
// though the collider it left no longer exists.
TEST(PhysicsTrigger, ObjectsKeptAcrossASceneSwitchHearTheyLeft) {
    World world;
    TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    GameObject& player = Mover("player", {0, 0, 0});
    DontDestroyOnLoad(player);
    world.RunFrames(3);
    ASSERT_EQ(P(player).enters, 1);
    world.engine().ResetActiveScene("next");
    world.RunFrames(3);
    EXPECT_EQ(P(player).exits, 1);
}

TEST(PhysicsWorld, CollidersOutlivingTheirWorldCloseQuietly) {
    // Held by pointer so that the test can choose when it ends: here after the second world, which
    // was made later.
    auto first = std::make_unique<World>();
    Mover("old", {0, 0, 0});
    first->RunFrames(2);
    {
        Log::Capture cap;
        // The newest engine is current and gets a world of its own; the first one's world is gone.
        World second;
        RaycastHit hit;
        // The old ball stands at this very spot in the first world, so a hit would mean that the
        // new world had taken over its colliders.
        EXPECT_FALSE(RayDown({0, 0, 0}, hit));
        Mover("new", {0, 0, 0});
        second.RunFrames(2);
        EXPECT_TRUE(RayDown({0, 0, 0}, hit));
    }
    // The first engine and its ball close last, when the physics world they belonged to is already
    // gone.
    first.reset();
}

// Layer 31 is the top bit of a 32-bit mask, where signed arithmetic would go wrong. The pair is
// set as (31, 5) and asked for as (5, 31), so the setting must hold both ways round.
TEST(PhysicsLayers, Layer31AndIgnoredPairs) {
    World world;
    Physics::IgnoreLayerCollision(31, 5);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 31));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 30));
    EXPECT_EQ(Physics::GetLayerCollisionMask(5), ~Physics::LayerBit(31));
    GameObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4}, 31);
    Mover("top", {0, 0, 0}, 31);
    Mover("five", {0, 0, 0}, 5);
    world.RunFrames(3);
    EXPECT_EQ(P(zone).entered, std::vector<std::string>{"top"});

    RaycastHit hit;
    // At (1.5, 1.5) the ray passes beside the balls, which reach 0.5 from the centre, and meets
    // the top of the zone at y = 2.
    ASSERT_TRUE(RayDown({1.5f, 0, 1.5f}, hit, Physics::LayerBit(31), QueryTriggers::Collide));
    EXPECT_EQ(hit.collider->gameObject().layer(), 31);
    EXPECT_NEAR(hit.point.y, 2, 1e-3);
    EXPECT_FALSE(RayDown({1.5f, 0, 1.5f}, hit, Physics::LayerBit(30), QueryTriggers::Collide));

    // Allowing the pair again lets the resting ball in without it moving.
    Physics::IgnoreLayerCollision(5, 31, false);
    // Nothing has moved since the first run, so the pair must be looked at again because the layer
    // setting changed.
    world.RunFrames(2);
    EXPECT_EQ(P(zone).entered, (std::vector<std::string>{"top", "five"}));
}

TEST(PhysicsRaycast, HitsAHeightFieldAtItsSampleHeightsAndPassesTriggers) {
    World world;
    // 4 x 4 cells of 2 m with its corner at (10, 2, 20); all heights 1 but one bump of 5 at cell (2, 1).
    GameObject& land = GameObject::Create("land");
    land.transform().SetPosition({10, 2, 20});
    land.SetLayer(12);
    std::vector<float> heights(25, 1.0f);
    // Samples are stored row by row along X, five to a row because 4 cells have 5 corners. Index 7
    // is x = 2, z = 1, and with cells of 2 m and the corner at (10, 2, 20) the bump's top is at
    // (14, 7, 22).
    heights[1 * 5 + 2] = 5;
    ASSERT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(4, 4, 2, heights));
    TriggerBox("cloud", {16, 10, 26}, {2, 2, 2});

    RaycastHit hit;
    ASSERT_TRUE(RayDown({14, 0, 22}, hit));
    EXPECT_NEAR(hit.point.y, 7, 1e-3);
    ASSERT_TRUE(RayDown({16, 0, 26}, hit)) << "straight through the trigger";
    EXPECT_NEAR(hit.point.y, 3, 1e-3);
    // The flat part lies at 2 + 1 = 3 and the ray starts at y = 100.
    EXPECT_NEAR(hit.distance, 97, 1e-2);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3);
    EXPECT_EQ(hit.transform(), &land.transform());
    EXPECT_EQ(hit.collider->gameObject().layer(), 12);
    ASSERT_TRUE(RayDown({16, 0, 26}, hit, Physics::AllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider->name(), "cloud");
    EXPECT_FALSE(RayDown({9, 0, 22}, hit)) << "beside the field";
    EXPECT_FALSE(RayDown({14, 0, 22}, hit, ~Physics::LayerBit(12)));
    // An endless horizontal ray across the field still ends.
    ASSERT_TRUE(Physics::Raycast({0, 6.5f, 22}, {1, 0, 0}, INFINITY, hit));
    // Along z = 22 the ground climbs from 3 at x = 12 to 7 at x = 14, which is 2 m for each metre.
    // It reaches the ray's height of 6.5 at 12 + 1.75 = 13.75.
    EXPECT_NEAR(hit.point.x, 13.75f, 1e-2);
    EXPECT_NEAR(hit.distance, hit.point.x, 1e-3);
}

TEST(PhysicsSphereCast, StopsWhereTheSphereFirstTouchesAndSkipsTriggersAndOtherLayers) {
    World world;
    GameObject& wall = GameObject::Create("wall");
    wall.transform().SetPosition({0, 0, 10});
    wall.SetLayer(23);
    wall.AddComponent<BoxCollider>().SetSize({10, 10, 2});  // near face at z = 9
    GameObject& land = GameObject::Create("land");
    land.transform().SetPosition({-20, -1, -20});
    land.SetLayer(12);
    // The field covers -20 to 20 on both axes and is flat, with its surface at the object's own
    // height of -1.
    ASSERT_TRUE(land.AddComponent<TerrainCollider>().SetHeights(4, 4, 10, std::vector<float>(25, 0.0f)));
    // The trigger and the crow both stand in the sphere's way before the wall. The first must be
    // passed because it is a trigger, the second because its layer is not in the mask.
    TriggerBox("mist", {0, 0, 5}, {4, 4, 1});
    GameObject& crow = GameObject::Create("crow");
    crow.SetLayer(8);
    crow.transform().SetPosition({0, 0, 6});
    crow.AddComponent<SphereCollider>();

    RaycastHit hit;
    const uint32_t scenery = Physics::LayerBit(12) | Physics::LayerBit(23);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, hit, scenery));
    EXPECT_NEAR(hit.distance, 8.5f, 0.02f) << "centre stops a radius short of the face";
    EXPECT_NEAR(hit.point.z, 9.0f, 0.02f);
    EXPECT_EQ(hit.collider->name(), "wall");
    // The sphere would need to travel 8.5 to touch the face, so a range of 8 ends before the wall.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 8, hit, scenery)) << "short of the wall";
    ASSERT_TRUE(Physics::SphereCast({0, 3, 0}, 0.5f, {0, -1, 0}, 10, hit, scenery)) << "the ground below";
    EXPECT_NEAR(hit.distance, 3.5f, 0.05f) << "the field's surface is at y = -1";
    // The wall ends at x = 5. The sphere's underside is at y = -0.5, half a metre above the field,
    // so it does not touch that either.
    EXPECT_FALSE(Physics::SphereCast({20, 0, 0}, 0.5f, {0, 0, 1}, 20, hit, scenery)) << "beside the wall";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0, {0, 0, 1}, 20, hit)) << "no sphere";
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 0}, 20, hit)) << "no direction";
}

// Both shapes belong to one body, so the hit has to be traced back to the collider that was struck
// and not merely to the body.
TEST(PhysicsRaycast, NamesTheColliderOfABodyItHits) {
    World world;
    GameObject& go = Spawn("pair", {0, 0, 0});
    go.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& left = go.AddComponent<SphereCollider>();
    left.SetCenter({-3, 0, 0});
    auto& right = go.AddComponent<BoxCollider>();
    right.SetCenter({3, 0, 0});
    // Caps included: a capsule 3 long along Z reaches 1.5 from its centre.
    GameObject& log = Spawn("log", {0, 0, 10});
    auto& capsule = log.AddComponent<CapsuleCollider>();
    capsule.SetDirection(CapsuleDirection::Z);
    capsule.SetHeight(3);
    RaycastHit hit;
    ASSERT_TRUE(RayDown({-3, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &left);
    ASSERT_TRUE(RayDown({3, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &right);
    ASSERT_TRUE(Physics::Raycast({0, 0, 20}, {0, 0, -1}, 100, hit));
    // The ray comes from z = 20 and meets the rounded end at 10 + 1.5 = 11.5. The height counts
    // the caps; if it did not, the end would lie further out.
    EXPECT_NEAR(hit.point.z, 11.5f, 1e-3);
    ASSERT_TRUE(Physics::Raycast({5, 0, 10}, {-1, 0, 0}, 100, hit));
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3);
    EXPECT_FALSE(Physics::Raycast({0, 50, 0}, {0, 0, 0}, 100, hit)) << "no direction";
    EXPECT_FALSE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, NAN, hit));
}

// A transform changed by code has to reach the collider in the simulation, whether or not it has a
// body. Queries see the new place after the next step, or at once after SyncTransforms.
TEST(PhysicsSync, MovedByCodeReachesTheBodyBeforeTheNextStep) {
    const bool kinematic_cases[] = {true, false};
    for (bool kinematic : kinematic_cases) {
        SCOPED_TRACE(kinematic ? "kinematic body" : "static collider");
        World world;
        // Like the crowd: a layer that pairs with nothing is still found by rays.
        for (int other = 0; other < Physics::LayerCount; ++other) Physics::IgnoreLayerCollision(10, other);
        GameObject& go = Spawn("thing", {0, 0, 0}, 10);
        if (kinematic) go.AddComponent<Rigidbody>().SetIsKinematic(true);
        go.AddComponent<SphereCollider>();
        world.RunFrames(2);
        RaycastHit hit;
        EXPECT_TRUE(RayDown({0, 0, 0}, hit, Physics::LayerBit(10)));
        go.transform().SetPosition({20, 0, 0});
        world.RunFrames(2);
        EXPECT_TRUE(RayDown({20, 0, 0}, hit, Physics::LayerBit(10)));
        // Asked on all layers, so nothing may be left behind at the old place.
        EXPECT_FALSE(RayDown({0, 0, 0}, hit));
        go.transform().SetPosition({-20, 0, 0});
        // No frame runs between the move and the ray, so this call alone brings the collider up to
        // date.
        Physics::SyncTransforms();
        EXPECT_TRUE(RayDown({-20, 0, 0}, hit)) << "without waiting for a step";
    }
}

TEST(PhysicsRigidbody, GravityOffAndBackOnEvenAfterFallingAsleep) {
    World world;
    GameObject& go = Spawn("ball", {0, 10, 0});
    auto& body = go.AddComponent<Rigidbody>();
    go.AddComponent<SphereCollider>();
    body.SetUseGravity(false);
    world.RunSeconds(3);
    EXPECT_FLOAT_EQ(go.transform().position().y, 10);
    // With no gravity and no speed the body falls asleep. A sleeping body is left out of the
    // simulation, so turning gravity on has to wake it, or it would hang in the air.
    EXPECT_TRUE(body.IsSleeping());
    body.SetUseGravity(true);
    world.RunSeconds(0.5);
    // Half a second of falling covers about 1.2 m, which brings the ball from 10 to about 8.8.
    EXPECT_LT(go.transform().position().y, 9);
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.5f, 0.3f);
    EXPECT_EQ(Physics::gravity(), glm::vec3(0, -9.81f, 0));
}

TEST(PhysicsRigidbody, ForceModesChangeVelocityAsExpected) {
    // Applied in one physics step, read in the next: mass 2, force 4 along X, one step of 0.02 s.
    struct Case {
        ForceMode mode;
        float expected;
    };
    // With mass 2 and force 4, Force gives 4 / 2 * 0.02 = 0.04 and Acceleration leaves out the
    // mass for 0.08. Impulse leaves out the time for 4 / 2 = 2, and VelocityChange leaves out both
    // for 4.
    const Case cases[] = {{ForceMode::Force, 0.04f},
                          {ForceMode::Acceleration, 0.08f},
                          {ForceMode::Impulse, 2},
                          {ForceMode::VelocityChange, 4}};
    struct Pusher : Behaviour {
        ForceMode mode;
        int steps = 0;
        // The start value matches none of the expected speeds, so a pusher that did not get to its
        // second step fails the test.
        float seen = -1;
        void FixedUpdate() override {
            auto* rb = GetComponent<Rigidbody>();
            // The counter goes up after the comparison, so the first call sees 0 and pushes. The
            // second call sees 1 and leaves the counter at 2, which is what the other branch tests
            // for, and so it reads the speed after exactly one step.
            if (steps++ == 0)
                rb->AddForce({4, 0, 0}, mode);
            else if (steps == 2)
                seen = rb->velocity().x;
        }
    };
    for (const Case& c : cases) {
        World world;
        GameObject& go = Spawn("ball", {0, 0, 0});
        auto& body = go.AddComponent<Rigidbody>();
        body.SetMass(2);
        body.SetUseGravity(false);
        go.AddComponent<SphereCollider>();
        auto& pusher = go.AddComponent<Pusher>();
        pusher.mode = c.mode;
        // Enough for about five steps, of which the pusher needs two.
        world.RunSeconds(0.1);
        EXPECT_NEAR(pusher.seen, c.expected, 1e-4) << int(c.mode);
    }
}

// Bad numbers are turned away at the setters with one warning each. If a NaN got into the body, it
// would spread through its position in the next step and stay there.
TEST(PhysicsRigidbody, ContentThatCannotWorkFallsBackWithAWarning) {
    World world;
    GameObject& go = Spawn("ball", {0, 0, 0});
    auto& body = go.AddComponent<Rigidbody>();
    Log::Capture cap;
    body.SetMass(-1);
    body.SetVelocity({NAN, 0, 0});
    body.AddForce({0, INFINITY, 0});
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
    // A mass that is not usable becomes 1.
    EXPECT_EQ(body.mass(), 1);
    world.RunFrames(3);
    EXPECT_TRUE(std::isfinite(go.transform().position().y));
}

// The ball drops from y = 2 until its centre is at 0.5. Contact then lasts for the rest of the
// five seconds, through falling asleep, and must not be reported as a new hit.
TEST(PhysicsCollision, ABodyLandingOnTheGroundEntersOnceWhileItRests) {
    World world;
    GameObject& ground = Ground();
    GameObject& ball = Spawn("ball", {0, 2, 0});
    auto& body = ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>();
    world.RunSeconds(5);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(body.IsSleeping());
    ASSERT_EQ(P(ball).hits, 1);
    ASSERT_EQ(P(ground).hits, 1);
    const Collision& seen_by_ball = P(ball).last_hit;
    EXPECT_EQ(seen_by_ball.collider, ground.GetComponent<BoxCollider>());
    // The ground has a collider but no body, so the ball is told of no rigidbody. The ground in
    // turn is told of the ball's.
    EXPECT_EQ(seen_by_ball.rigidbody, nullptr);
    // Checked before the first contact is read, since the entries are meaningful just up to this
    // count.
    ASSERT_GE(seen_by_ball.contact_count, 1);
    EXPECT_GT(seen_by_ball.contacts[0].normal.y, 0.9f);
    EXPECT_NEAR(seen_by_ball.contacts[0].point.y, 0, 0.05f);
    // Falling 1.5 m gives about 5.4 m/s.
    EXPECT_LT(seen_by_ball.relative_velocity.y, -4.5f);
    const Collision& seen_by_ground = P(ground).last_hit;
    EXPECT_EQ(seen_by_ground.rigidbody, &body);
    // Each side gets the hit from its own point of view: the normal points towards the receiver,
    // up for the ball and down for the ground, and the relative velocity changes sign with it.
    EXPECT_LT(seen_by_ground.contacts[0].normal.y, -0.9f);
    EXPECT_GT(seen_by_ground.relative_velocity.y, 4.5f);
}

// A collider that skips a layer never meets what is on it, while its object keeps its layer for queries;
// skipping less or more in play sends the enters and exits the change makes, with nothing moving.
TEST(PhysicsLayers, AColliderSkipsTheLayersItExcludes) {
    World world;
    GameObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4}, 3);
    auto& box = *zone.GetComponent<BoxCollider>();
    box.SetExcludeLayers(Physics::LayerBit(5));
    GameObject& five = Mover("five", {0, 0, 0}, 5);
    Mover("six", {0, 0, 0}, 6);
    // A body's own solid shape pairs as the body does: skipping layers there changes nothing.
    GameObject& solid = Mover("solid", {0, 0, 0}, 7);
    solid.GetComponent<SphereCollider>()->SetExcludeLayers(Physics::LayerBit(3));
    // Gives a sorted copy, so the test does not depend on the order of enters within a step.
    auto met = [&] {
        std::vector<std::string> names = P(zone).entered;
        std::sort(names.begin(), names.end());
        return names;
    };
    world.RunFrames(3);
    EXPECT_EQ(met(), (std::vector<std::string>{"six", "solid"}));
    EXPECT_EQ(P(five).enters, 0);

    RaycastHit hit;
    // Excluding a layer affects what the collider meets, not where queries look for it: the zone
    // is still found on its own layer, 3.
    ASSERT_TRUE(RayDown({1.5f, 0, 1.5f}, hit, Physics::LayerBit(3), QueryTriggers::Collide));
    EXPECT_EQ(hit.collider, &box);

    // The new mask replaces the old one as a whole, so layer 5 is let in again at the same moment
    // as layer 6 is shut out.
    box.SetExcludeLayers(Physics::LayerBit(6));
    world.RunFrames(2);
    // The list keeps those who have left, so "six" is still in it. That it went out shows in the
    // count of exits.
    EXPECT_EQ(met(), (std::vector<std::string>{"five", "six", "solid"}));
    EXPECT_EQ(P(zone).exits, 1) << "six left";
    EXPECT_EQ(P(five).enters, 1);
}

TEST(PhysicsContent, ScenesSetEveryColliderAndBodyField) {
    World world;
    Log::Capture cap;
    // Two cells by one need 3 * 2 = 6 heights. At height 1 on an object at y = -1, the floor's
    // surface comes out at y = 0.
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [
        {"name": "floor", "position": [0, -1, 0], "components": [
            {"type": "TerrainCollider", "width": 2, "depth": 1, "cell_size": 5,
             "heights": [1, 1, 1, 1, 1, 1]}]},
        {"name": "zone", "components": [{"type": "SphereCollider", "is_trigger": true, "radius": 2,
                                         "center": [0, 1, 0]}]},
        {"name": "player", "position": [2, 4, 2], "components": [
            {"type": "Rigidbody", "mass": 3, "drag": 0.5, "use_gravity": false,
             "constraints": {"freeze_rotation_x": true, "freeze_rotation_z": true}},
            {"type": "CapsuleCollider", "direction": "Z", "height": 3, "radius": 0.25},
            {"type": "BoxCollider", "size": [1, 2, 3]}]}]})",
                                            "physics scene"));
    // Any line at all fails the test, so a field that the loader does not know and warns about is
    // caught here.
    EXPECT_EQ(cap.lines().size(), 0u);
    auto& body = *GameObject::Find("player")->GetComponent<Rigidbody>();
    EXPECT_EQ(body.mass(), 3);
    EXPECT_FALSE(body.useGravity());
    EXPECT_TRUE(body.constraints().freeze_rotation_z);
    auto& capsule = *GameObject::Find("player")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule.direction(), CapsuleDirection::Z);
    EXPECT_EQ(capsule.attachedRigidbody(), &body);
    auto& zone = *GameObject::Find("zone")->GetComponent<SphereCollider>();
    EXPECT_TRUE(zone.isTrigger());
    EXPECT_NEAR(zone.bounds().center.y, 1, 1e-3);
    RaycastHit hit;
    // The field is 10 m by 5 m, so this point near its far corner is on it just when the cell size
    // of 5 was read. The player stands well to the side.
    ASSERT_TRUE(RayDown({9, 0, 4}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3);
    EXPECT_EQ(hit.collider->name(), "floor");
}

TEST(PhysicsContent, BadHeightFieldsAreRefusedWithAReason) {
    const char* bad[] = {
        "not json",
        R"({"width": 1, "depth": 1, "heights": [0, 0, 0]})",
        R"({"width": 0, "depth": 1, "heights": []})",
        R"({"width": 1.5, "depth": 1, "heights": [0, 0, 0, 0]})",
        R"({"width": 1, "depth": 1, "cell_size": -2, "heights": [0, 0, 0, 0]})",
        R"({"width": 1, "depth": 1, "heights": [0, 0, "high", 0]})",
        R"({"width": 100000, "depth": 100000, "heights": []})",
    };
    for (const char* text : bad) {
        Log::Capture cap;
        // One cell by one needs four heights, so three are too few. The last text asks for about
        // ten thousand million samples, more than 32 bits can count, and must be refused on its
        // size.
        EXPECT_EQ(HeightField::Parse(text, "test"), nullptr) << text;
        EXPECT_EQ(cap.Count(LogLevel::Error), 1) << text;
    }
    auto good = HeightField::Parse(
        R"({"width": 2, "depth": 2, "cell_size": 3, "heights": [0, 0, 0, 0, 4, 1, 0, 0, 0]})", "test");
    ASSERT_NE(good, nullptr);
    // Nine heights make three rows of three, and At takes the column first: (1, 1) is index 4 and
    // (2, 1) is index 5, the number after it.
    EXPECT_EQ(good->At(1, 1), 4);
    EXPECT_EQ(good->At(2, 1), 1);

    World world;
    Log::Capture cap;
    GameObject& land = GameObject::Create("land");
    auto& terrain = land.AddComponent<TerrainCollider>();
    EXPECT_EQ(cap.lines().size(), 0u) << "an empty terrain is quiet";
    // Two cells by two need nine heights. The refusal leaves the component usable, as the good
    // field set next shows.
    EXPECT_FALSE(terrain.SetHeights(2, 2, 1, {0, 0, 0}));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    terrain.SetHeightField(good);
    RaycastHit hit;
    // With cells of 3 m the middle sample stands at (3, 3).
    ASSERT_TRUE(RayDown({3, 0, 3}, hit));
    EXPECT_NEAR(hit.point.y, 4, 1e-3);
}

// After a second to warm up, two seconds of moving bodies, a resting ball and queries in each step
// must not touch the heap at all. Anything that allocates in a step, in the engine or in the
// test's own components, shows up in the count.
TEST(PhysicsPerformance, SteadyPlayAllocatesNothing) {
    World world;
    Ground();
    GameObject& zone = TriggerBox("zone", {0, 1, 0}, {4, 2, 4});
    Mover("resident", {0, 1, 0});
    GameObject& ball = Spawn("ball", {5, 0.5f, 5});
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>();
    struct Crowd : Behaviour {
        std::vector<Collider*> found;
        void FixedUpdate() override {
            for (auto& child : gameObject().children()) child->transform().Translate({0, 0, 0.01f});
            RaycastHit hit;
            Physics::Raycast({0, 50, 0}, {0, -1, 0}, 100, hit);
            // Fills a vector that is kept from step to step, so its storage is used again. The
            // form that returns a new vector would allocate.
            Physics::OverlapSphere({0, 1, 0}, 1, found);
        }
    };
    GameObject& crowd = GameObject::Create("crowd");
    for (int i = 0; i < 50; ++i) {
        // The crowd stands 2 m apart in a row from x = -50 to 48, so the balls do not touch.
        // Drifting 0.01 m a step for three seconds takes it from z = -10 to about -8.5, far from
        // the zone.
        GameObject& npc = Mover("npc", {float(i) * 2 - 50, 1, -10});
        npc.transform().SetParent(&crowd.transform());
    }
    // Room for the results is made beforehand, so that the vector does not have to grow while
    // allocations are counted.
    crowd.AddComponent<Crowd>().found.reserve(16);
    world.RunSeconds(1);
    ASSERT_EQ(P(zone).enters, 1);
    AllocationCounter counter;
    world.RunSeconds(2);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(P(zone).enters, 1);
}

// Play that reaches a new peak of pairs or shapes after the scene is built takes Bullet's blocks from the
// room set aside then, of sizes the scene uses and of the others.
TEST(PhysicsPerformance, ABuiltSceneLeavesBulletRoomToGrowIntoOffTheHeap) {
    World world;
    PhysicsWorld::Get();
    // Asks for one block and gives it back, which makes 200 bytes a size that this scene has used
    // before it is reported as built.
    btAlignedFree(btAlignedAlloc(200, 16));
    world.engine().SceneBuilt(world.engine().activeScene());
    std::vector<void*> blocks;
    // The list itself must not grow inside the counted part, so its full length is set aside now.
    blocks.reserve(BulletAllocator::BusyRoom + BulletAllocator::IdleRoom);
    {
        AllocationCounter counter;
        // First the full room for a size in use, then the full room for a size the test has not
        // asked for before. One block more of either might need the heap.
        for (size_t i = 0; i < BulletAllocator::BusyRoom; ++i) blocks.push_back(btAlignedAlloc(200, 16));
        for (size_t i = 0; i < BulletAllocator::IdleRoom; ++i) blocks.push_back(btAlignedAlloc(500, 16));
        EXPECT_EQ(counter.count(), 0u);
    }
    for (void* block : blocks) btAlignedFree(block);
}

// A pooled projectile: a body with a trigger child, switched off when spent and on again when cast.
TEST(PhysicsPerformance, ABodySwitchedOnAgainTakesNoHeapOnceWarm) {
    World world;
    Ground();
    GameObject& shot = Spawn("shot", {0, 3, 0});
    shot.AddComponent<Rigidbody>().SetUseGravity(false);
    shot.AddComponent<SphereCollider>().SetRadius(0.3f);
    GameObject& blast = GameObject::Create("blast", &shot.transform());
    blast.AddComponent<SphereCollider>().SetIsTrigger(true);
    // One use of the projectile: switched off, put back at its start while off, switched on, and
    // run for a few frames so that the simulation takes it in again.
    auto cast = [&] {
        shot.SetActive(false);
        shot.transform().SetPosition({0, 3, 0});
        shot.SetActive(true);
        world.RunFrames(3);
    };
    // The first rounds may allocate while buffers grow to the size they need. Counting starts
    // after six of them.
    for (int i = 0; i < 6; ++i) cast();
    AllocationCounter counter;
    for (int i = 0; i < 3; ++i) cast();
    EXPECT_EQ(counter.count(), 0u);
    // After nine rounds the child's trigger must still belong to the shot's body and not have been
    // left without one.
    EXPECT_EQ(blast.GetComponent<SphereCollider>()->attachedRigidbody(), shot.GetComponent<Rigidbody>());
    RaycastHit hit;
    // Rays pass through triggers by default, so the hit is the shot's own solid ball and not the
    // blast around it. This shows that the body really is back in the world.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &shot);
}

}  // namespace
}  // namespace vantrel
