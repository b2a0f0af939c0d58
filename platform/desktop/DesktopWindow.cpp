/*
 * Opens an SDL window with an OpenGL ES context and keeps its swap interval near 60 frames a
 * second. Open() starts video, creates the window, then the context, and checks the version the
 * driver really gave. RecreateContext() and AdoptCurrentContext() later change the context under
 * the same window and set the interval again. The members record how far Open() got, and the
 * destructor releases just that much.
 */
#include "platform/desktop/DesktopWindow.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>

#include "platform/base/Log.h"

namespace vantrel {

// Reverse order of creation: the context needs its window, and the window needs the video
// subsystem.
DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Both numbers must be read: "OpenGL ES 3.2 Mesa" gives 3 and 2, while a desktop string such as
// "4.6.0" fails on the prefix. After a false result the outputs may be partly written.
bool DesktopWindow::ParseEsVersion(const std::string& version, int& major, int& minor) {
    return std::sscanf(version.c_str(), "OpenGL ES %d.%d", &major, &minor) == 2;
}

// After a failure, whatever was already created stays in the members until the destructor runs.
bool DesktopWindow::Open(const WindowOptions& options) {
    // Our own touch and mouse handling: no mouse events faked from fingers, nor fingers from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Ask X11 for the context through EGL: the same path as phones and the offscreen driver.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(Str("Window: no video (", SDL_GetError(),
                       "); set SDL_VIDEODRIVER=offscreen to run without a screen"));
        return false;
    }
    video_ = true;
    // These must be set before SDL_CreateWindow(), because the window's pixel format is chosen
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Fullscreen at the desktop's own resolution, without a mode switch; the requested width and
    // height do not set the picture's size then.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        Log::Error(Str("Window: cannot open a ", options.width, "x", options.height, " OpenGL ES window (",
                       SDL_GetError(), ")"));
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error(Str("Window: no OpenGL ES 3.0 context (", SDL_GetError(),
                       "); the game needs OpenGL ES 3.0 (Mesa provides it without a graphics card)"));
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SwapAtDisplayRate();
    auto text = [](GLenum what) {
        // glGetString() returns null on an error, and a std::string must not be built from null.
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    gl_version_ = text(GL_VERSION);
    gl_renderer_ = text(GL_RENDERER);
    int major = 0, minor = 0;
    // The driver may return a newer version than the one asked for, so 3.2 passes as well as 3.0.
    if (!ParseEsVersion(gl_version_, major, minor) || major < 3) {
        Log::Error(Str("Window: the context is '", gl_version_,
                       "', not OpenGL ES 3.0 or later; the game cannot draw"));
        return false;
    }
    Log::Info(Str("Window: ", gl_version_, " on ", gl_renderer_, " (", SDL_GetCurrentVideoDriver(), ")"));
    return true;
}

void DesktopWindow::SwapAtDisplayRate() {
    // Vertical sync where the driver has it, every second refresh of a 120 Hz display (every third at 180,
    // ...), so frames keep to 60 a second; the frame loop paces itself where the driver has none, and on
    // displays whose rate is no multiple of 60.
    const float refresh = RefreshRate();
    int interval = 1;
    // For example 119 / 60 is 1.983, within 0.02 of 2, so the interval is 2; 144 / 60 is 2.4, so
    // it stays 1.
    if (refresh >= 119 && std::fabs(refresh / 60.0f - std::round(refresh / 60.0f)) < 0.02f)
        interval = int(std::lround(refresh / 60.0f));
    // A refused longer interval is tried again as 1; the message comes when that is refused too.
    if (SDL_GL_SetSwapInterval(interval) != 0 && (interval == 1 || SDL_GL_SetSwapInterval(1) != 0))
        Log::Info("Window: no vertical sync; frames are paced by the clock");
}

// Every texture, buffer and program of the old context is gone afterwards, so their owners must
// forget the old names and build them again. On failure context_ is null and no context is
// current.
bool DesktopWindow::RecreateContext() {
    if (!window_) return false;
    // Unbound first, since deleting a context that is still current may be put off until it is
    // released.
    SDL_GL_MakeCurrent(window_, nullptr);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Log::Error(Str("Window: no new OpenGL ES context after the old one went (", SDL_GetError(), ")"));
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SwapAtDisplayRate();
    return true;
}

// With no current context the stored pointer stays as it was.
void DesktopWindow::AdoptCurrentContext() {
    // The old one is gone already; it is not ours to delete.
    if (SDL_GLContext current = SDL_GL_GetCurrentContext()) context_ = current;
    SwapAtDisplayRate();
}

void DesktopWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

// Pixels, not window units: on a display scaled by 2, a 1280x720 window can give 2560x1440 here.
glm::ivec2 DesktopWindow::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 DesktopWindow::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

float DesktopWindow::RefreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    // SDL reports a rate of 0 when it is unknown; that and a failed query both fall through to 60,
    // which leaves the swap interval at 1.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return float(mode.refresh_rate);
    return 60.0f;
}

}  // namespace vantrel
