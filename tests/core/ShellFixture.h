#pragma once
// A fresh game shell for one test: its own device services (an empty in-memory save, no rate offers, the
// settings' build flag), the progress store back at its process-start values, the shipped content folder and a
// world to run frames in; the content folder is put back after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/World.h"
#include "platform/system/Services.h"

namespace vantrel {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the world (the old engine goes first); an empty content root keeps the current folder.
    void NewWorld(WorldOptions options = {});
    // Loads scene text into the world's active scene; fails the test on a load error.
    void Load(std::string_view scene_text);
    // Makes the save one of a player who has been through the tutorial, so the game scene starts in play.
    static void TutorialDone();
    // Clip names started since the previous call.
    static std::vector<std::string> Started();

    // Every world of the test shares them, as the engines of one app do.
    std::unique_ptr<Services> services;
    std::unique_ptr<World> world;

private:
    std::string old_root;
};

}  // namespace vantrel
