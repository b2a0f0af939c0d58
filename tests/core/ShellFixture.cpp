/*
 * Gives each test its own services and world, built in SetUp and dropped in TearDown around a
 * reset of the static progress store. The world borrows the services by raw pointer, so it is made
 * after them and destroyed before them.
 */
#include "tests/core/ShellFixture.h"

#include "core/StaticData.h"
#include "platform/audio/Audio.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/prefs/PlayerPrefs.h"

namespace vantrel {

namespace {
uint64_t sounds = 0;  // the fixture's place in the record of started clips

}  // namespace

void ShellFixture::SetUp() {
    old_root = Content::Root();
    StaticData::ResetForTests();
    services = std::make_unique<Services>();
    world = std::make_unique<World>(WorldOptions{.content_root = VANTREL_SOURCE_DIR "/content"}, services.get());
    sounds = Audio::StartedClipCount();
}

void ShellFixture::TearDown() {
    world.reset();
    services.reset();
    StaticData::ResetForTests();
    Content::SetRoot(old_root);
}

void ShellFixture::NewWorld(WorldOptions options) {
    world.reset();
    // The reset above matters: a plain assignment would build the new world while the old one
    // still lived.
    world = std::make_unique<World>(std::move(options), services.get());
}

void ShellFixture::Load(std::string_view scene_text) {
    ASSERT_TRUE(SceneBuilder::LoadSceneText(world->engine().activeScene(), scene_text, "shell test"));
    world->engine().FlushDestroyed();
}

void ShellFixture::TutorialDone() {
    // A first start's saved game, but for the tutorial's flag.
    if (!PlayerPrefs::HasKey("GoldCurrent")) {
        // GoldCurrent stands for the whole save: if it exists, the other values are left alone and
        // just the tutorial flag is written.
        for (const char* key : {"GoldCurrent", "GoldTotal", "ChildCount", "AllyCount"}) PlayerPrefs::SetInt(key, 0);
        for (const char* key : {"PlayerLevel", "HigestLevel", "HealthLevel", "EnergyLevel", "HungerLevel",
                                "WaterLevel"})
            PlayerPrefs::SetInt(key, 1);
    }
    PlayerPrefs::SetInt("TutorialCompleted", 1);
}

std::vector<std::string> ShellFixture::Started() {
    return Audio::StartedClipsSince(sounds);
}

}  // namespace vantrel
