#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/base/Log.h"
#include "platform/headless/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/system/AppLifecycle.h"
#include "platform/system/Services.h"
#include "platform/time/FrameClock.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// What the store file holds for a key, read through a connection of its own: what really reached the disk.
std::string OnDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = ?", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return value;
}

class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / Str("vantrel-lifecycle-", getpid(), "-",
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.sqlite").string();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        AudioListener::SetPause(false);
    }
    void TearDown() override {
        PlayerPrefs::Close();
        AudioListener::SetPause(false);
        fs::remove_all(dir);
    }
    HeadlessAudioBackend& device() { return dynamic_cast<HeadlessAudioBackend&>(Audio::Backend()); }

    fs::path dir;
    std::string path;
    Services services;
    World world{{}, &services};
};

TEST_F(AppLifecycleTest, BackgroundSavesProgressAndHoldsTimeAndSoundUntilTheAppIsBack) {
    AppLifecycle app;
    Time::SetTimeScale(0.5f);
    PlayerPrefs::SetInt("GoldCurrent", 40);
    ASSERT_EQ(OnDisk(path, "GoldCurrent"), "<none>");

    app.EnterBackground();
    EXPECT_EQ(OnDisk(path, "GoldCurrent"), "40");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(device().device_paused());
    // The system may say it twice (will / did enter the background): one save, and the scale kept is the
    // game's, not the pause's.
    app.EnterBackground();
    EXPECT_EQ(app.saves(), 1);

    app.EnterForeground();
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(device().device_paused());

    // What the game set while in the background stands (a pause screen opened by the back key).
    AudioListener::SetPause(true);
    app.EnterBackground();
    Time::SetTimeScale(1.0f);
    app.EnterForeground();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(AudioListener::pause());
}

TEST_F(AppLifecycleTest, TerminatingSavesAndLowMemoryDropsTheHostsCaches) {
    AppLifecycle app;
    PlayerPrefs::SetInt("HigestLevel", 7);
    app.Terminating();
    EXPECT_EQ(OnDisk(path, "HigestLevel"), "7");

    int dropped = 0;
    Log::Capture capture;
    app.LowMemory([&] { ++dropped; });
    EXPECT_EQ(dropped, 1);
    EXPECT_TRUE(capture.Contains("Memory is short"));
}

TEST(FrameClock, StepsOnRealTimeWithoutTheTimeAwayAndCapsTheRateAtSixty) {
    struct Case {
        float refresh;
        float period;
    } cases[] = {{60, 1 / 60.0f}, {120, 1 / 60.0f}, {144, 1 / 60.0f}, {30, 1 / 30.0f}, {0, 1 / 60.0f}, {-5, 1 / 60.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FrameClock::Period(c.refresh), c.period) << c.refresh;

    using namespace std::chrono_literals;
    FrameClock clock(1 / 60.0f);
    auto t = FrameClock::Clock::time_point{} + 100s;
    clock.Start(t);
    EXPECT_NEAR(clock.Tick(t += 20ms), 0.020f, 1e-5f);
    // A stall counts one second at most.
    EXPECT_FLOAT_EQ(clock.Tick(t += 5s), 1.0f);
    // Half a minute in the background is not a step at all: the first frame back is one period.
    clock.Resume();
    EXPECT_FLOAT_EQ(clock.Tick(t += 30s), 1 / 60.0f);
    EXPECT_NEAR(clock.Tick(t += 17ms), 0.017f, 1e-5f);
}

}  // namespace
}  // namespace vantrel
