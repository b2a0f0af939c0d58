#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/Programs.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct DesktopRun {
    int status = 0;
    std::string output;
};

// The real desktop executable, without any screen: SDL's offscreen driver with Mesa's EGL, no sound card.
// Leaks checked as in ./test: what the GL and image libraries keep at exit is suppressed by tools/lsan.supp.
DesktopRun RunDesktop(const fs::path& dir, const std::string& arguments, const std::string& environment = "") {
#ifdef VANTREL_DESKTOP_BIN
    fs::path log = dir / "log.txt";
    std::string command =
        environment + " SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " +
        vantrel::test::ProgramCommand(VANTREL_DESKTOP_BIN) + " --content '" + VANTREL_SOURCE_DIR +
        "/content' --prefs '" + (dir / "prefs.sqlite").string() + "' " + arguments + " > '" + log.string() + "' 2>&1";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(log)};
#else
    (void)dir;
    (void)arguments;
    (void)environment;
    return {-1, "the desktop game is not built"};
#endif
}

bool NoGlesContext(const DesktopRun& run) {
    return run.status != 0 && (run.output.find("no OpenGL ES 3.0 context") != std::string::npos ||
                               run.output.find("Window: no video") != std::string::npos ||
                               run.output.find("not OpenGL ES 3.0 or later") != std::string::npos);
}

// A fresh folder per test, removed afterwards.
class DesktopGame : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef VANTREL_DESKTOP_BIN
        GTEST_SKIP() << "the desktop game is not built in this configuration";
