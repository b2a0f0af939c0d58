/*
 * Checks the settings store, the application's quit flag and address gate, percent-encoding, and
 * the two openers that hand an address to another program. Settings, Application and Content are
 * used through static calls, so loaded text, an overridden flag or a changed root outlives the
 * call that made it; tests load the text they depend on first and undo their overrides.
 * Application::OpenURL is judged by what it adds to OpenedUrls, while the openers are driven
 * directly against a script that records its arguments. Log::Capture counts what refusals report.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/system/Application.h"
#include "platform/system/ProcessUrlOpener.h"
#include "platform/system/SdlUrlOpener.h"
#include "platform/system/Settings.h"
#include "platform/system/Uri.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const char* SettingsText = R"({
  "app_identifier": "com.example.game",
  "development_build": true,
  "ads": {"sdk_key": "abc", "interstitial_unit": "inter-1", "local": {"load_seconds": 2}},
  "links": {"store": "market://details?id={0}"},
  "count": 3
})";

TEST(Settings, ReadsDottedKeysAndFallsBackOnWrongTypes) {
    ASSERT_TRUE(Settings::LoadText(SettingsText));
    EXPECT_EQ(Settings::GetString(Settings::AdInterstitialUnit), "inter-1");
    EXPECT_EQ(Settings::GetNumber("ads.local.load_seconds", 0), 2);
    EXPECT_EQ(Settings::GetString("ads.missing", "dflt"), "dflt");
    EXPECT_EQ(Settings::GetString("app_identifier.deeper", "dflt"), "dflt");
    // Starts only now, so the two wrong-typed reads below are all it can count: 'count' holds 3,
    // and asking for a string or a bool gives the fallback plus one warning each.
    Log::Capture cap;
    EXPECT_EQ(Settings::GetString("count", "dflt"), "dflt");
    EXPECT_EQ(Settings::GetBool("count", true), true);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(cap.Contains("'count'"));
}

// The first text breaks the JSON syntax after a string; the second is valid JSON whose root is an
// array, not an object. Both are refused with one error each.
TEST(Settings, MalformedFileKeepsDefaultsAndNeverQuotesItsText) {
    Log::Capture cap;
    EXPECT_FALSE(Settings::LoadText(R"({"ads": {"sdk_key": "s3cr3t-k3y" oops}})"));
    EXPECT_FALSE(Settings::LoadText(R"(["s3cr3t-k3y"])"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    // The key sits right beside the syntax error, where a parser message that quotes its input
    // would repeat it in the log.
    for (auto& line : cap.lines()) EXPECT_EQ(line.text.find("s3cr3t"), std::string::npos) << line.text;
    EXPECT_EQ(Settings::GetString(Settings::AdSdkKey), "");
}

TEST(Settings, ShippedFileLoadsCleanly) {
    std::string saved_root = Content::Root();
    Content::SetRoot(VANTREL_SOURCE_DIR "/content");
    Log::Capture cap;
    // EXPECT rather than ASSERT, so a failed load still reaches the line that restores the content
    // root for later tests.
    EXPECT_TRUE(Settings::Load());
    Content::SetRoot(saved_root);
    EXPECT_EQ(cap.lines().size(), 0u);
    EXPECT_FALSE(Application::identifier().empty());
    // The fallback passed is an empty list, so these three schemes can only have come from the
    // file.
    EXPECT_EQ(Settings::GetStrings(Settings::UrlSchemes, {}),
              (std::vector<std::string>{"https", "http", "market"}));
}

TEST(Application, DevelopmentFlagComesFromSettingsUnlessOverridden) {
    ASSERT_TRUE(Settings::LoadText(SettingsText));
    EXPECT_EQ(Application::identifier(), "com.example.game");
    EXPECT_TRUE(Application::isDevelopmentBuild());
    Application::OverrideDevelopmentBuild(false);
    EXPECT_FALSE(Application::isDevelopmentBuild());
    // The new text has no development_build key. The override stays in force across the reload,
    // and once it is cleared the missing key reads as false.
    ASSERT_TRUE(Settings::LoadText(R"({"app_identifier": "x.y.z"})"));
    EXPECT_FALSE(Application::isDevelopmentBuild());
    Application::OverrideDevelopmentBuild(std::nullopt);
    EXPECT_FALSE(Application::isDevelopmentBuild());
    Application::OverrideDevelopmentBuild(true);
    EXPECT_TRUE(Application::isDevelopmentBuild());
    // The override is static, so leaving it set would decide the flag for later tests in the
    // process.
    Application::OverrideDevelopmentBuild(std::nullopt);
}

TEST(Application, QuitOnlyRaisesAFlagForTheHost) {
    Application::ClearQuit();
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::quitRequested());
    Application::ClearQuit();
}

TEST(Application, OpensOnlyAllowListedSchemes) {
    ASSERT_TRUE(Settings::LoadText(R"({"app_identifier": "x.y.z"})"));  // the default allow-list
    struct Case {
        const char* url;
        const char* opened;  // null: refused
    };
    // Accepted addresses come out normalised: the scheme is lowercased but the host keeps its
    // case, and characters not allowed in an address become the percent codes of their UTF-8
    // bytes, so М turns into %D0%9C and a space into %20. A line feed is refused rather than
    // encoded, as are a missing scheme, one starting with a digit or dash, and a scheme with
    // nothing after it.
    const Case cases[] = {
        {"https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
        {"http://example.org", "http://example.org"},
        {"market://details?id=com.x.y", "market://details?id=com.x.y"},
        {"HTTPS://Example.org/P", "https://Example.org/P"},
        {"https://vk.example/share.php?title=Мой вантрел",
         "https://vk.example/"
         "share.php?title=%D0%9C%D0%BE%D0%B9%20%D0%B2%D0%B0%D0%BD%D1%82%D1%80%D0%B5%D0%BB"},
        {"https://x/\"<>`{|}\\^", "https://x/%22%3C%3E%60%7B%7C%7D%5C%5E"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"intent://scan/#Intent;scheme=zxing;end", nullptr},
        {"", nullptr},
        {"example.org/page", nullptr},
        {"://example.org", nullptr},
        {"1http://example.org", nullptr},
        {"https:", nullptr},
        {"https://x\n--help", nullptr},
        {"-https://x", nullptr},
        {"market", nullptr},
    };
    for (const Case& c : cases) {
        // OpenedUrls accumulates, so it is emptied for each case to let the checks compare the
        // whole list.
        Application::ClearOpenedUrls();
        Log::Capture cap;
        bool opened = Application::OpenURL(c.url);
        EXPECT_EQ(opened, c.opened != nullptr) << c.url;
        if (c.opened) {
            EXPECT_EQ(Application::OpenedUrls(), std::vector<std::string>{c.opened}) << c.url;
            EXPECT_EQ(cap.lines().size(), 0u) << c.url;
        } else {
            EXPECT_TRUE(Application::OpenedUrls().empty()) << c.url;
            EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << c.url;
        }
    }
    Application::OpenURL(std::string(Application::MaxUrlLength + 1, 'h').replace(0, 8, "https://"));
    EXPECT_TRUE(Application::OpenedUrls().empty());
}

TEST(Application, AllowListComesFromSettings) {
    // A configured list replaces the default instead of adding to it: http and market are refused
    // below. "HTTPS" in the list matches a lowercase address.
    ASSERT_TRUE(Settings::LoadText(R"({"app_identifier": "x.y.z", "url_schemes": ["HTTPS", "mailto"]})"));
    Log::Capture cap;
    EXPECT_TRUE(Application::CheckUrl("mailto:someone@example.org"));
    EXPECT_TRUE(Application::CheckUrl("https://example.org"));
    EXPECT_FALSE(Application::CheckUrl("http://example.org"));
    EXPECT_FALSE(Application::CheckUrl("market://details?id=a"));
    // CheckUrl only answers; unlike OpenURL it logs nothing when it refuses.
    EXPECT_EQ(cap.lines().size(), 0u);
}

TEST(Uri, EscapeDataStringEncodesAllButTheUnreservedSet) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Works byte by byte: é is C3 A9 and gives two codes, and a lone FF, which is not UTF-8, still
    // gives %FF. The percent sign is encoded too, so escaping twice changes the text again.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b+c&d=e/f?g#h", "a%20b%2Bc%26d%3De%2Ff%3Fg%23h"},
        {"100%", "100%25"},
        {"market://details?id=com.x", "market%3A%2F%2Fdetails%3Fid%3Dcom.x"},
        {"é€", "%C3%A9%E2%82%AC"},
        {"\x01\x7F\xFF", "%01%7F%FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(Uri::EscapeDataString(c.in), c.out) << c.in;
}

// Runs a stand-in for xdg-open that writes its arguments to a file, to see exactly what it was given.
TEST(ProcessUrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    fs::path dir = fs::temp_directory_path() / ("vantrel_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "opener", out = dir / "args", canary = dir / "pwned";
    // Writes the argument count and then each argument, all ended by '|'. Writing to a .tmp name
    // and renaming it means the file waited for below is complete as soon as it exists.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \""
                          << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    // Command substitution, backticks and a semicolon would each create the canary file if a shell
    // interpreted the address.
    const std::string url = "https://example.org/?q=$(touch " + canary.string() + ")&r=`touch " +
                            canary.string() + "`;touch " + canary.string();
    {
        ProcessUrlOpener opener(script.string());
        EXPECT_TRUE(opener.Open(url));
        // The script runs in its own time, so wait up to 500 times 10 ms, five seconds. If it
        // never writes, the comparison below fails on empty text.
        for (int i = 0; i < 500 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::string got((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(got, "1|" + url + "|");
        EXPECT_FALSE(fs::exists(canary));
    }
    // Each fails on the spot with one warning, whether or not the C library reports a failed exec itself.
    std::ofstream(dir / "not-executable") << "#!/bin/sh\n";
    // Four ways a program cannot start: a missing path, a file without execute permission, a
    // directory, and a bare name not found on PATH.
    for (const std::string& program : {(dir / "no-such-program").string(), (dir / "not-executable").string(),
                                       dir.string(), std::string("vantrel-no-such-program-on-path")}) {
        Log::Capture cap;
        ProcessUrlOpener missing(program);
        EXPECT_FALSE(missing.Open("https://example.org")) << program;
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << program;
    }
    fs::remove_all(dir);
}

// Runs a stand-in for xdg-open (found on PATH, as SDL looks for it) that writes its arguments to a file, to see
// exactly what it was given.
TEST(SdlUrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    fs::path dir = fs::temp_directory_path() / ("vantrel_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "xdg-open", out = dir / "args", canary = dir / "pwned";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \""
                          << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string url = "https://example.org/?q=$(touch " + canary.string() + ")&r=`touch " +
                            canary.string() + "`;touch " + canary.string();
    const char* old_path = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved_path = old_path ? old_path : "";
    // The directory goes first, to win over an installed xdg-open, and the old PATH stays behind
    // it because the script needs mv.
    setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
    SdlUrlOpener opener;
    EXPECT_TRUE(opener.Open(url));
    setenv("PATH", saved_path.c_str(), 1);
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "1|" + url + "|");
    EXPECT_FALSE(fs::exists(canary));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vantrel
