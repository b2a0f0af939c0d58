#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"
#include "platform/system/Application.h"
#include "platform/system/Services.h"
#include "platform/system/Settings.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A dialog that keeps its question open until the test answers.
class HeldDialog : public RateDialog {
public:
    void Present(std::function<void(RateChoice)> answer) override { pending = std::move(answer); }
    std::function<void(RateChoice)> pending;
};

// The prompt's record lives in a real store file, reopened as a new run of the game would.
class RatePromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        path =
            (fs::temp_directory_path() / ("vantrel_rate_" + std::to_string(::getpid()) + ".sqlite")).string();
        fs::remove(path);
        services = std::make_unique<Services>();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        ASSERT_TRUE(Settings::LoadText(R"({"app_identifier": "com.example.game",
            "links": {"store": "market://details?id={0}"}, "rate": {"later_interval_hours": 24}})"));
        RatePrompt::SetClock([this] { return now; });
    }
    void TearDown() override {
        PlayerPrefs::Close();
        services.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    }
    // A new run of the game: fresh services on the same store file.
    void Reopen() {
        PlayerPrefs::Close();
        services = std::make_unique<Services>();
        ASSERT_TRUE(PlayerPrefs::Open(path));
        RatePrompt::SetClock([this] { return now; });
    }
    bool ShowAnswering(RateChoice choice) {
        RatePrompt::SetDialog(std::make_unique<HeadlessRateDialog>(choice));
        return RatePrompt::Show();
    }
    std::unique_ptr<Services> services;
    std::string path;
    int64_t now = 1'900'000'000;  // past 2038, so the stored time must not be a 32-bit int
};

TEST_F(RatePromptTest, DeclinesByItsRecordAcrossRunsOfTheGame) {
    const int64_t hour = 3600;
    struct Step {
        int64_t advance;
        bool reopen;
        RateChoice answer;
        bool shown;
    };
    const Step steps[] = {
        {0, false, RateChoice::Later, true},      // first offer
        {hour, false, RateChoice::Later, false},  // too soon after "later"
        {22 * hour, true, RateChoice::Later, false},
        {2 * hour, true, RateChoice::Never, true},  // 25 h after "later"
        {1000 * hour, true, RateChoice::Rate, false},
    };
    int offers = 0;
    for (const Step& s : steps) {
        now += s.advance;
        if (s.reopen) {
            Reopen();
            offers = 0;
        }
        EXPECT_EQ(ShowAnswering(s.answer), s.shown) << s.advance;
        offers += s.shown;
        EXPECT_EQ(RatePrompt::Offers(), offers);
    }
    EXPECT_EQ(PlayerPrefs::GetString(RatePrompt::PrefsKey), "never");
    // Clearing the saved game forgets the answer too.
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(ShowAnswering(RateChoice::Later));
}

TEST_F(RatePromptTest, RatingOpensTheStorePageAndEndsTheQuestion) {
    EXPECT_TRUE(ShowAnswering(RateChoice::Rate));
    EXPECT_EQ(Application::OpenedUrls(), std::vector<std::string>{"market://details?id=com.example.game"});
    Reopen();
    now += 10'000 * 3600;
    EXPECT_FALSE(ShowAnswering(RateChoice::Rate));
    EXPECT_TRUE(Application::OpenedUrls().empty()) << "the new run opened nothing";
}

// The prompt's own settings record names the package it rates and the address the dialog shows; a package that
// is not a package name never reaches the store address.
TEST_F(RatePromptTest, ItsSettingsRecordNamesThePackageRatedAndTheContactShown) {
    struct Case {
        const char* package;
        const char* opened;
        int warnings;
    } cases[] = {
        {"com.example.other", "market://details?id=com.example.other", 0},
        {"", "market://details?id=com.example.game", 0},
        {"com.example.game&evil=1", "market://details?id=com.example.game", 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Settings::LoadText(Str(R"({"app_identifier": "com.example.game",
            "links": {"store": "market://details?id={0}"},
            "rate": {"android_package": ")", c.package, R"(", "contact_email": "help@example.org"}})")));
        PlayerPrefs::DeleteAll();
        Application::ClearOpenedUrls();
        auto held = std::make_unique<HeldDialog>();
        HeldDialog& dialog = *held;
        RatePrompt::SetDialog(std::move(held));
        Log::Capture log(LogLevel::Warning);
        ASSERT_TRUE(RatePrompt::Show()) << c.package;
        EXPECT_EQ(dialog.contact_email, "help@example.org");
        ASSERT_TRUE(dialog.pending);
        dialog.pending(RateChoice::Rate);
        EXPECT_EQ(Application::OpenedUrls(), std::vector<std::string>{c.opened}) << c.package;
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.package;
    }
}

TEST_F(RatePromptTest, OneQuestionAtATimeAndOneAnswerPerQuestion) {
    auto dialog = std::make_unique<HeldDialog>();
    HeldDialog& held = *dialog;
    RatePrompt::SetDialog(std::move(dialog));
    EXPECT_TRUE(RatePrompt::Show());
    EXPECT_FALSE(RatePrompt::Show());
    auto answer = held.pending;
    answer(RateChoice::Later);
    answer(RateChoice::Never);  // a second answer to the same question is ignored
    EXPECT_TRUE(PlayerPrefs::GetString(RatePrompt::PrefsKey).starts_with("later:"));
    EXPECT_EQ(RatePrompt::Offers(), 1);
}

TEST_F(RatePromptTest, UnreadableRecordOrABackwardClockOffersAgain) {
    for (const char* record : {"later:", "later:12x", "maybe", "later:-9223372036854775808", "later:-1",
                               "later:99999999999999999999"}) {
        PlayerPrefs::SetString(RatePrompt::PrefsKey, record);
        Log::Capture cap;
        EXPECT_TRUE(ShowAnswering(RateChoice::Later)) << record;
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << record;
    }
    now -= 3600;  // the clock was set back after "later"
    EXPECT_TRUE(ShowAnswering(RateChoice::Later));
}

}  // namespace
}  // namespace vantrel
