/*
 * Writes a small save, takes write permission from its file and directory, and reopens it in a
 * child process that has given up root. The child plays two scenes of one session in a row and
 * reports through its exit code: 0 when all holds, a different number for each check that fails.
 * The parent then restores the permissions, deletes the directory and turns the code into a
 * readable failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/MainConroller.h"
#include "core/PopupInfo.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/AsNobody.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Line starts inactive, so finding it active later shows that the notice switched it on.
constexpr const char* NoticeScene = R"({"objects": [
  {"name": "Controller", "components": [{"type": "MainConroller", "popup": "line"}]},
  {"id": "line", "name": "Line", "active": false, "components": [{"type": "Text"},
    {"type": "PopupInfo", "label": "line"}]},
  {"name": "Player", "tag": "Player"}
]})";

class UnsavedNoticeTest : public ShellFixture {};

// A saved game that can be read but not written: the player is told once on screen, and the progress loaded
// stays. Run in a child without root, for whom permissions do not count.
TEST_F(UnsavedNoticeTest, ReadOnlySaveShowsTheNoticeOncePerSession) {
    const fs::path dir = fs::temp_directory_path() / ("vantrel-notice-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "prefs.sqlite").string();
    ASSERT_TRUE(PlayerPrefs::Open(path));
    PlayerPrefs::SetInt("GoldCurrent", 55);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    // The lambda returns codes instead of using gtest assertions, because a failure recorded
    // inside the child process would not reach the parent's results.
    const int code = RunAsNobody({dir, path}, [&] {
        // Mode 0555 still lets the save be reached by its path, but no new file, such as a SQLite
        // journal, can be created beside it.
        if (chmod(path.c_str(), 0444) != 0 || chmod(dir.c_str(), 0555) != 0) return 11;
        if (!PlayerPrefs::Open(path) || !PlayerPrefs::CannotSave()) return 12;
        // The capture begins after the store is open, so the warning counted at the end has to
        // come from the scenes.
        Log::Capture log(LogLevel::Warning);
        Load(NoticeScene);
        world->RunFrame();
        PopupInfo* line = MainConroller::Instance ? MainConroller::Instance->popup.get() : nullptr;
        if (!line || !line->gameObject().activeInHierarchy() || line->label->text != "Progress cannot be saved")
            return 13;
        if (StaticData::GoldCurrent != 55) return 14;
        // The next scene of the session stays quiet.
        world->engine().ResetActiveScene("next");
        Load(NoticeScene);
        world->RunFrame();
        if (MainConroller::Instance->popup->gameObject().activeInHierarchy()) return 15;
        if (log.Count(LogLevel::Warning) < 1) return 16;
        return 0;
    });
    // Entries can be removed from a directory only while it is writable, so this has to come
    // before the removal.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
    EXPECT_EQ(code, 0) << "10 cannot drop root, 12 not opened read-only, 13 no notice on screen, "
                          "14 progress not loaded, 15 shown twice";
}

}  // namespace
}  // namespace vantrel
