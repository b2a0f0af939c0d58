#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

namespace vantrel {
namespace {

namespace fs = std::filesystem;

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
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        for (const fs::path& p : {dir, fs::path(path)}) ASSERT_EQ(chown(p.c_str(), nobody, nobody), 0) << p;
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0))
            _exit(10);
        if (chmod(path.c_str(), 0444) != 0 || chmod(dir.c_str(), 0555) != 0) _exit(11);
        if (!PlayerPrefs::Open(path) || !PlayerPrefs::CannotSave()) _exit(12);
        Log::Capture log(LogLevel::Warning);
        Load(NoticeScene);
        world->RunFrame();
        PopupInfo* line = MainConroller::Instance ? MainConroller::Instance->popup.get() : nullptr;
        if (!line || !line->gameObject().activeInHierarchy() || line->label->text != "Progress cannot be saved")
            _exit(13);
        if (StaticData::GoldCurrent != 55) _exit(14);
        // The next scene of the session stays quiet.
        world->engine().ResetActiveScene("next");
        Load(NoticeScene);
        world->RunFrame();
        if (MainConroller::Instance->popup->gameObject().activeInHierarchy()) _exit(15);
        if (log.Count(LogLevel::Warning) < 1) _exit(16);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 cannot drop root, 12 not opened read-only, 13 no notice on screen, "
                                         "14 progress not loaded, 15 shown twice";
}

}  // namespace
}  // namespace vantrel
