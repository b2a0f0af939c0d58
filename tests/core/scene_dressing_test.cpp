// Day and night by mission, per-layer draw distances and the spinning props.
#include <gtest/gtest.h>

#include <string>

#include "core/CullDistances.h"
#include "core/MyRotation.h"
#include "core/RND.h"
#include "core/SetDayTime.h"
#include "core/StaticData.h"
#include "platform/base/Random.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

class SceneDressingTest : public ShellFixture {};

// The sun's 0.9 and the ambient 0.6 differ from the values expected by day and by night alike, so
// a match shows that SetDayTime has written them.
const char* DayNightScene = R"({"objects": [
  {"name": "Env", "components": [{"type": "RenderSettings", "skybox": "world_day", "ambient_intensity": 0.6,
    "fog": true, "fog_color": "#c4d8e8", "fog_start_distance": 180, "fog_end_distance": 600}]},
  {"id": "sun", "name": "Sun", "components": [{"type": "Light", "intensity": 0.9}]},
  {"name": "DayTime", "components": [{"type": "SetDayTime", "nightSky": "night", "daySky": "world_day",
    "light": "sun", "levels": [4, 9]}]}]})";

TEST_F(SceneDressingTest, NightOnlyForTheListedMissions) {
    // Mission 8 lies between the listed 4 and 9, so reading the list as a range would wrongly make
    // it night.
    struct Case {
        int level;
        bool night;
    } cases[] = {{9, true}, {4, true}, {8, false}, {0, false}};
    for (const Case& c : cases) {
        NewWorld();
        // The mission has to be chosen before the load, because a single frame is all the scene
        // gets before the sky and lights are read.
        StaticData::MissionLevel = c.level;
        Load(DayNightScene);
        world->RunFrames(1);
        const RenderEnvironment& env = RenderSettings::Current();
        Light* sun = GameObject::Find("Sun")->GetComponent<Light>();
        SCOPED_TRACE(c.level);
        ASSERT_TRUE(env.skybox);
        EXPECT_EQ(env.skybox->AssetName(), c.night ? "night" : "world_day");
        EXPECT_EQ(env.fog, !c.night);
        EXPECT_FLOAT_EQ(sun->intensity, c.night ? 0.25f : 1.03f);
        EXPECT_FLOAT_EQ(env.ambient_intensity, c.night ? 0.5f : 0.85f);
        // The fog keeps the scene's colour and distances either way.
        EXPECT_FLOAT_EQ(env.fog_start_distance, 180);
        EXPECT_FLOAT_EQ(env.fog_end_distance, 600);
    }
}

TEST_F(SceneDressingTest, TheCameraKeepsItsLayersDrawDistances) {
    NewWorld();
    // The list has eleven entries and is indexed by layer from 0, so 120 belongs to layer 10.
    Load(R"({"objects": [{"name": "Cam", "components": [{"type": "Camera", "far_clip_plane": 600},
      {"type": "CullDistances", "distances": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 120]}]}]})");
    world->RunFrames(1);
    Camera* camera = GameObject::Find("Cam")->GetComponent<Camera>();
    EXPECT_FLOAT_EQ(camera->CullDistance(10), 120);
    EXPECT_FLOAT_EQ(camera->CullDistance(0), 600) << "0 leaves a layer at the far plane";
    // Something else changes the camera: the next frame puts the distances back.
    camera->SetLayerCullDistances({});
    world->RunFrames(1);
    EXPECT_FLOAT_EQ(camera->CullDistance(10), 120);
}

TEST_F(SceneDressingTest, PropsSpinInGameTimeAndStopWhilePaused) {
    NewWorld();
    Load(R"({"objects": [{"name": "Mill", "components": [{"type": "MyRotation", "yRotation": 90}]}]})");
    Transform& mill = GameObject::Find("Mill")->transform();
    // 90 degrees a second for half a second makes 45. The tolerance of one degree leaves room for
    // the time being cut into whole frames.
    world->RunSeconds(0.5);
    EXPECT_NEAR(mill.localEulerAngles().y, 45, 1.0);
    // If the prop kept turning through the pause, the second half second would bring it to about
    // 90.
    Time::SetTimeScale(0);
    world->RunSeconds(0.5);
    EXPECT_NEAR(mill.localEulerAngles().y, 45, 1.0);
    // The time scale is static, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(SceneDressingTest, TheCoinFallsBothWays) {
    // The fixed seed makes the run repeatable. A fair coin gives about 500 heads in 1000 with a
    // standard deviation near 16, so the bounds of 400 and 600 lie some six deviations out.
    Random::InitState(3);
    int heads = 0;
    for (int i = 0; i < 1000; ++i) heads += Lib::RND::FlipCoin();
    EXPECT_GT(heads, 400);
    EXPECT_LT(heads, 600);
}

}  // namespace
}  // namespace vantrel
