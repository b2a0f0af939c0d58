// What a survival frame costs to draw: the shipped game flies a fixed flight (a climb over the start, a turn
// towards the farm, a low pass over the meadow and along the forest) while the desktop renderer draws every
// frame into an offscreen window. Prints the mean draw calls and triangles of a frame and the mean time the
// renderer takes to draw one, waiting for the GPU to finish each (on a software renderer that is CPU time).
// Needs a video driver: SDL_VIDEODRIVER=offscreen without a display.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/BenchCommon.h"
#include "bench/BenchGame.h"
#include "platform/automation/RunnerControls.h"
#include "platform/automation/Script.h"
#include "platform/base/Log.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/EventSystem.h"

namespace vantrel {
namespace {

// The waits add up to 24.85 simulated seconds, and frames are drawn only during waits, so they set
// the length of the run. With the default two-second warm-up, counting begins inside the
// nine-second wait. Changing any command changes which frames are averaged, so figures from before
// and after no longer compare.
constexpr const char* Flight =
    "press TutorialSkip\n"
    "wait 9\n"
    "axis Horizontal 1\nwait 0.85\naxis Horizontal 0\n"
    "axis Vertical 1\nwait 2.5\n"
    "slider HeightSlider 0.7\nwait 1.5\nslider HeightSlider 0.5\n"
    "axis Vertical 0.3\nwait 3\n"
    "axis Horizontal 0.4\nwait 2\naxis Horizontal 0\nwait 3\n"
    "axis Vertical 0\nwait 3\n";

// The numbers are long or double because the option parsers write straight into them. Run narrows
// them, relying on the ranges main enforces: a seed up to 0xffffffff still fits uint32_t.
struct Settings {
    long width = 1280;
    long height = 720;
    long seed = 5;
    double warmup = 2;
    std::string content = BenchGame::DefaultContentRoot();
};

int Usage() {
    std::fprintf(stderr,
                 "usage: render_frame [--width W] [--height H] [--seed N] [--warmup S] [--content DIR]\n"
                 "  flies a fixed flight of survival and draws every frame offscreen (SDL_VIDEODRIVER=offscreen)\n");
    return 2;
}

// Returns 0 only when the whole script was applied and at least one frame was measured, otherwise
// 1. The script is parsed first, so a bad one ends the run before SDL starts.
int Run(const Settings& settings) {
    Script script;
    std::string error;
    if (!Script::Parse(Flight, script, error)) {
        std::fprintf(stderr, "render_frame: %s\n", error.c_str());
        return 1;
    }
    // With echo off, captured lines are printed by this function itself: all of them if the window
    // fails to open, only errors after a flight.
    Log::SetEcho(false);
    Log::Capture log(LogLevel::Warning);
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "render_frame: SDL does not start: %s\n", SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        DesktopWindow window;
        WindowOptions wo;
        wo.width = int(settings.width);
        wo.height = int(settings.height);
        if (!window.Open(wo)) {
            for (const LogLine& line : log.lines()) std::fprintf(stderr, "render_frame: %s\n", line.text.c_str());
            SDL_Quit();
            return 1;
        }
        // Created after the window opens and initialised before the scene loads; if Init fails,
        // the scene is not loaded at all.
        GlRenderer renderer;
        BenchGame game(settings.content, uint32_t(settings.seed));
        if (!renderer.Init() || !game.LoadScene("game")) {
            std::fprintf(stderr, "render_frame: the renderer or the game scene did not start\n");
            SDL_Quit();
            return 1;
        }
        World& world = game.world();
        // Read once: rendering, the UI's screen size and the final report all use this size for
        // the whole flight.
        glm::ivec2 size = window.DrawableSize();
        EventSystem::SetScreenSize(glm::vec2(size));
        // Warm-up frames are simulated and drawn like the rest but left out of the sums. At 50
        // frames a second, the default 2 s skips frames 0 to 99.
        const long warmup_frames = std::lround(settings.warmup * world.fps());
        long frame = 0, measured = 0;
        double draw_ms = 0;
        long long draws = 0, triangles = 0;
        int max_draws = 0;
        long long max_triangles = 0;
        for (const ScriptCommand& c : script.commands) {
            // Input commands take no simulated time: consecutive ones are applied together before
            // the next wait's first frame.
            if (c.kind != ScriptCommand::Kind::Wait) {
                if (!RunnerControls::Apply(c, error)) {
                    std::fprintf(stderr, "render_frame: line %d: %s\n", c.line, error.c_str());
                    code = 1;
                    break;
                }
                continue;
            }
            // A part frame is rounded up: at 50 frames a second, a wait of 0.85 s is 42.5 and runs
            // 43 frames.
            const int frames = int(std::ceil(c.value * float(world.fps()) - 1e-6f));
            for (int i = 0; i < frames; ++i, ++frame) {
                world.RunFrame();
                // The clock starts after the simulation step and stops before the swap, so neither
                // is in the figure. Without glFinish it could stop while the GPU still had work
                // queued.
                auto start = std::chrono::steady_clock::now();
                renderer.Render(size);
                glFinish();
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                window.Swap();
                SDL_PumpEvents();
                if (frame < warmup_frames) continue;
                // Read right after this frame's Render and added up as that frame's own counts.
                const RenderStats& stats = RenderSystem::Get().stats;
                draw_ms += ms;
                draws += stats.draws;
                triangles += stats.triangles;
                max_draws = std::max(max_draws, stats.draws);
                max_triangles = std::max(max_triangles, stats.triangles);
                ++measured;
            }
        }
        // A refused command leaves code at 1, so no averages of a partial flight are printed. A
        // warm-up longer than the flight leaves measured at 0, which would otherwise be the
        // divisor.
        if (code == 0 && measured > 0) {
            std::fprintf(stderr, "render_frame: %ld frames drawn at %dx%d on %s, the first %ld not counted\n", frame,
                         size.x, size.y, window.gl_renderer().c_str(), warmup_frames);
            // The result line alone goes to stdout; everything else goes to stderr.
            std::printf("vantrel render_frame draws=%.1f triangles=%.0f ms=%.3f max_draws=%d max_triangles=%lld "
                        "frames=%ld\n",
                        double(draws) / double(measured), double(triangles) / double(measured),
                        draw_ms / double(measured), max_draws, max_triangles, measured);
        } else if (code == 0) {
            std::fprintf(stderr, "render_frame: no frame measured\n");
            code = 1;
        }
        // Errors logged during the flight are shown but do not change the exit code.
        for (const LogLine& line : log.lines())
            if (line.level >= LogLevel::Error) std::fprintf(stderr, "render_frame: %s\n", line.text.c_str());
    }
    // The scope above has closed, so the game, the renderer and the window, in that order, were
    // destroyed while SDL was still up.
    SDL_Quit();
    return code;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    Settings settings;
    const bool ok = BenchCommon::ReadOptions(argc, argv, [&](std::string_view name, const char* value) {
        if (name == "--width") return BenchCommon::ParseInt(value, 16, 8192, settings.width);
        if (name == "--height") return BenchCommon::ParseInt(value, 16, 8192, settings.height);
        if (name == "--seed") return BenchCommon::ParseInt(value, 0, 0xffffffffL, settings.seed);
        if (name == "--warmup") return BenchCommon::ParseNumber(value, 0, 60, settings.warmup);
        // An unknown option name is refused here, before its value could be taken as the content
        // folder.
        if (name != "--content") return false;
        settings.content = value;
        return true;
    });
    if (!ok) return Usage();
    return Run(settings);
}
