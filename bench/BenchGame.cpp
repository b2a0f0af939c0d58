#include "bench/BenchGame.h"

#include <cstdlib>
#include <system_error>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/automation/RunnerControls.h"
#include "platform/prefs/PlayerPrefs.h"

namespace vantrel {

BenchGame::BenchGame(const std::string& content_root, uint32_t seed) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vantrel_bench_XXXXXX").string();
    if (error) pattern = "/tmp/vantrel_bench_XXXXXX";
    if (mkdtemp(pattern.data())) {
        folder_ = pattern;
        PlayerPrefs::Open((folder_ / "prefs.sqlite").string());
    } else {
        // The store then runs in memory, which changes no figure that matters here.
        Log::Warning("bench: cannot make a temporary folder; the saved game stays in memory");
    }
    // A returning player: the first-run tutorial would hold the session up, and it is not what is measured.
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    WorldOptions options;
    options.seed = seed;
    options.content_root = content_root;
    world_ = std::make_unique<World>(options);
    // The debug panel's refill keeps the vantrel alive for as long as a benchmark plays.
    RunnerControls::Configure(true);
    StaticData::MissionLevel = 0;
}

BenchGame::~BenchGame() {
    world_.reset();
    PlayerPrefs::Close();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool BenchGame::LoadScene(std::string_view name) { return world_->LoadScene(name); }

std::string BenchGame::DefaultContentRoot() { return VANTREL_SOURCE_DIR "/content"; }

}  // namespace vantrel
