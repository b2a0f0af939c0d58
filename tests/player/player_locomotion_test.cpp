/*
 * Drives the vantrel with stick, height slider and jump, runs the world for a set time and
 * compares its position, heading, sounds and ground state with figures worked out from its speeds.
 * A test loads a level, which lets about half a second pass, may lift the vantrel into the air
 * with Hover, then sets an input and runs frames; an input stays in force until the test changes
 * it. Tests that loop over a table of cases end each pass with NewWorld, so that the stats,
 * objects and inputs of one case do not reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "player/PlayerStartPosition.h"
#include "tests/player/PlayerFixture.h"

namespace vantrel {
namespace {

class PlayerLocomotion : public PlayerFixture {};

// The log lines are checked before the two further seconds run, so they are those of the load.
// From 3 m up the fall outlasts the half second that loading takes: the first ground check sees
// the vantrel in the air, the later one sees it at rest at height 0.
TEST_F(PlayerLocomotion, TemplateLoadsCleanlyAndTheVantrelLandsOnTheGround) {
    Log::Capture cap;
    LoadLevel({0, 3, 0});
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.level, LogLevel::Info) << Log::LevelName(line.level) << ": " << line.text;
    EXPECT_FALSE(Player().IsGrounded()) << "still falling after half a second";
    world->RunSeconds(2);
    EXPECT_TRUE(Player().IsGrounded());
    EXPECT_NEAR(PlayerTransform().position().y, 0, 0.05f);
    EXPECT_EQ(PlayerController::Instance.get(), &Player());
}

// Past the dead zone the turn rate is (|x| - 0.2) x 150 with the sign of the stick: 0.51 gives
// 0.31 x 150 = 46.5 degrees per second, while 0.5 still gives 0. The rate jumps at the edge of the
// zone instead of growing from zero, and the pair 0.5 and 0.51 pins that jump.
TEST_F(PlayerLocomotion, TurningHasADeadZoneAndTakesPointTwoOffTheStick) {
    struct Case {
        float x;
        float degrees_per_second;
    };
    // rotation_speed 150: beyond the dead zone the effective input runs from 0.3 to 0.8.
    for (const Case& c :
         {Case{0.5f, 0}, Case{0.3f, 0}, Case{0.51f, 46.5f}, Case{0.7f, 75}, Case{1, 120}, Case{-1, -120}}) {
        SCOPED_TRACE(c.x);
        LoadLevel();
        ASSERT_TRUE(Player().IsGrounded());
        Stick(c.x, 0);
        world->RunSeconds(0.5);
        Stick(0, 0);
        // Half a second more with the stick released: a turn that carried on as it does in the air
        // would push the heading past the expected figure, which is 60 degrees for a full stick.
        world->RunFrames(30);
        EXPECT_NEAR(Heading(), c.degrees_per_second * 0.5f, 1.5f)
            << "on the ground the turn stops with the stick";
        NewWorld({.content_root = {}});
    }
}

TEST_F(PlayerLocomotion, InTheAirTheTurnCarriesOnAndDiesOut) {
    LoadLevel();
    Hover(20);
    Stick(1, 0);
    world->RunSeconds(0.5);
    const float at_release = Heading();
    // The turn made in one frame at full stick: 0.8 x 150 / 60 = 2 degrees.
    const float per_frame = 0.8f * 150 / 60;
    Stick(0, 0);
    world->RunFrame();
    EXPECT_NEAR(Heading() - at_release, per_frame - 3.0f / 60, 0.01f) << "last frame's angle, decayed once";
    world->RunSeconds(2);
    // The angle shrinks by 3 degrees per second of frames until it rounds to 0.1 or less: 2 - 0.05 k.
    float expected = 0;
    // Adds up the frames of the dying turn: 1.95, 1.90 and so on down to 0.15, 37 terms that come
    // to about 38.9 degrees. The extra 1e-4 keeps rounding errors from the repeated subtraction
    // from letting in one more term at 0.1. The 37 frames take a little over 0.6 s, so the two
    // seconds run above are enough.
    for (float a = per_frame - 0.05f; a > 0.1f + 1e-4f; a -= 0.05f) expected += a;
    EXPECT_NEAR(Heading() - at_release, expected, 0.5f);
    const float settled = Heading();
    world->RunSeconds(1);
    EXPECT_FLOAT_EQ(Heading(), settled);

    // Paused mid-turn, the vantrel holds its heading; it turns on once play resumes.
    Stick(1, 0);
    // Builds up a fresh turn, then lets go and pauses before another frame runs, so the carried
    // angle of 2 degrees is still whole when play resumes. The first frame afterwards turns by
    // about 1.95, well over the 1 degree asked for.
    world->RunSeconds(0.2);
    Stick(0, 0);
    Time::SetTimeScale(0);
    const float paused = Heading();
    world->RunSeconds(1);
    EXPECT_FLOAT_EQ(Heading(), paused);
    Time::SetTimeScale(1);
    world->RunFrame();
    EXPECT_GT(Heading(), paused + 1);
}

TEST_F(PlayerLocomotion, SpeedFollowsStickAndEnergyAlikeOnTheGroundAndInTheAir) {
    struct Case {
        const char* name;
        bool airborne;
        float stick;
        int energy;
        float metres_per_second;  // along the vantrel's forward axis
    };
    // base_speed 8, back_speed 3.
    for (const Case& c : {Case{"walk", false, 1, 100, 8}, Case{"walk half stick", false, 0.5f, 100, 4},
                          Case{"walk half energy", false, 1, 50, 4}, Case{"walk no energy", false, 1, 0, 0},
                          Case{"back", false, -1, 100, -3}, Case{"fly", true, 1, 100, 8},
                          Case{"fly half energy", true, 1, 50, 4}, Case{"fly back", true, -1, 100, -3}}) {
        SCOPED_TRACE(c.name);
        LoadLevel();
        if (c.airborne) Hover(20);
        // Set just before the run, because energy refills by itself while the vantrel stands, and
        // frames run in between would shift a low starting value.
        Player().Stats()[StatType::energy] = c.energy;
        const float z0 = PlayerTransform().position().z;
        Stick(0, c.stick);
        world->RunSeconds(1);
        // Energy drains (or, at 0, refills) a little meanwhile.
        EXPECT_NEAR(PlayerTransform().position().z - z0, c.metres_per_second,
                    0.2f + 0.03f * std::abs(c.metres_per_second));
        EXPECT_EQ(Player().IsGrounded(), !c.airborne);
        Stick(0, 0);
        NewWorld({.content_root = {}});
    }
}

// On the ground a single frame after the release brings the vantrel to a stop. In the air the
// distance of the last step is carried on and shrinks step by step, and the air sound stays on
// even when the glide is over.
TEST_F(PlayerLocomotion, ReleasedStickStopsAtOnceOnTheGroundButGlidesInTheAir) {
    LoadLevel();
    Stick(0, 1);
    world->RunSeconds(1);
    Stick(0, 0);
    world->RunFrame();
    const float z = PlayerTransform().position().z;
    world->RunSeconds(1);
    EXPECT_NEAR(PlayerTransform().position().z, z, 0.01f);
    auto* walk = Player().playerMotionAudioSource.get();
    EXPECT_TRUE(walk->mute) << "ground sound muted while standing";
    EXPECT_FLOAT_EQ(Player().anim->GetFloat("Speed"), 0);

    Hover(20);
    Stick(0, 1);
    world->RunSeconds(1);
    Stick(0, 0);
    const float released_at = PlayerTransform().position().z;
    // 0.16 per step at release, minus 0.02 s x 0.03 per step, until it rounds to 0.1 or less: 91 steps.
    float glide = 0;
    // Sums the glide step by step. Because of the rounding to hundredths it ends when v falls to
    // about 0.105, not 0.1: the terms run from 0.1594 to 0.1054 and come to about 12 m. At 0.02 s
    // a step the 91 steps take 1.8 s, so the three seconds run next cover the whole glide.
    for (float v = 0.16f - 0.0006f; std::nearbyint(v * 100) / 100 > 0.1f; v -= 0.0006f) glide += v;
    world->RunSeconds(3);
    EXPECT_NEAR(PlayerTransform().position().z - released_at, glide, 0.3f);
    const float stopped = PlayerTransform().position().z;
    world->RunSeconds(1);
    EXPECT_NEAR(PlayerTransform().position().z, stopped, 1e-4f);
    EXPECT_FALSE(Player().playerAirMotionAudioSource->mute);
    EXPECT_TRUE(walk->mute);
}

// The control's value runs from -1 to 1 and sits in the underlying slider as (value + 1) / 2, so
// -0.5 shows as 0.25 and 0 is the middle. At 1 the climb is 2 x 8 = 16 m/s, hence 16 m after one
// second.
TEST_F(PlayerLocomotion, HeightSliderFliesUpAndDownAtTwiceBaseSpeedAndSpringsBack) {
    LoadLevel();
    Hover(20);
    HeightSlider& slider = Height();
    slider.SetValue(1);
    EXPECT_FLOAT_EQ(slider.slider->value(), 1);
    world->RunSeconds(1);
    EXPECT_NEAR(PlayerTransform().position().y, 20 + 16, 0.4f);
    slider.SetValue(-0.5f);
    EXPECT_FLOAT_EQ(slider.slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(slider.Value(), -0.5f);
    slider.SetValue(-3);
    EXPECT_FLOAT_EQ(slider.Value(), -1) << "clamped";

    slider.OnPointerDown({});
    EXPECT_TRUE(slider.Interracting());
    slider.OnPointerUp({});
    EXPECT_FALSE(slider.Interracting());
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    // The -1 set above never moves the vantrel, because no frame runs before the release brings
    // the value back to 0.
    const float y = PlayerTransform().position().y;
    world->RunSeconds(0.5);
    EXPECT_NEAR(PlayerTransform().position().y, y, 1e-3f) << "no vertical motion once released";

    // Hidden controls let go as a lifted finger would.
    slider.SetValue(0.8f);
    slider.OnPointerDown({});
    // Hiding the parent has to end the touch and also bring the value back to 0; otherwise the 0.8
    // would stay in force with no finger left to release it.
    slider.gameObject().parent()->SetActive(false);
    EXPECT_FALSE(slider.Interracting());
    EXPECT_FLOAT_EQ(slider.Value(), 0);
}

// GroundStateChanged fires when a piece of ground enters, even if the vantrel already stands on
// another. Losing one piece while another remains neither fires it nor ends the grounded state, so
// the slab's coming and going makes one change in all.
TEST_F(PlayerLocomotion, GroundLayersCountEachPieceAndOthersAreIgnored) {
    LoadLevel();
    ASSERT_TRUE(Player().IsGrounded());
    int changes = 0;
    Subscription sub = Player().GroundStateChanged.Subscribe([&](bool) { ++changes; });

    // A thin slab on layer 23 and a rock on layer 0 under the vantrel, both within reach of the checker
    // together with the terrain.
    GameObject& slab = GameObject::Create("slab");
    slab.SetLayer(23);
    slab.AddComponent<BoxCollider>().SetSize({4, 0.1f, 4});
    GameObject& rock = GameObject::Create("rock");
    rock.AddComponent<BoxCollider>().SetSize({4, 0.1f, 4});
    world->RunFrames(5);
    EXPECT_TRUE(Player().IsGrounded());
    EXPECT_EQ(changes, 1) << "the layer-23 slab entered; the layer-0 rock did not count";

    slab.SetActive(false);
    world->RunFrames(2);
    EXPECT_TRUE(Player().IsGrounded()) << "the terrain is still under the vantrel";
    EXPECT_EQ(changes, 1);

    Height().SetValue(1);
    // At 16 m/s this lifts the vantrel by nearly 5 m, out of reach of the terrain. The animator's
    // flag has to follow the player's own state.
    world->RunSeconds(0.3);
    EXPECT_FALSE(Player().IsGrounded());
    EXPECT_FALSE(Player().anim->GetBool("IsGrounded"));
}

// Height of the ground (layers 12 and 23) straight under `p`, or below everything when there is none.
float GroundUnder(const glm::vec3& p) {
    RaycastHit hit;
    // The ray runs from 100 down to -100 and finds the topmost ground at this spot even when p
    // lies beneath it, so a vantrel that fell through a deck comes out below the returned height.
    // With no hit, -1e9 makes the gap above the ground huge, which leaves a minimum over such gaps
    // unaffected.
    if (!Physics::Raycast({p.x, 100, p.z}, {0, -1, 0}, 200, hit, PlayerController::GroundMask)) return -1e9f;
    return hit.point.y;
}

TEST_F(PlayerLocomotion, TheHeightSliderNeverTakesTheVantrelThroughTheGround) {
    enum class Ground { Flat, Hills, Boulder, ThinDeck };
    struct Case {
        const char* name;
        Ground ground;
        // Measured from y 0, not from the ground built for the case, so it has to clear that
        // ground: the hills reach up to 4.5, the block's top is at 2 and the deck's at 3.05.
        float start_height;
        // Seconds to land before the slider goes down.
        float settle;
        float stick_x, stick_y;
    };
    // Full slider down for six seconds: standing, walking and turning over a bumpy height field, or dropping
    // onto a block or onto a deck thinner than one step of descent (0.32).
    const Case cases[] = {
        {"flat, standing", Ground::Flat, 0.05f, 0, 0, 0},
        {"hills, walking and turning", Ground::Hills, 7, 2.5f, 0.7f, 1},
        {"hills, from the air", Ground::Hills, 12, 0, 0.7f, 1},
        {"boulder", Ground::Boulder, 8, 0, 0, 0},
        {"thin deck", Ground::ThinDeck, 8, 0, 0, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ground == Ground::Hills) {
            // Bumps up to 4.5 m high, with slopes near 60 degrees, over 32 x 32 m around the start.
            GameObject& hills = GameObject::Create("hills");
            hills.SetLayer(12);
            hills.transform().SetPosition({-16, 0, -16});
            // Stored row by row with x running fastest. 16 cells need 17 samples a side, and at 2
            // m apart they span 32 m. The values stay between 0.5 and 2 + 1.5 + 4 x 0.25 = 4.5, so
            // the bumps lie above the level's own ground at 0.
            std::vector<float> heights;
            for (int z = 0; z <= 16; ++z)
                for (int x = 0; x <= 16; ++x)
                    heights.push_back(2.0f + 1.5f * std::sin(float(x) * 1.3f) * std::cos(float(z) * 0.9f) +
                                      float((x * 7 + z * 3) % 5) * 0.25f);
            ASSERT_TRUE(hills.AddComponent<TerrainCollider>().SetHeights(16, 16, 2, heights));
        } else if (c.ground != Ground::Flat) {
            GameObject& block = GameObject::Create("block");
            block.SetLayer(23);
            const bool deck = c.ground == Ground::ThinDeck;
            block.transform().SetPosition({0, deck ? 3.0f : 1.0f, 0});
            // The deck reaches 15 m ahead of the start. With the stick at 0.3 the vantrel makes at
            // most 0.3 x 8 = 2.4 m/s, or 14.4 m in six seconds, so it is still over the deck when
            // the run ends.
            block.AddComponent<BoxCollider>().SetSize(deck ? glm::vec3(6, 0.1f, 30) : glm::vec3(3, 2, 3));
        }
        // The ground is built before the level loads, because the vantrel already falls during the
        // load and has to find it there.
        LoadLevel({0, c.start_height, 0});
        world->RunSeconds(c.settle);
        Height().SetValue(-1);
        Stick(c.stick_x, c.stick_y);
        float deepest = 1e9f;
        // Measured after each frame and not just at the end, since a vantrel that sinks in and is
        // lifted out again would otherwise go unnoticed.
        for (int frame = 0; frame < 6 * 60; ++frame) {
            world->RunFrame();
            const glm::vec3 p = PlayerTransform().position();
            deepest = std::min(deepest, p.y - GroundUnder(p));
        }
        // Contacts may let the shape dip into a steep slope it walks against, never its axis (0.45 up).
        EXPECT_GT(deepest, -0.2f) << "the vantrel went into the ground";
        // The slider stays at -1 during this last second, so the vantrel has to come to rest while
        // it is still being pressed down.
        Stick(0, 0);
        world->RunSeconds(1);
        const glm::vec3 p = PlayerTransform().position();
        EXPECT_TRUE(Player().IsGrounded());
        EXPECT_NEAR(p.y, GroundUnder(p), 0.3f) << "it rests on the ground it came down on";
        NewWorld({.content_root = {}});
    }
}

// A vantrel that ends up under the height field (pushed into a hillside steeper than contacts lift it) goes
// back on top at its next move instead of sinking out of the world; under a deck of scenery it stays put.
TEST_F(PlayerLocomotion, AVantrelUnderTheTerrainGoesBackOnTopAndNotUnderScenery) {
    // Both covers hang over a start at 2 m: the height field is flat at 6 and the deck's underside
    // is at 6 - 0.25 = 5.75. The setting is otherwise alike, so the layer and kind of the cover
    // decide whether the vantrel is lifted.
    for (const bool terrain : {true, false}) {
        SCOPED_TRACE(terrain ? "under the terrain" : "under a deck");
        GameObject& ground = GameObject::Create("ground");
        if (terrain) {
            ground.SetLayer(12);
            ground.transform().SetPosition({-16, 0, -16});
            // 2 x 2 cells need 3 x 3 = 9 samples. With 16 m cells and a corner at -16, the field
            // is centred on the start.
            ASSERT_TRUE(ground.AddComponent<TerrainCollider>().SetHeights(2, 2, 16, std::vector<float>(9, 6.0f)));
        } else {
            ground.SetLayer(23);
            ground.transform().SetPosition({0, 6, 0});
            ground.AddComponent<BoxCollider>().SetSize({30, 0.5f, 30});
        }
        LoadLevel({0, 2, 0});
        Hover(2);
        // The lift happens as part of a move, so the slider has to ask for one. It asks for 8 m/s
        // downwards, away from the surface on which the vantrel should end up.
        Height().SetValue(-0.5f);
        world->RunSeconds(0.5);
        const float y = PlayerTransform().position().y;
        if (terrain)
            EXPECT_GT(y, 5.7f) << "the vantrel is on top of the terrain again";
        else
            EXPECT_LT(y, 5.0f) << "scenery above is no reason to move it";
        NewWorld({.content_root = {}});
    }
}

TEST_F(PlayerLocomotion, FlyingUpStopsUnderADeckInsteadOfPassingThroughIt) {
    LoadLevel();
    GameObject& deck = GameObject::Create("deck");
    deck.SetLayer(23);
    deck.transform().SetPosition({0, 4, 0});
    deck.AddComponent<BoxCollider>().SetSize({6, 0.1f, 6});
    world->RunFrames(2);
    // Unhindered, three seconds at 16 m/s would climb 48 m. Held by the deck, the vantrel stops
    // near 3.95 - 0.9 = 3.05; the lower bound below makes sure that it really rose that far.
    Height().SetValue(1);
    world->RunSeconds(3);
    // The capsule is 0.9 tall from the origin up; the deck's underside is at 3.95.
    EXPECT_LT(PlayerTransform().position().y, 3.1f);
    EXPECT_GT(PlayerTransform().position().y, 2.5f);
}

// The launch velocity is the offset to jump_target times jump_speed: 2 x 5 = 10 up and 1.5 x 5 =
// 7.5 ahead. A jump costs 5 energy and sets Jumping, which bars another jump until a contact
// clears it.
TEST_F(PlayerLocomotion, JumpLaunchesTowardTheTargetOnceUntilTheVantrelTouchesSomething) {
    LoadLevel();
    // Reading Started also empties it, so this call discards the names gathered during the load
    // and the check after the jump sees that jump's alone.
    Started();
    ASSERT_TRUE(Player().IsGrounded());
    Player().Jump();
    // jump_target sits 2 up and 1.5 ahead; jump_speed 5.
    glm::vec3 v = Body().velocity();
    EXPECT_NEAR(v.y, 10, 1e-3f);
    EXPECT_NEAR(v.z, 7.5f, 1e-3f);
    EXPECT_TRUE(Player().Jumping());
    EXPECT_EQ(Stat(StatType::energy), 95);
    EXPECT_EQ(Started(), std::vector<std::string>{"vantrel_jump"});
    EXPECT_TRUE(Player().anim->GetBool("Jump"));

    world->RunSeconds(0.3);
    EXPECT_GT(PlayerTransform().position().y, 1);
    EXPECT_FALSE(Player().IsGrounded());
    // Read again instead of being taken as 95, because energy also changes by itself as time
    // passes.
    const int energy = Stat(StatType::energy);
    Player().Jump();
    EXPECT_EQ(Stat(StatType::energy), energy) << "a second press in the air does nothing";
    EXPECT_TRUE(Started().empty());

    world->RunSeconds(2);
    EXPECT_TRUE(Player().IsGrounded());
    EXPECT_FALSE(Player().Jumping()) << "landing is a contact";
    EXPECT_GT(PlayerTransform().position().z, 1.5f);

    // Too little energy: it drops to 0 and the jump still happens.
    Player().Stats()[StatType::energy] = 2;
    Player().Jump();
    EXPECT_EQ(Stat(StatType::energy), 0);
    EXPECT_TRUE(Player().Jumping());
}

TEST_F(PlayerLocomotion, AStartPositionMovesThePlayerOnlyInItsOwnMission) {
    LoadLevel();
    StaticData::MissionLevel = 4;
    // The two start positions differ in their mission and in x, 30 for mission 3 and 40 for
    // mission 4, which is the current one. Had the first one moved the player last, x would end at
    // 30.
    for (int level : {3, 4}) {
        GameObject& spawn = GameObject::Create(Str("Start", level));
        GameObject& point = GameObject::Create("Point", &spawn.transform());
        point.transform().SetPositionAndRotation({10.0f * float(level), 0, 5}, Euler(0, 90, 0));
        // The fields are filled in after AddComponent. That is early enough because the player is
        // moved in the next frame, not while the component is being added.
        auto& start = spawn.AddComponent<PlayerStartPosition>();
        start.levelNumber = level;
        start.startPosition = &point.transform();
    }
    world->RunFrame();
    EXPECT_NEAR(PlayerTransform().position().x, 40, 1e-3f);
    EXPECT_NEAR(PlayerTransform().position().z, 5, 1e-3f);
    EXPECT_NEAR(Heading(), 90, 1e-3f);
}

// The height at which the clouds switch lies between the 10 and 20 m tried here, and coming back
// down has to stop them again.
TEST_F(PlayerLocomotion, CloudsShowAboveTheirHeightAndNeverTurnWithTheVantrel) {
    LoadLevel();
    auto& clouds = *GameObject::Find("Player/Clouds")->GetComponent<ParticleSystem>();
    const glm::quat start = clouds.transform().rotation();
    EXPECT_FALSE(clouds.isPlaying());
    Hover(20);
    EXPECT_TRUE(clouds.isPlaying());
    Stick(1, 0);
    world->RunSeconds(0.5);
    Stick(0, 0);
    // Makes sure that the vantrel did turn, by about 120 x 0.5 = 60 degrees. Without a real turn,
    // clouds that rotate with it would pass the next check too.
    EXPECT_GT(std::abs(Heading()), 30);
    EXPECT_LT(glm::length(clouds.transform().rotation() - start), 1e-4f);
    Hover(10);
    EXPECT_FALSE(clouds.isPlaying());
}

}  // namespace
}  // namespace vantrel
