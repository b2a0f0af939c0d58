#pragma once
// The game's window: SDL2 with an OpenGL ES 3.0 context, resizable, high-DPI aware, optionally fullscreen,
// swapping at the display's rate where the driver allows it.
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace vantrel {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "Vantrel Simulator";
};

class DesktopWindow {
public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // False, with an error line saying why (no video, no ES 3.0 context, too old a version), on failure.
    bool Open(const WindowOptions& options);
    void Swap();
    // A new GL context in place of the current one, which goes with every object in it: what a phone does
    // to an app in the background, forced (the desktop's check of the rebuild). False, with an error line,
    // when no new one can be had.
    bool RecreateContext();
    // The platform replaced the context by itself (SDL_RENDER_DEVICE_RESET): the current one is ours now.
    void AdoptCurrentContext();

    SDL_Window* sdl() const { return window_; }
    // Pixels of the picture (larger than the window's size on a high-DPI screen).
    glm::ivec2 DrawableSize() const;
    glm::ivec2 WindowSize() const;
    // The display's refresh rate, 60 when it does not say.
    float RefreshRate() const;
    // The version the driver reports, e.g. "OpenGL ES 3.2 Mesa 22.3.6".
    const std::string& gl_version() const { return gl_version_; }
    const std::string& gl_renderer() const { return gl_renderer_; }

    // Parses "OpenGL ES major.minor ..."; false for anything else.
    static bool ParseEsVersion(const std::string& version, int& major, int& minor);

private:
    void SwapAtDisplayRate();
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_ = false;
    std::string gl_version_, gl_renderer_;
};

}  // namespace vantrel
