// Any bytes as the saved-game file at start: opening never crashes, whatever it holds is read through the
// game's readers of stored values, and a save made after it can be read back (nothing earned is lost).
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "allies/AllyController.h"
#include "fuzz/FuzzSupport.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {
// In memory where the machine has it: every save waits for the disk.
const fs::path& Folder() {
    static const fs::path folder =
        (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
        ("vantrel-prefs-fuzz-" + std::to_string(getpid()));
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    RatePrompt::SetClock([] { return int64_t(1'800'000'000); });
    std::atexit([] { fs::remove_all(Folder()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const std::string path = (Folder() / "prefs.sqlite").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const bool backed = PlayerPrefs::Open(path);
    RatePrompt::Reset();
    (void)RatePrompt::Show();
    (void)AllyController::Parse(PlayerPrefs::GetString(AllyController::TamedAlliesKey), 12);
    for (const char* key : {"GoldCurrent", "GoldTotal", "HigestLevel", "PlayerLevel", "AllyCount", "ChildCount"})
        (void)PlayerPrefs::GetInt(key);

    PlayerPrefs::SetInt("FuzzEarned", 1234);
    PlayerPrefs::SetString("FuzzNote", "kept");
    const bool saved = PlayerPrefs::Save();
    PlayerPrefs::Close();
    if (backed && saved) {
        fuzz::Require(PlayerPrefs::Open(path));
        fuzz::Require(PlayerPrefs::GetInt("FuzzEarned") == 1234);
        fuzz::Require(PlayerPrefs::GetString("FuzzNote") == "kept");
        PlayerPrefs::Close();
    }
    return 0;
}
