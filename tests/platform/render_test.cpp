/*
 * Exercises the platform's effects, cameras, meshes, terrain and scene look without drawing
 * anything: results are read back as particle counts, positions, index counts and colours. Tests
 * that need scene objects first build a World, create objects in it and step it by frames or
 * seconds, so a component's state is checked between known amounts of game time. Mesh and terrain
 * level tests call the builders directly and inspect the data they return. Helpers make an emitter
 * or a camera with its target, and they configure components on an inactive object that is
 * activated last. Expected numbers are worked out from the inputs beside them, so a changed input
 * usually needs a new expectation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/EffectPlayer.h"
#include "platform/render/Model.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/render/TerrainLod.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "tests/platform/AllocationCounter.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

// Returns an emitter in the current World, so a World has to be constructed first. The object
// stays inactive while its fields are set, because activation is the moment play_on_awake is acted
// on; activating earlier would start it with default values.
ParticleSystem& MakeEmitter(float rate, glm::vec2 lifetime, bool play_on_awake = true) {
    GameObject& go = GameObject::Create("Emitter");
    go.SetActive(false);
    ParticleSystem& p = go.AddComponent<ParticleSystem>();
    p.emission_rate = rate;
    p.start_lifetime = lifetime;
    p.play_on_awake = play_on_awake;
    go.SetActive(true);
    return p;
}

// Each row gets its own World, so no particles or time carry over from the row before.
TEST(ParticleSystem, EmitsAtItsRateAndKeepsAsManyAsLiveAtOnce) {
    struct Case {
        const char* label;
        float rate;
        float lifetime;
        int burst;
        int max_particles;
        double seconds;
        int expected;
    };
    // Lifetimes of 5 s outlast these runs, so nothing expires except in the 0.5 s row, where 30 a
    // second times 0.5 s leaves 15 alive. The burst row adds 7 to 10, and the capped row would
    // reach 200 without its limit of 25.
    const Case cases[] = {
        {"rate over one second", 10, 5, 0, 1000, 1.0, 10},
        {"rate over three seconds", 20, 5, 0, 1000, 3.0, 60},
        {"burst at the start, then the rate", 10, 5, 7, 1000, 1.0, 17},
        {"short lives: the count settles at rate times life", 30, 0.5f, 0, 1000, 4.0, 15},
        {"capped by max_particles", 100, 5, 0, 25, 2.0, 25},
        {"no rate, no particles", 0, 5, 0, 1000, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        GameObject& go = GameObject::Create("Emitter");
        go.SetActive(false);
        ParticleSystem& p = go.AddComponent<ParticleSystem>();
        p.emission_rate = c.rate;
        p.start_lifetime = glm::vec2(c.lifetime);
        p.burst_count = c.burst;
        p.max_particles = c.max_particles;
        // Longer than the longest run of 4 s, so the cycle never ends during a row and the
        // isPlaying check below does not depend on looping.
        p.duration = 100;
        go.SetActive(true);
        world.RunSeconds(c.seconds);
        // One particle of slack allows for an emission or an expiry that falls just on either side
        // of the last frame.
        EXPECT_NEAR(p.particleCount(), c.expected, 1);
        EXPECT_TRUE(p.isPlaying());
    }
}

// Stop ends emission only: isPlaying turns false at once, while the live particles age out, and
// isStopped is expected once the last has gone. At 20 a second, half a second gives about 10
// particles, well above the 5 the test needs to have something to watch.
TEST(ParticleSystem, StopsEmittingButLetsParticlesLiveOut) {
    World world;
    ParticleSystem& p = MakeEmitter(20, glm::vec2(1.0f));
    world.RunSeconds(0.5);
    int before = p.particleCount();
    ASSERT_GT(before, 5);
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isEmitting());
    world.RunFrames(1);
    EXPECT_LE(p.particleCount(), before) << "no new ones after Stop";
    EXPECT_GT(p.particleCount(), 0) << "the old ones live on";
    // The youngest particle may have been born just before Stop with a full second to live, so the
    // wait has to be longer than that second.
    world.RunSeconds(1.1);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isStopped());

    p.Play();
    world.RunSeconds(0.5);
    EXPECT_NEAR(p.particleCount(), 10, 1) << "a fresh cycle after Play";
    // With the second argument true the live particles are removed immediately, unlike the plain
    // Stop above, which let them finish.
    p.Stop(true, true);
    EXPECT_EQ(p.particleCount(), 0) << "cleared at once";
}

// The cycle (0.5 s) and the particles' life (0.3 s) end at different times on purpose. After 0.4 s
// the burst is gone but the cycle still runs; after 0.6 s both are over, and only then does
// isPlaying turn false.
TEST(ParticleSystem, ACycleThatDoesNotLoopEndsTheEffectOnceItsParticlesAreGone) {
    World world;
    GameObject& go = GameObject::Create("Sparks");
    go.SetActive(false);
    ParticleSystem& p = go.AddComponent<ParticleSystem>();
    p.looping = false;
    p.duration = 0.5f;
    p.emission_rate = 0;
    p.burst_count = 12;
    p.start_lifetime = glm::vec2(0.3f);
    // Activation must leave the effect stopped, so that the Play message below is what starts it.
    p.play_on_awake = false;
    go.SetActive(true);
    EXPECT_TRUE(p.isStopped());
    EXPECT_TRUE(go.SendMessage("Play")) << "content can wire a button to it";
    EXPECT_EQ(p.particleCount(), 12) << "the burst comes at once";
    world.RunSeconds(0.4);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_TRUE(p.isPlaying()) << "still inside its cycle";
    world.RunSeconds(0.2);
    EXPECT_FALSE(p.isPlaying());
}

// The child is parented to the first emitter through its transform, which is how Play and Stop
// find it. Its lifetime stays at the default, and the count of 10 after one second holds only
// while that default is not shorter than the second.
TEST(ParticleSystem, PlayAndStopReachChildEffectsAndPausedTimeFreezesThem) {
    World world;
    ParticleSystem& parent = MakeEmitter(10, glm::vec2(5.0f), false);
    GameObject& child_go = GameObject::Create("Child", &parent.transform());
    child_go.SetActive(false);
    ParticleSystem& child = child_go.AddComponent<ParticleSystem>();
    child.play_on_awake = false;
    child.emission_rate = 10;
    child_go.SetActive(true);

    parent.Play(false);
    EXPECT_FALSE(child.isPlaying()) << "without children";
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    world.RunSeconds(1.0);
    int count = child.particleCount();
    EXPECT_NEAR(count, 10, 1);

    Time::SetTimeScale(0);
    world.RunSeconds(1.0);
    // Equality, not nearness: frozen effects may neither emit nor let a particle expire.
    EXPECT_EQ(child.particleCount(), count) << "nothing moves while the game is paused";
    Time::SetTimeScale(1);

    parent.Stop();
    EXPECT_FALSE(child.isPlaying());
    {
        // Played and stopped again, a family of effects takes no heap.
        AllocationCounter counter;
        parent.Play();
        parent.Stop(true, true);
        EXPECT_EQ(counter.count(), 0u);
    }
    child_go.SetActive(false);
    EXPECT_EQ(child.particleCount(), 0) << "a hidden effect drops its particles";
}

// With zero speed and a point shape a particle stays exactly where it was born, so its x tells
// where the emitter stood at that moment. The emitter moves 0.5 a frame, from 0 to 29.5 over 60
// frames, so the particles must spread from below 2 to above 25. If they followed the emitter they
// would share one place.
TEST(ParticleSystem, WorldSpaceParticlesStayBehindAMovingEmitter) {
    World world;
    ParticleSystem& p = MakeEmitter(60, glm::vec2(5.0f));
    p.simulation_space = ParticleSpace::World;
    p.start_speed = glm::vec2(0.0f);
    p.shape = ParticleShape::Point;
    for (int i = 0; i < 60; ++i) {
        p.transform().SetPosition({float(i) * 0.5f, 0, 0});
        world.RunFrame();
    }
    float lo = 1e9f, hi = -1e9f;
    for (const auto& particle : p.particles()) {
        lo = std::min(lo, particle.position.x);
        hi = std::max(hi, particle.position.x);
    }
    EXPECT_LT(lo, 2.0f) << "the first ones are where the emitter was";
    EXPECT_GT(hi, 25.0f);
}

// A layer's own distance counts only when it is a positive number below the far plane. Here 0, -3
// and NaN fall back to 500, 900 is limited to 500, and layers 6, 31 and 40 have no entry in the
// list of six.
TEST(Camera, CullDistancePerLayerFallsBackToTheFarPlane) {
    World world;
    Camera& cam = GameObject::Create("Cam").AddComponent<Camera>();
    cam.far_clip_plane = 500;
    cam.SetLayerCullDistances({0, 50, -3, NAN, 900, 120});
    struct Case {
        int layer;
        float expected;
    };
    const Case cases[] = {{0, 500}, {1, 50},  {2, 500},  {3, 500}, {4, 500},
                          {5, 120}, {6, 500}, {31, 500}, {40, 500}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(cam.CullDistance(c.layer), c.expected) << "layer " << c.layer;

    // A list longer than the number of layers is cut to LayerCount, not refused.
    std::vector<float> too_many(40, 10.0f);
    cam.SetLayerCullDistances(too_many);
    EXPECT_EQ(cam.layer_cull_distances.size(), size_t(Camera::LayerCount));
}

// Layer 1 is limited to 50 and layer 0, given 0, has no limit of its own. The points lie just
// inside or just outside 50, so each check turns on a single rule.
TEST(Camera, ShouldDrawMeasuresAlongTheViewOrFromTheEye) {
    World world;
    GameObject& go = GameObject::Create("Cam");
    Camera& cam = go.AddComponent<Camera>();
    go.transform().SetPosition({0, 0, 0});
    cam.SetLayerCullDistances({0, 50});
    const glm::vec3 ahead(0, 0, 45), aside(40, 0, 45), far_ahead(0, 0, 55);
    EXPECT_TRUE(cam.ShouldDraw(1, ahead));
    EXPECT_FALSE(cam.ShouldDraw(1, far_ahead));
    // The last argument is the object's radius: 55 - 6 = 49, which is inside 50.
    EXPECT_TRUE(cam.ShouldDraw(1, far_ahead, 6.0f)) << "a large object reaching into range";
    EXPECT_TRUE(cam.ShouldDraw(1, aside)) << "planar: only the distance ahead counts";
    cam.layer_cull_spherical = true;
    // The straight distance is sqrt(40² + 45²), about 60.2, although only 45 of it lies ahead.
    EXPECT_FALSE(cam.ShouldDraw(1, aside)) << "spherical: 60 from the eye";
    EXPECT_TRUE(cam.ShouldDraw(0, {0, 0, 900})) << "layer 0 is limited by the far plane only";

    // Clears the bit of layer 3 alone. That layer has no cull distance, so the mask is the only
    // reason for the refusal.
    cam.culling_mask = ~(1 << 3);
    EXPECT_FALSE(cam.ShouldDraw(3, ahead));
    EXPECT_TRUE(cam.ShouldDraw(1, ahead));

    // Planar distance has to follow the camera's heading: after the turn the same 45 and 55 are
    // measured along +X.
    go.transform().SetEulerAngles({0, 90, 0});
    cam.layer_cull_spherical = false;
    EXPECT_TRUE(cam.ShouldDraw(1, {45, 0, 0})) << "ahead is +X after turning right";
    EXPECT_FALSE(cam.ShouldDraw(1, {55, 0, 0}));
}

// The order is an active camera tagged MainCamera, then another active camera, then null.
// Deactivating the tagged one brings back the untagged first camera, so main is worked out from
// the present state and must not be assumed constant.
TEST(Camera, MainPrefersTheTaggedCamera) {
    World world;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& first = GameObject::Create("A").AddComponent<Camera>();
    GameObject& tagged = GameObject::Create("B");
    Camera& second = tagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), &first);
    tagged.SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &second);
    tagged.SetActive(false);
    EXPECT_EQ(Camera::main(), &first);
}

// One emitter serves every call for its name, so a second Play moves it while the first puff is
// still alive. World space is what keeps that puff in place; zero speed and a point shape make its
// position exact enough for the 0.01 check.
TEST(EffectPlayer, PlaysANamedEffectWhereAskedAndItsParticlesStayThere) {
    World world;
    GameObject& effects = GameObject::Create("Effects");
    effects.AddComponent<EffectPlayer>();
    GameObject& dust = GameObject::Create("Dust", &effects.transform());
    ParticleSystem& sparks = dust.AddComponent<ParticleSystem>();
    sparks.play_on_awake = false;
    sparks.emission_rate = 0;
    sparks.burst_count = 12;
    sparks.start_speed = {0, 0};
    sparks.start_lifetime = {1, 1};
    sparks.shape = ParticleShape::Point;
    sparks.simulation_space = ParticleSpace::World;
    GameObject& smoke_object = GameObject::Create("Smoke", &dust.transform());
    ParticleSystem& smoke = smoke_object.AddComponent<ParticleSystem>();
    smoke.play_on_awake = false;
    smoke.emission_rate = 0;
    smoke.burst_count = 3;
    smoke.simulation_space = ParticleSpace::World;
    world.RunFrame();

    ASSERT_TRUE(EffectPlayer::Play("Dust", {5, 0, 2}));
    EXPECT_EQ(sparks.particleCount(), 12) << "its burst";
    EXPECT_EQ(smoke.particleCount(), 3) << "and its children's";
    ASSERT_TRUE(EffectPlayer::Play("Dust", {-5, 0, 2}));
    EXPECT_EQ(sparks.particleCount(), 24) << "one emitter serves both";
    world.RunFrame();
    int at_first = 0;
    // Particle positions are stored in the emitter's simulation space, so they are converted
    // before being compared with a world position. This keeps the check right whichever space is
    // chosen.
    glm::mat4 to_world = sparks.SimulationToWorld();
    for (const auto& p : sparks.particles())
        if (glm::distance(glm::vec3(to_world * glm::vec4(p.position, 1)), glm::vec3(5, 0, 2)) < 0.01f) ++at_first;
    EXPECT_EQ(at_first, 12) << "the first puff stays where it was made";
    EXPECT_FALSE(EffectPlayer::Play("Nothing", {0, 0, 0}));
    world.RunSeconds(1.5);
    EXPECT_EQ(sparks.particleCount(), 0) << "gone after their lifetime";
}

// Borrowed pointers to components in the current World; the rig owns nothing and must not be used
// after that World is gone.
struct FollowRig {
    Transform* target;
    Transform* camera;
    CameraFollow* follow;
};

// Builds a target and a camera whose resting place is 6 behind and 3 above the target, looking at
// a point 1 above it. For a target at the origin with yaw 0 that is (0, 3, -6) looking at (0, 1,
// 0). The camera is activated last so that the follower never runs without a target.
FollowRig MakeRig(glm::vec3 target_at, float yaw) {
    GameObject& t = GameObject::Create("Target");
    t.transform().SetPosition(target_at);
    t.transform().SetEulerAngles({0, yaw, 0});
    GameObject& c = GameObject::Create("Camera");
    c.SetActive(false);
    c.AddComponent<Camera>();
    CameraFollow& f = c.AddComponent<CameraFollow>();
    f.target = &t.transform();
    f.distance = 6;
    f.height = 3;
    f.look_height = 1;
    c.SetActive(true);
    return {&t.transform(), &c.transform(), &f};
}

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance, const std::string& what) {
    EXPECT_LT(glm::distance(a, b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                              << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// The first frame must already put the camera in place, with no easing in from where it was
// created. For yaw 90 the target faces +X, so behind is -X and the camera belongs at (4, 5, 5),
// looking at (10, 3, 5).
TEST(CameraFollow, SitsBehindAndAboveTheTargetAndLooksAtIt) {
    struct Case {
        float yaw;
        glm::vec3 behind;
    };
    const Case cases[] = {{0, {0, 0, -6}}, {90, {-6, 0, 0}}, {180, {0, 0, 6}}, {-90, {6, 0, 0}}};
    for (const Case& c : cases) {
        World world;
        FollowRig rig = MakeRig({10, 2, 5}, c.yaw);
        world.RunFrame();
        glm::vec3 want = glm::vec3(10, 2, 5) + c.behind + glm::vec3(0, 3, 0);
        ExpectNear(rig.camera->position(), want, 1e-3f, "yaw " + std::to_string(c.yaw));
        glm::vec3 to_look = glm::normalize(glm::vec3(10, 3, 5) - rig.camera->position());
        EXPECT_GT(glm::dot(rig.camera->forward(), to_look), 0.999f) << "yaw " << c.yaw;
    }
}

// The resting place jumps from z = -6 to z = 14. One frame later the camera has to be strictly
// between them and at least 1 short of the end. The target is also pitched by -40 degrees; were
// pitch followed, the camera would not settle at height 3.
TEST(CameraFollow, EasesAfterAMovingTargetAndIgnoresItsPitch) {
    World world;
    FollowRig rig = MakeRig({0, 0, 0}, 0);
    world.RunFrame();
    rig.target->SetPosition({0, 0, 20});
    rig.target->SetEulerAngles({-40, 0, 0});
    world.RunFrame();
    float z_after_one = rig.camera->position().z;
    EXPECT_GT(z_after_one, -6.0f);
    EXPECT_LT(z_after_one, 14.0f - 1.0f) << "smoothed, not snapped";
    world.RunSeconds(3);
    ExpectNear(rig.camera->position(), {0, 3, 14}, 0.05f, "settled behind the heading");
}

TEST(CameraFollow, NeverEndsInsideAWallAndKeepsItsDistanceByRisingOverIt) {
    // A wall right behind the target: the boom cannot reach its 6 m; it may neither end inside the wall nor
    // closer than min_distance, so it swings up, and lets out again slowly once the wall has gone.
    World world;
    GameObject& wall = GameObject::Create("Wall");
    wall.SetLayer(23);
    wall.transform().SetPosition({0, 2, -3});
    wall.AddComponent<BoxCollider>().SetSize({20, 4, 1});  // z from -3.5 to -2.5, top at y = 4
    GameObject& creature = GameObject::Create("Creature");
    creature.SetLayer(9);
    // Sits exactly on the line from the look point (0, 1, 0) to the camera's spot (0, 3, -6),
    // which passes y = 2.5 at z = -4.5. Its layer is not in collision_mask, so it must not shorten
    // or raise the boom.
    creature.transform().SetPosition({0, 2.5f, -4.5f});
    creature.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    FollowRig rig = MakeRig({0, 0, 0}, 0);
    rig.follow->collision_mask = int(Physics::LayerBit(23));
    rig.follow->min_distance = 2.0f;
    rig.follow->Snap();
    const glm::vec3 pivot(0, 1, 0);
    for (int frame = 0; frame < 120; ++frame) {
        world.RunFrame();
        glm::vec3 at = rig.camera->position();
        // Checked on every frame, not just at the end, because the camera could pass through the
        // wall while it swings up. The 0.25 sphere demands some room around the eye as well.
        ASSERT_TRUE(Physics::OverlapSphere(at, 0.25f, Physics::LayerBit(23)).empty())
            << "inside the wall at frame " << frame << ": " << at.y << ", " << at.z;
    }
    glm::vec3 at = rig.camera->position();
    EXPECT_GE(glm::distance(at, pivot), 2.0f - 1e-3f) << "no closer than the bird's size";
    EXPECT_GT(rig.follow->BoomRaise(), 0.0f);
    EXPECT_GT(glm::dot(rig.camera->forward(), glm::normalize(pivot - at)), 0.99f) << "still on the target";

    wall.SetActive(false);
    world.RunFrame();
    float boom_after_one = rig.follow->BoomLength();
    world.RunSeconds(0.3);
    // The full boom is sqrt(6² + 2²), about 6.32, so shortly after the wall goes it must still be
    // under about 5.82, yet no shorter than it was one frame after.
    EXPECT_LT(rig.follow->BoomLength(), glm::distance(glm::vec3(0, 3, -6), pivot) - 0.5f) << "let out slowly";
    EXPECT_GE(rig.follow->BoomLength(), boom_after_one);
    world.RunSeconds(6);
    ExpectNear(rig.camera->position(), {0, 3, -6}, 0.1f, "back at its spot, the creature ignored");
}

TEST(CameraFollow, PullsInFromAWallThatComesBetweenSmoothlyNotAtOnce) {
    World world;
    FollowRig rig = MakeRig({0, 0, 0}, 0);
    rig.follow->collision_mask = int(Physics::LayerBit(23));
    rig.follow->min_distance = 2.0f;
    // Lets the camera settle at its full distance before the wall appears, so the shortening
    // measured below is caused by the wall.
    world.RunSeconds(1);
    GameObject& wall = GameObject::Create("Wall");
    wall.SetLayer(23);
    wall.transform().SetPosition({0, 0, -4.5f});
    wall.AddComponent<BoxCollider>().SetSize({20, 40, 1});  // z from -5 to -4, too tall to rise over
    world.RunFrames(2);
    const glm::vec3 pivot(0, 1, 0);
    float first = rig.follow->BoomLength();
    // The boom line meets the wall's near face, z = -4, at two thirds of its 6.32, about 4.22. A
    // length under 4 after two frames therefore puts the camera in front of the wall with room to
    // spare.
    EXPECT_LT(first, 4.0f) << "never behind the wall";
    world.RunSeconds(1);
    EXPECT_GE(glm::distance(rig.camera->position(), pivot), 2.0f - 1e-3f);
    // Still behind the target: keeping min_distance must not be done by swinging the camera right
    // overhead.
    EXPECT_LE(rig.camera->position().z, -1.0f);
    EXPECT_TRUE(Physics::OverlapSphere(rig.camera->position(), 0.25f, Physics::LayerBit(23)).empty());
}

// The camera's usual spot (0, 3, -6) lies inside the hill, so it has to be lifted to the top at 8
// plus the clearance of 0.5. Once the hill is inactive the height must ease back to 3, so the lift
// is not kept.
TEST(CameraFollow, KeepsAboveTheGroundUnderIt) {
    World world;
    GameObject& hill = GameObject::Create("Hill");
    hill.transform().SetPosition({0, 4, -6});
    hill.AddComponent<BoxCollider>().SetSize({4, 8, 4});  // top at y = 8
    FollowRig rig = MakeRig({0, 0, 0}, 0);
    rig.follow->ground_clearance = 0.5f;
    world.RunFrames(3);
    EXPECT_NEAR(rig.camera->position().y, 8.5f, 0.05f);
    hill.SetActive(false);
    world.RunSeconds(3);
    EXPECT_NEAR(rig.camera->position().y, 3.0f, 0.05f) << "back to its height once the hill is gone";
}

TEST(PrimitiveMesh, EveryFaceOfEveryShapeLooksOutward) {
    // Quad is missing here because a flat shape has no inside to face away from; its normal is
    // checked on its own at the end.
    const PrimitiveShape shapes[] = {PrimitiveShape::Cube, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                     PrimitiveShape::Cylinder, PrimitiveShape::Cone};
    for (PrimitiveShape shape : shapes) {
        for (int segments : {0, 3, 5, 16}) {
            MeshData m = PrimitiveMesh::Build(shape, segments);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            int inward = 0;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                          c = m.positions[m.indices[i + 2]];
                // The normal comes from the order of the three indices, so swapping two of them
                // turns the face inward. The face counts as outward when this normal points away
                // from a point inside the shape.
                glm::vec3 n = glm::cross(b - a, c - a);
                glm::vec3 centre = (a + b + c) / 3.0f;
                // Convex about the vertical axis segment inside them.
                glm::vec3 axis_point(
                    0, std::clamp(centre.y, -0.5f, 0.5f) * (shape == PrimitiveShape::Capsule), 0);
                if (glm::dot(n, centre - axis_point) <= 0) ++inward;
                // 0.999 allows under 3 degrees between the stored normal and the face, so the
                // shapes must be flat shaded; normals averaged over neighbouring faces would fail
                // with few segments.
                EXPECT_GT(glm::dot(m.normals[m.indices[i]], glm::normalize(n)), 0.999f);
            }
            EXPECT_EQ(inward, 0) << "shape " << int(shape) << " segments " << segments;
        }
    }
    MeshData cube = PrimitiveMesh::Build(PrimitiveShape::Cube, 0);
    EXPECT_EQ(cube.bounds_min, glm::vec3(-0.5f));
    EXPECT_EQ(cube.bounds_max, glm::vec3(0.5f));
    MeshData capsule = PrimitiveMesh::Build(PrimitiveShape::Capsule, 0);
    EXPECT_NEAR(capsule.bounds_max.y - capsule.bounds_min.y, 2.0f, 1e-4f);
    MeshData quad = PrimitiveMesh::Build(PrimitiveShape::Quad, 0);
    EXPECT_EQ(quad.normals.front(), glm::vec3(0, 0, -1)) << "faces a camera looking along +Z";
}

// Parts and loose vertices end up in one mesh: two cubes of 12 triangles and one valid loose
// triangle. The triangle naming vertex 9, when there are only three, is dropped with an error
// while the rest of the model still loads.
TEST(Model, MergesPartsAndDropsBrokenTriangles) {
    Log::Capture cap;
    auto model = Model::FromText(R"({"parts": [{"shape": "Cube", "position": [0, 1, 0], "color": "#ff0000"},
        {"shape": "Cube", "scale": [-1, 1, 1]}],
        "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "colors": ["#00ff00"], "triangles": [0, 1, 2, 0, 1, 9]})",
                                 "test");
    ASSERT_TRUE(model);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "the triangle naming vertex 9";
    const MeshData& m = *model->mesh();
    EXPECT_EQ(m.indices.size(), size_t((12 + 12 + 1) * 3));
    EXPECT_EQ(m.colors.front(), glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(m.bounds_max.y, 1.5f);
    // The mirrored cube still faces outward.
    for (size_t i = 36; i < 72; i += 3) {
        // Indices 36 to 71 are the second cube, after the first cube's 12 × 3. A scale of -1 on
        // one axis reverses the winding, so the merge has to turn it back. This cube is centred on
        // the origin, which lets the triangle's centre serve as its outward direction.
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0);
    }
    // Valid JSON whose root is not an object gives no model.
    EXPECT_FALSE(Model::FromText("[1, 2]", "bad"));
}

// The grid has 2 by 1 cells and so needs 3 × 2 heights, stored row by row along x. Samples include
// the object's own position: x = 15 is one cell in, height 2 plus the object's y of 1 makes 3, and
// x = 17.5 lies halfway between 2 and 4, giving 3 + 1.
TEST(TerrainRenderer, SamplesAndColoursItsGrid) {
    World world;
    Log::Capture cap;
    GameObject& go = GameObject::Create("Terrain");
    go.transform().SetPosition({10, 1, 20});
    TerrainRenderer& t = go.AddComponent<TerrainRenderer>();
    t.width = 2;
    t.depth = 1;
    t.cell_size = 5;
    t.heights = {0, 2, 4, 0, 2, 4};
    t.layers = {{0, Color::Green()}, {3, Color::White()}};
    EXPECT_FLOAT_EQ(t.SampleHeight({15, 0, 22}), 3.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight({17.5f, 0, 22}), 4.0f);
    EXPECT_FLOAT_EQ(t.SampleHeight({100, 0, 22}), 5.0f) << "the edge beyond the grid";
    auto mesh = t.Mesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->indices.size(), size_t(2 * 2 * 3));
    EXPECT_EQ(t.Mesh(), mesh) << "kept while nothing changed";
    // The fields are edited directly with no call to announce it, so Mesh itself has to notice the
    // difference.
    t.heights[2] = 8;
    EXPECT_NE(t.Mesh(), mesh) << "rebuilt after a change";
    EXPECT_EQ(t.LayerColor(3.5f), Color::White());
    // Leaves five heights where six are needed. Mesh then returns nothing on each call but logs
    // the problem once, since it may be asked for repeatedly.
    t.heights.pop_back();
    EXPECT_FALSE(t.Mesh());
    EXPECT_FALSE(t.Mesh());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "a bad grid is reported once";
}

TEST(TerrainLod, CoarserLevelsReportTheirErrorAndNearPatchesStayFine) {
    // 32 x 16 cells, flat but for one spike that only the full level carries.
    const int w = 32, d = 16;
    std::vector<float> heights(size_t(w + 1) * (d + 1), 0.0f);
    // Row 3, column 3 of a grid with w + 1 samples a row. Both are odd, so the first coarser
    // level, which takes every second sample, misses the spike.
    heights[3 * (w + 1) + 3] = 2.0f;
    auto lod = TerrainLod::Build(w, d, 1.0f, heights, 0, 0, [](float) { return Color::Green(); });
    ASSERT_TRUE(lod);
    ASSERT_EQ(lod->patches.size(), 2u);
    const TerrainLod::Patch& spiky = lod->patches[0];
    const TerrainLod::Patch& flat = lod->patches[1];
    // The full level is the full grid: two triangles a cell, beside its skirts.
    const int full_cells = TerrainLod::PatchCells * TerrainLod::PatchCells;
    // Four sides of PatchCells segments with two triangles each. With 16-cell patches that is 128
    // triangles beside the 512 of the surface.
    const int skirt = 4 * TerrainLod::PatchCells * 2;
    EXPECT_EQ(spiky.levels[0].count, uint32_t((full_cells * 2 + skirt) * 3));
    EXPECT_EQ(spiky.levels[0].error, 0.0f);
    EXPECT_FLOAT_EQ(spiky.levels[1].error, 2.0f) << "the spike sits on an odd sample";
    for (int level = 1; level < TerrainLod::Levels; ++level) {
        EXPECT_GE(spiky.levels[level].error, spiky.levels[level - 1].error);
        EXPECT_LT(spiky.levels[level].count, spiky.levels[level - 1].count);
        EXPECT_EQ(flat.levels[level].error, 0.0f);
    }
    EXPECT_EQ(TerrainLod::Choose(flat, 1.0f, 600.0f, 1.0f), TerrainLod::Levels - 1) << "flat ground is one quad";
    // The spike's error of 2 times 600 over the distance is 120 at distance 10 and 0.24 at 5000,
    // on either side of the 1.0 passed last. That is why the first call must keep full detail and
    // the next may drop it.
    EXPECT_EQ(TerrainLod::Choose(spiky, 10.0f, 600.0f, 1.0f), 0) << "near, the spike stays";
    EXPECT_EQ(TerrainLod::Choose(spiky, 5000.0f, 600.0f, 1.0f), TerrainLod::Levels - 1) << "far, it is under a pixel";
    // Every index of a level points at a vertex of the mesh.
    for (uint32_t i : lod->mesh->indices) ASSERT_LT(i, lod->mesh->positions.size());
}

TEST(TerrainLod, PatchesLineUpAcrossTilesAndLeaveOutHiddenCells) {
    const int w = 24, d = 4;
    std::vector<float> heights(size_t(w + 1) * (d + 1), 1.0f);
    // The tile starts 8 cells into a shared patch: its first patch is 8 cells wide, the next 16.
    // Runs: 4 drawn, then the rest of the first row and every later row hidden but the last 8 cells.
    std::vector<int> runs = {4, w * d - 4 - 8, 8};
    auto lod = TerrainLod::Build(w, d, 2.0f, heights, 8, 0, [](float) { return Color::White(); }, runs);
    ASSERT_TRUE(lod);
    ASSERT_EQ(lod->patches.size(), 2u);
    // Widths are in world units: 8 and 16 cells of size 2.
    EXPECT_FLOAT_EQ(lod->patches[0].max.x - lod->patches[0].min.x, 16.0f);
    EXPECT_FLOAT_EQ(lod->patches[1].max.x - lod->patches[1].min.x, 32.0f);
    // First patch: 4 cells of the first row drawn (8 triangles) plus a skirt segment under each edge cell:
    // 4 along the near edge, 1 on the left end.
    EXPECT_EQ(lod->patches[0].levels[0].count, uint32_t((4 * 2 + 5 * 2) * 3));
    // Second patch: the last 8 cells of the last row, their far edge and the right end.
    EXPECT_EQ(lod->patches[1].levels[0].count, uint32_t((8 * 2 + 9 * 2) * 3));
    // Runs alternate between drawn and hidden and begin with drawn, so hiding everything needs a
    // leading run of zero. The patches may still exist, but with no indices at any level, skirts
    // included.
    std::vector<int> none = {0, w * d};
    auto hidden = TerrainLod::Build(w, d, 2.0f, heights, 8, 0, [](float) { return Color::White(); }, none);
    for (const TerrainLod::Patch& p : hidden->patches)
        for (const TerrainLod::Level& l : p.levels) EXPECT_EQ(l.count, 0u);
}

// An active RenderSettings component in the scene decides what Current returns, and without one
// the engine's own defaults apply. The first World changes those defaults in its own block, so the
// second shows whether they leak from one engine to the next.
TEST(RenderSettings, TheSceneSettingsRuleAndEachEngineStartsFromDefaults) {
    TempContent content;
    // Holds the field "glow", which the sky does not know; it must cost one warning and leave the
    // other fields in force.
    content.Write("skies/dusk.json", R"({"top": "#102040", "sun": false, "glow": 3})");
    {
        World world;
        RenderSettings::Current().fog = true;
        EXPECT_TRUE(RenderSettings::Current().fog);
    }
    World world;
    EXPECT_FALSE(RenderSettings::Current().fog) << "defaults are per engine";
    Log::Capture cap;
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world.engine().activeScene(), R"({"objects": [{"name": "Look",
        "components": [{"type": "RenderSettings", "skybox": "dusk", "fog": true, "fog_start_distance": 10,
                        "fog_end_distance": 30}]}]})",
                                            "scenes/look.json"));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << "the unknown sky field";
    RenderEnvironment& env = RenderSettings::Current();
    EXPECT_TRUE(env.fog);
    ASSERT_TRUE(env.skybox);
    EXPECT_FALSE(env.Sky().sun);
    // Fog grows linearly from 10 to 30, so (20 - 10) / (30 - 10) = 0.5. Distances outside that
    // range are held at 0 and 1.
    EXPECT_FLOAT_EQ(env.FogAmount(20), 0.5f);
    EXPECT_FLOAT_EQ(env.FogAmount(5), 0.0f);
    EXPECT_FLOAT_EQ(env.FogAmount(99), 1.0f);
    env.fog = false;
    EXPECT_FLOAT_EQ(env.FogAmount(99), 0.0f);
    Color overhead = env.Sky().GradientAt(1.0f);
    EXPECT_NEAR(overhead.b, 0x40 / 255.0f, 1e-4f) << "straight up is the top colour";
    EXPECT_NEAR(overhead.r, 0x10 / 255.0f, 1e-4f);
    GameObject::Find("Look")->SetActive(false);
    EXPECT_FALSE(RenderSettings::Current().skybox) << "back to the engine's defaults";
}

TEST(RenderContent, TheDemoSceneLoadsCleanly) {
    const std::string previous = Content::Root();
    // Puts the content root back even when an ASSERT leaves the test early. It is declared before
    // the World, so it is destroyed after it and restores the root last.
    struct Restore {
        std::string root;
        ~Restore() { Content::SetRoot(root); }
    } restore{previous};
    WorldOptions options;
    options.content_root = std::string(VANTREL_SOURCE_DIR) + "/content";
    World world(options);
    Log::Capture cap;
    ASSERT_TRUE(world.LoadScene("demo"));
    world.RunSeconds(1);
    // The capture starts after the World is built, so this counts messages from loading and
    // running the scene. The first captured line is printed on failure to show what went wrong.
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0)
        << (cap.lines().empty() ? std::string() : cap.lines().front().text);
    EXPECT_NE(Camera::main(), nullptr);
    for (const char* sky : {"day", "night"}) EXPECT_TRUE(SkyMaterial::LoadAsset(sky)) << sky;
    EXPECT_TRUE(Model::LoadAsset("tree"));
}

}  // namespace
}  // namespace vantrel
