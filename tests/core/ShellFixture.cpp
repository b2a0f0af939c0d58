#include "tests/core/ShellFixture.h"

#include "core/StaticData.h"
#include "platform/audio/Audio.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"
#include "platform/system/Application.h"

namespace vantrel {

namespace {
void Fresh() {
    PlayerPrefs::Close();
    StaticData::ResetForTests();
    RatePrompt::Reset();
    Application::OverrideDevelopmentBuild(std::nullopt);
}
}  // namespace

void ShellFixture::SetUp() {
    old_root = Content::Root();
    Fresh();
    world = std::make_unique<World>(WorldOptions{.content_root = VANTREL_SOURCE_DIR "/content"});
    Audio::TakeStartedClips();
}

void ShellFixture::TearDown() {
    world.reset();
    Fresh();
    Content::SetRoot(old_root);
}

void ShellFixture::NewWorld(WorldOptions options) {
    world.reset();
    world = std::make_unique<World>(std::move(options));
}

void ShellFixture::Load(std::string_view scene_text) {
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world->engine().activeScene(), scene_text, "shell test"));
    world->engine().FlushDestroyed();
}

void ShellFixture::TutorialDone() {
    // A first start's saved game, but for the tutorial's flag.
    if (!PlayerPrefs::HasKey("GoldCurrent")) {
        for (const char* key : {"GoldCurrent", "GoldTotal", "ChildCount", "AllyCount"}) PlayerPrefs::SetInt(key, 0);
        for (const char* key : {"PlayerLevel", "HigestLevel", "HealthLevel", "EnergyLevel", "HungerLevel",
                                "WaterLevel"})
            PlayerPrefs::SetInt(key, 1);
    }
    PlayerPrefs::SetInt("TutorialCompleted", 1);
}

std::vector<std::string> ShellFixture::Started() {
    return Audio::TakeStartedClips();
}

}  // namespace vantrel
