#pragma once
// The desktop game's command line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

struct RunnerOption;
class RunnerOptions;

struct DesktopOptions {
    std::string content;  // empty: ./content, or the one beside the executable
    std::string scene;    // empty: Content::StartScene()
    std::string prefs;    // empty: the per-user store
    std::optional<uint32_t> seed;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool dev = false;
    std::string screenshot;  // written at the last frame (with --frames) or at the first F12
    int frames = 0;          // 0 runs until the player quits
    // Moments of the game's clock, ascending, for a screenshot each (named from `screenshot`); the run ends
    // after the last.
    std::vector<double> screenshot_at;
    std::optional<double> seconds;  // the run ends once the game's clock reaches it
    std::string script;             // a runner script played against the game
    std::string dump;               // state dumps of the script's "dump" and at the end; empty: stdout
    // With a fixed clock, only every Nth frame is drawn (and every frame that takes a screenshot): the game
    // runs the same, faster where drawing is slow (a software renderer).
    int draw_every = 1;
    // An animated PNG of the game's clock from record_from to record_to seconds, one frame every
    // record_every frames; the run ends after it.
    std::string record;
    double record_from = 0, record_to = 0;
    int record_every = 5;
    // Safe-area insets in pixels (left, top, right, bottom), as a phone with a notch would report them.
    std::optional<std::array<float, 4>> safe_area;
    // The world drawn at this fraction of the screen and scaled up; unset: the settings' render.scale.
    std::optional<double> render_scale;
    // What a phone does to the app, at moments of the game's clock (ascending): the desktop's check of the
    // phone's paths. --simulate 2:background,3:foreground,4:glreset
    struct Simulated {
        enum class Event { Background, Foreground, LowMemory, Terminating, GlReset, Back };
        double at = 0;
        Event event = Event::Background;
    };
    std::vector<Simulated> simulate;
    // Options the game adds to the runner (--mission N), with their values, applied before the scene loads.
    std::vector<std::pair<const RunnerOption*, std::string>> extra;
    bool help = false;

    // A run with its own end or script steps the game's clock by a fixed 1/60 s a frame and never pauses for
    // focus, so the same command gives the same frames on any machine (offscreen, as fast as it draws).
    bool FixedClock() const {
        return frames > 0 || seconds || !screenshot_at.empty() || !script.empty() || !record.empty() ||
               !simulate.empty();
    }
    // "shot.png" at 12.5 s is "shot-12.5s.png".
    std::string ScreenshotAt(double moment) const;

    // Null with a message in `error` for an unknown option or a bad value.
    // `extra` are the game's options (--mission N).
    static std::optional<DesktopOptions> Parse(int argc, const char* const* argv, const RunnerOptions& extra,
                                               std::string& error);
    static std::string Usage(const RunnerOptions& extra);
};

}  // namespace vantrel
