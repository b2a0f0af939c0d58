#pragma once
// The test campaign (tests/missions/campaign): a content folder that is the shipped one except for the game
// scene, which gets the campaign's points and mission objects and is then authored with vantrel-author in the
// usual order, as the real campaign is. Built once per test program; each test plays one mission of it.
#include <string>
#include <string_view>

#include "missions/TaskController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {

// Runs vantrel-author with the arguments after the program name; returns its exit status, output in `out`.
int RunAuthor(const std::string& args, std::string* out = nullptr);

// A folder whose entries link to the shipped content, except scenes/ (copies) and missions/ (empty).
std::string MakeContentCopy();
void RemoveContentCopy(const std::string& root);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view text);

class CampaignFixture : public ShellFixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Loads the game scene of the campaign with the given mission level and runs a few frames.
    void Play(int mission);
    TaskController& Missions();
    // Puts the player at the point and lets physics notice.
    void MovePlayer(const glm::vec3& at);

    static inline std::string root;
};

}  // namespace vantrel
