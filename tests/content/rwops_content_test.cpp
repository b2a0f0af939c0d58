// The shipped game read through SDL's file streams, as a phone reads it from inside its package: the whole game
// scene, its templates, models, height fields, controllers, pictures, sounds and settings load as they do from
// the folder, and the first frames run the same.
#include <gtest/gtest.h>

#include "app/GameAutomation.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Json.h"
#include "platform/system/Settings.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

class RWopsContent : public ShellFixture {
protected:
    void TearDown() override {
        Content::SetBackend(previous);
        Settings::Load();
        ShellFixture::TearDown();
    }

    // The game scene's dump after a few frames, and every line logged meanwhile above information.
    Json RunGame(Content::Backend backend, std::vector<std::string>& complaints) {
        Content::SetBackend(backend);
        // A fresh device each time: nothing the first run saved or played leaks into the second.
        world.reset();
        services = std::make_unique<Services>();
        NewWorld({.seed = 5, .content_root = VANTREL_SOURCE_DIR "/content"});
        StaticData::ResetForTests();
        Log::Capture cap(LogLevel::Warning);
        EXPECT_TRUE(Settings::Load());
        StaticData::Init();
        EXPECT_TRUE(world->LoadScene("game"));
        world->RunFrames(30);
        for (const LogLine& line : cap.lines()) complaints.push_back(line.text);
        Json dump;
        GameAutomation().dumps.WriteAll(dump);
        return dump;
    }

    Content::Backend previous = Content::CurrentBackend();
};

TEST_F(RWopsContent, TheGameLoadsAndRunsAsItDoesFromTheFolder) {
    // Streams first: the content caches live as long as the process, so the first run reads every file.
    std::vector<std::string> folder_complaints, rwops_complaints;
    const Json from_rwops = RunGame(Content::Backend::RWops, rwops_complaints);
    const size_t clips = StaticData::Audio.size();
    const Json from_folder = RunGame(Content::Backend::Folder, folder_complaints);
    EXPECT_EQ(rwops_complaints, folder_complaints);
    // Every clip of the sound folder's index, none missed for want of a folder listing.
    EXPECT_GT(clips, 40u);
    EXPECT_EQ(StaticData::Audio.size(), clips);
    EXPECT_FALSE(from_rwops.is_null());
    EXPECT_EQ(from_rwops, from_folder);
}

}  // namespace
}  // namespace vantrel
