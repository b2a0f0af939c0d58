#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real desktop executable, without any screen: SDL's offscreen driver with Mesa's EGL, no sound card.
TEST(DesktopGame, DrawsTheDemoSceneIntoAScreenshotWithoutAScreen) {
#ifndef VANTREL_DESKTOP_BIN
    GTEST_SKIP() << "the desktop game is not built in this configuration";
#else
    fs::path dir = fs::temp_directory_path() / ("vantrel-desktop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png", log = dir / "log.txt";
    // Mesa's EGL driver leaks a little when it is unloaded at exit; that is not ours to report.
    std::string command =
        std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 '") +
        VANTREL_DESKTOP_BIN + "' --content '" + VANTREL_SOURCE_DIR + "/content' --scene demo" + " --prefs '" +
        (dir / "prefs.sqlite").string() + "' --width 320 --height 180 --frames 20" + " --screenshot '" +
        shot.string() + "' > '" + log.string() + "' 2>&1";
    int status = std::system(command.c_str());
    std::string output = ReadAll(log);
    if (status != 0 && (output.find("no OpenGL ES 3.0 context") != std::string::npos ||
                        output.find("Window: no video") != std::string::npos ||
                        output.find("not OpenGL ES 3.0 or later") != std::string::npos)) {
        fs::remove_all(dir);
        GTEST_SKIP() << "no OpenGL ES 3 context on this machine: " << output;
    }
    ASSERT_EQ(status, 0) << output;
    ASSERT_TRUE(fs::exists(shot)) << output;
    EXPECT_GT(fs::file_size(shot), 0u);

    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 320);
    EXPECT_EQ(rgba->h, 180);
    std::set<uint32_t> colours;
    for (int y = 0; y < rgba->h; y += 3)
        for (int x = 0; x < rgba->w; x += 3) {
            uint32_t p;
            std::memcpy(&p, static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4, 4);
            colours.insert(p);
        }
    SDL_FreeSurface(rgba);
    EXPECT_GT(colours.size(), 20u) << "a real picture has sky, ground, objects and UI in many shades";
    fs::remove_all(dir);
#endif
}

}  // namespace
}  // namespace vantrel
