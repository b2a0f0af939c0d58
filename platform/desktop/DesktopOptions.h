#pragma once
// The desktop game's command line.
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

struct DesktopOptions {
    std::string content;  // empty: ./content, or the one beside the executable
    std::string scene;    // empty: "game" when the content has it, else "demo"
    std::string prefs;    // empty: the per-user store
    std::optional<uint32_t> seed;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool dev = false;
    std::string screenshot;  // written at the last frame (with --frames) or at the first F12
    int frames = 0;          // 0 runs until the player quits
    bool help = false;

    // Null with a message in `error` for an unknown option or a bad value.
    static std::optional<DesktopOptions> Parse(int argc, const char* const* argv, std::string& error);
    static const char* Usage();
};

}  // namespace vantrel