#endif
        dir = fs::temp_directory_path() / ("vantrel-desktop-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

// Colours sampled on a grid: a real picture has sky, ground, objects and UI in many shades.
size_t CheckPicture(const fs::path& shot, int width, int height) {
    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    if (!loaded) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_NE(rgba, nullptr);
    if (!rgba) return 0;
    EXPECT_EQ(rgba->w, width);
    EXPECT_EQ(rgba->h, height);
    std::set<uint32_t> colours;
    for (int y = 0; y < rgba->h; y += 3)
        for (int x = 0; x < rgba->w; x += 3) {
            uint32_t p;
            std::memcpy(&p, static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
            colours.insert(p);
        }
    SDL_FreeSurface(rgba);
    return colours.size();
}

TEST_F(DesktopGame, DrawsTheDemoSceneIntoAScreenshotWithoutAScreen) {
    fs::path shot = dir / "shot.png";
    DesktopRun run = RunDesktop(
        dir, "--scene demo --width 320 --height 180 --frames 20 --screenshot '" + shot.string() + "'");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::exists(shot)) << run.output;
    EXPECT_GT(CheckPicture(shot, 320, 180), 20u);
}

// At a render scale the world is drawn smaller and scaled up: the screenshot is still the screen's size and a
// whole picture.
TEST_F(DesktopGame, ARenderScaleStillFillsTheScreen) {
    fs::path shot = dir / "scaled.png";
    DesktopRun run = RunDesktop(dir, "--scene demo --width 320 --height 180 --frames 20 --render-scale 0.5 "
                                     "--screenshot '" + shot.string() + "'");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    ASSERT_TRUE(fs::exists(shot)) << run.output;
    EXPECT_GT(CheckPicture(shot, 320, 180), 20u);
}

// Pictures, fonts, models and sounds read through SDL's file streams, as a phone reads its package, give the
// very frame the folder gives.
TEST_F(DesktopGame, TheGameDrawsTheSameFrameFromSdlStreamsAsFromTheFolder) {
    std::string shots[2];
    const char* backends[2] = {"folder", "rwops"};
    for (int i = 0; i < 2; ++i) {
        fs::path shot = dir / (std::string(backends[i]) + ".png");
        fs::remove(dir / "prefs.sqlite");
        DesktopRun run = RunDesktop(dir,
                                    "--scene game --seed 3 --width 320 --height 180 --frames 15 --screenshot '" +
                                        shot.string() + "'",
                                    std::string("VANTREL_CONTENT_BACKEND=") + backends[i]);
        if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        ASSERT_TRUE(fs::exists(shot)) << run.output;
        shots[i] = ReadAll(shot);
    }
    EXPECT_GT(CheckPicture(dir / "rwops.png", 320, 180), 20u);
    EXPECT_TRUE(shots[0] == shots[1]) << "the two backends drew different frames";
}

// Half a minute of survival in the window from a fresh save, on the fixed clock, driven as the headless
// runner is: walking and turning, biting, flying up with a fireball and gliding down.
TEST_F(DesktopGame, ThirtySecondsOfSurvivalPlayEndCleanlyWithAScreenshot) {
    std::ostringstream script;
    script << "press TutorialSkip\naxis Horizontal 1\nwait 0.4\naxis Horizontal 0\naxis Vertical 1\nwait 4\n";
    for (int leg = 0; leg < 3; ++leg) {
        for (int k = 0; k < 3; ++k) script << "press Attack\nwait 1\n";
        script << "slider HeightSlider 0.95\nwait 2\npress Fireball\nslider HeightSlider 0.5\nwait 2\n"
                  "axis Horizontal 0.7\nwait 1\naxis Horizontal 0\n";
    }
    script << "dump\n";
    std::ofstream(dir / "autopilot.txt") << script.str();
    fs::path shot = dir / "survival.png";
    DesktopRun run =
        RunDesktop(dir, "--scene game --seed 7 --width 320 --height 180 --seconds 30 --script '" +
                            (dir / "autopilot.txt").string() + "' --dump '" + (dir / "dump.jsonl").string() +
                            "' --screenshot '" + shot.string() + "' --screenshot-at 12,30 --draw-every 6");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    for (const char* name : {"survival-12s.png", "survival-30s.png"}) {
        ASSERT_TRUE(fs::exists(dir / name)) << name << "\n" << run.output;
        EXPECT_GT(CheckPicture(dir / name, 320, 180), 20u) << name;
    }
    // The script's dump and the one at the end, on the game's clock.
    std::istringstream dumps(ReadAll(dir / "dump.jsonl"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dumps, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << run.output;
    EXPECT_NE(lines[0].find("\"scene\":\"game\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"player\""), std::string::npos);
}

// Command lines the game refuses before it opens a window.
TEST_F(DesktopGame, BadTimedAndScriptedRunsAreRefused) {
    std::ofstream(dir / "bad.txt") << "wait 1\njump 3\n";
    struct Case {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"--screenshot-at 5", "--screenshot-at needs --screenshot FILE"},
        {"--screenshot s.png --screenshot-at 1,soon", "--screenshot-at takes seconds"},
        {"--screenshot s.png --screenshot-at 1,,2", "--screenshot-at takes seconds"},
        {"--screenshot s.png --screenshot-at 5 --frames 10", "give one of them"},
        {"--screenshot s.png --screenshot-at 5,20 --seconds 10", "before the screenshot at 20 s"},
        {"--seconds 0", "--seconds takes a number of seconds above 0"},
        {"--seconds nan", "--seconds takes a number"},
        {"--draw-every 4", "--draw-every needs a run with its own clock"},
        {"--seconds 5 --draw-every 0", "--draw-every takes a count"},
        {"--script '" + (dir / "missing.txt").string() + "'", "cannot read script"},
        {"--script '" + (dir / "bad.txt").string() + "'", "script line 2: unknown command 'jump'"},
        {"--script '" + dir.string() + "'", "is a folder"},
        {"--seconds inf", "--seconds takes a number"},
        {"--seed 4294967296", "--seed takes a whole number from 0 to 4294967295"},
        {"--seed -1", "--seed takes a whole number"},
        {"--render-scale 0.1", "--render-scale takes a fraction of the screen from 0.25 to 1"},
        {"--render-scale half", "--render-scale takes a fraction"},
        {"--simulate 1:nap", "--simulate takes SECONDS:EVENT"},
        {"--simulate soon:back", "--simulate takes SECONDS:EVENT"},
        {"--simulate 1:back,", "--simulate takes SECONDS:EVENT"},
    };
    for (const Case& c : cases) {
        DesktopRun run = RunDesktop(dir, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << " -> " << run.output;
    }
}

// A script that names a widget the scene does not have stops the run with the line.
TEST_F(DesktopGame, AScriptCommandThatCannotRunStopsTheGame) {
    std::ofstream(dir / "script.txt") << "wait 0.1\npress Nowhere\nwait 5\n";
    DesktopRun run = RunDesktop(
        dir, "--scene demo --width 160 --height 90 --script '" + (dir / "script.txt").string() + "'");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("line 2: unknown widget 'Nowhere'"), std::string::npos) << run.output;
}

// The game's clock in a dump line; -1 without one.
double DumpTime(const std::string& line) {
    size_t at = line.find("\"t\":");
    return at == std::string::npos ? -1 : std::strtod(line.c_str() + at + 4, nullptr);
}

// Every pixel of two screenshots of the same size, compared.
struct PictureDifference {
    bool same_size = false;
    size_t differing = 0;
};
PictureDifference ComparePictures(const fs::path& a, const fs::path& b) {
    PictureDifference d;
    SDL_Surface* x = IMG_Load(a.string().c_str());
    SDL_Surface* y = IMG_Load(b.string().c_str());
    SDL_Surface* xr = x ? SDL_ConvertSurfaceFormat(x, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_Surface* yr = y ? SDL_ConvertSurfaceFormat(y, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (xr && yr && xr->w == yr->w && xr->h == yr->h) {
        d.same_size = true;
        for (int row = 0; row < xr->h; ++row)
            for (int col = 0; col < xr->w; ++col)
                d.differing += std::memcmp(static_cast<const unsigned char*>(xr->pixels) + row * xr->pitch + col * 4,
                                           static_cast<const unsigned char*>(yr->pixels) + row * yr->pitch + col * 4,
                                           4) != 0;
    }
    for (SDL_Surface* s : {x, y, xr, yr})
        if (s) SDL_FreeSurface(s);
    return d;
}

// A phone takes the GL context away from an app in the background. Forced here twice: the frame drawn after
// it in a fresh context must be the very picture a run without the loss draws, with its meshes, terrain, sky,
// pictures and text, every one of them made again.
TEST_F(DesktopGame, ALostGlContextIsRebuiltToTheSamePicture) {
    std::ofstream(dir / "skip.txt") << "press TutorialSkip\nwait 1.5\n";
    const std::string common = "--scene game --seed 7 --width 320 --height 180 --script '" +
                               (dir / "skip.txt").string() + "' --screenshot-at 1.5 --screenshot '";
    DesktopRun kept = RunDesktop(dir, common + (dir / "kept.png").string() + "'");
    if (NoGlesContext(kept)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << kept.output;
    ASSERT_EQ(kept.status, 0) << kept.output;
    // Memory running short drops glyph pages and unused copies, which come back the same way.
    DesktopRun lost =
        RunDesktop(dir, common + (dir / "lost.png").string() + "' --simulate 0.5:glreset,1:glreset,1.2:lowmemory");
    ASSERT_EQ(lost.status, 0) << lost.output;
    EXPECT_EQ(lost.output.find("[error]"), std::string::npos) << lost.output;
    size_t resets = 0;
    for (size_t at = 0; (at = lost.output.find("GL context lost", at)) != std::string::npos; ++at) ++resets;
    EXPECT_EQ(resets, 2u) << lost.output;

    ASSERT_GT(CheckPicture(dir / "kept-1.5s.png", 320, 180), 20u);
    PictureDifference d = ComparePictures(dir / "kept-1.5s.png", dir / "lost-1.5s.png");
    ASSERT_TRUE(d.same_size);
    EXPECT_EQ(d.differing, 0u);
}

// The menu's buttons, icons and labels come from shared picture and glyph pages, so the whole screen takes a
// call or two where it took one for every change of picture or font, and looks exactly as the README shows it
// (a picture bleeding into its neighbour on a page, or a glyph in the wrong place, would show there). Lost with
// the GL context and dropped for short memory, the pages are made again to the very same picture.
TEST_F(DesktopGame, TheMenuDrawsFromSharedPagesInAFewCallsAndMakesThemAgainToTheSamePicture) {
    auto run = [&](const std::string& name, const std::string& extra) {
        return RunDesktop(dir, "--width 1280 --height 720 --screenshot-at 1 --screenshot '" +
                                   (dir / (name + ".png")).string() + "' --dump '" +
                                   (dir / (name + ".jsonl")).string() + "' " + extra);
    };
    DesktopRun kept = run("kept", "");
    if (NoGlesContext(kept)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << kept.output;
    ASSERT_EQ(kept.status, 0) << kept.output;
    DesktopRun lost = run("lost", "--simulate 0.4:glreset,0.7:lowmemory");
    ASSERT_EQ(lost.status, 0) << lost.output;
    EXPECT_EQ(lost.output.find("[error]"), std::string::npos) << lost.output;
    EXPECT_NE(lost.output.find("GL context lost"), std::string::npos) << lost.output;

    for (const char* name : {"kept", "lost"}) {
        std::string dump = ReadAll(dir / (std::string(name) + ".jsonl"));
        size_t at = dump.rfind("\"render\":{");
        ASSERT_NE(at, std::string::npos) << dump;
        at = dump.find("\"draws\":", at);
        ASSERT_NE(at, std::string::npos) << dump;
        // A page of level buttons, the arrows, the service buttons and their labels, with no world behind.
        EXPECT_LE(std::atoi(dump.c_str() + at + 8), 2) << name << ": " << dump.substr(at, 80);
    }
    PictureDifference readme =
        ComparePictures(fs::path(VANTREL_SOURCE_DIR) / "docs" / "screenshots" / "menu.png", dir / "kept-1s.png");
    ASSERT_TRUE(readme.same_size);
    EXPECT_EQ(readme.differing, 0u);
    PictureDifference d = ComparePictures(dir / "kept-1s.png", dir / "lost-1s.png");
    ASSERT_TRUE(d.same_size);
    EXPECT_EQ(d.differing, 0u);
}

// A picture turned on its object turns on screen: the tutorial's joystick step turns its right-pointing arrow
// round to point left at the joystick, so its wide head is on the left.
TEST_F(DesktopGame, ATurnedPictureIsDrawnTurned) {
    const fs::path shot = dir / "arrow.png";
    DesktopRun r = RunDesktop(dir, "--mission 0 --seed 5 --width 1280 --height 720 --script '" +
                                       std::string(VANTREL_SOURCE_DIR) + "/tools/tutorial_tour.txt' --screenshot '" +
                                       shot.string() + "' --screenshot-at 1.5");
    if (NoGlesContext(r)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_NE(r.output.find("Tutorial step 1: arrow (-450, -290, 180)"), std::string::npos) << r.output;
    SDL_Surface* loaded = IMG_Load((dir / "arrow-1.5s.png").string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    // The arrow: 160x96 canvas units at (-450, -290) from the centre of a 1080-unit-high canvas.
    const float unit = 720.0f / 1080.0f;
    const int cx = int(640 - 450 * unit), cy = int(360 + 290 * unit), hw = int(80 * unit), hh = int(48 * unit);
    auto yellow = [&](int x0, int x1) {
        int n = 0;
        for (int y = cy - hh; y < cy + hh; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto* p = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
                n += p[0] > 200 && p[1] > 160 && p[2] < 110;
            }
        return n;
    };
    // Columns a third of the way in from each end: through the head (two thirds of the arrow's height) on one
    // side, through the shaft (under a third) on the other.
    const int at_left = cx - hw + 2 * hw / 3, at_right = cx + hw - 2 * hw / 3;
    const int left = yellow(at_left - 2, at_left + 2), right = yellow(at_right - 2, at_right + 2);
    SDL_FreeSurface(rgba);
    EXPECT_GT(left, 0);
    EXPECT_GT(left, 2 * right) << "the head points left: " << left << " yellow pixels left, " << right << " right";
}

// The system sends the app to the background for a second and brings it back, warns of low memory and
// says it is about to end it: game time stops while away and goes on after, progress is saved each time.
TEST_F(DesktopGame, TheBackgroundPausesTheGameAndTheSystemsWarningsAreHandled) {
    std::ofstream(dir / "script.txt") << "press TutorialSkip\nwait 3\ndump\n";
    DesktopRun run = RunDesktop(dir, "--scene game --seed 7 --width 160 --height 90 --seconds 3 --draw-every 10 --script '" +
                                         (dir / "script.txt").string() + "' --dump '" +
                                         (dir / "dump.jsonl").string() +
                                         "' --simulate 1:background,2:foreground,2.5:lowmemory,2.75:terminating");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"App in the background: progress saved, game and sound paused",
                             "App back in front: game resumed", "Memory is short", "App ending: progress saved"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    // The sound device itself stops where OpenAL has a device to stop.
    if (run.output.find("Audio: OpenAL on") != std::string::npos) {
        EXPECT_NE(run.output.find("Audio: sound device paused"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Audio: sound device resumed"), std::string::npos) << run.output;
    }
    std::istringstream dumps(ReadAll(dir / "dump.jsonl"));
    std::string first;
    ASSERT_TRUE(std::getline(dumps, first)) << run.output;
    // Three seconds of frames, one of them away: two seconds of game time at the usual scale.
    EXPECT_NEAR(DumpTime(first), 2.0, 0.05) << first;
    EXPECT_NE(first.find("\"time_scale\":1"), std::string::npos) << first;
}

// The phone's back key is Escape: in the menu it quits, long before the run's own end.
TEST_F(DesktopGame, ThePhonesBackKeyDoesWhatEscapeDoes) {
    DesktopRun run = RunDesktop(dir, "--scene menu --width 160 --height 90 --seconds 20 --simulate 0.5:back --dump '" +
                                         (dir / "dump.jsonl").string() + "'");
    if (NoGlesContext(run)) GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    std::string dump = ReadAll(dir / "dump.jsonl");
    EXPECT_NEAR(DumpTime(dump), 0.5, 0.1) << dump;
}

}  // namespace
}  // namespace vantrel
