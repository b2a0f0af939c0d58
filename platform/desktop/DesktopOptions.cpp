/*
 * Parse goes through the command line once, checking values as it reads them, and then checks the
 * options against one another. It returns a filled DesktopOptions, or nothing with the reason in
 * error. Times given as lists come out sorted, so a run can step through them with one index.
 * Options not known here are looked up in the caller's RunnerOptions, whose help text Usage also
 * includes.
 */
#include "platform/desktop/DesktopOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "platform/automation/RunnerOptions.h"
#include "platform/automation/SafeArea.h"

namespace vantrel {

namespace {
// The whole text must be one number within min and max, both included: an empty text, "12x", " 5"
// and "+5" all fail. The range test is written as a negation so that "nan" fails too. out changes
// on success alone, so a default passed in survives a bad value.
template <class T>
bool Number(std::string_view text, T& out, T min, T max) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

// Seconds of the game's clock: up to about eleven days.
constexpr double MaxSeconds = 1e6;

std::string Shortest(double v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::to_string(v);
}
}  // namespace

// The text is kept by hand, so a change to an option or its limits in Parse has to be repeated
// here. The extra help is inserted as it is and must bring its own line ends.
std::string DesktopOptions::Usage(const RunnerOptions& extra) {
    return "usage: vantrel [--content DIR] [--scene NAME] [--prefs PATH] [--seed N] [--fullscreen]\n"
           "               [--width W] [--height H] [--dev] [--screenshot FILE] [--frames N]\n"
           "               [--screenshot-at S[,S...]] [--seconds S] [--script FILE] [--dump FILE]\n"
           "  --screenshot FILE      with --frames: written after the last frame; else where F12 writes\n"
           "  --frames N             quit after N frames\n"
           "  --screenshot-at S,...  screenshots at these seconds of the game's clock, FILE-<S>s.png\n"
           "                         (needs --screenshot FILE), then quit\n"
           "  --seconds S            quit once the game's clock reaches S seconds\n"
           "  --script FILE          play a runner script (as vantrel-headless --script; - for standard input)\n"
           "  --dump FILE            the script's state dumps, and one at the end (default stdout)\n"
           "  --draw-every N         draw only every Nth frame (and those with a screenshot)\n"
           "  --safe-area L,T,R,B    insets of the screen's safe area in pixels, as a notch leaves\n"
           "  --render-scale S       draw the world at S (0.25 to 1) of the screen's size and scale it up\n"
           "                         (default: the settings' render.scale, else 1)\n"
           "  --record FILE          an animated PNG from --record-from S to --record-to S of the game's\n"
           "                         clock, a frame every --record-every N frames (default 5), then quit\n"
           "  --simulate S:EVENT,... what a phone does to the app at S seconds of the game's clock: background,\n"
           "                         foreground, lowmemory, terminating, glreset (the GL context lost), back\n" +
           extra.Help() +
           "  (with any of --frames, --seconds, --screenshot-at, --script the clock steps 1/60 s a frame)\n"
           "keys: WASD or arrows move, R/F or PageUp/PageDown fly up/down, Space jump, J attack, K "
           "fireball,\n"
           "      E eat, Q ally, Escape back, F12 screenshot\n";
}

// Puts the moment between stem and extension: "shots/run.png" at 2.5 gives "shots/run-2.5s.png",
// and a name without an extension gets ".png". Different moments give different names, because
// Shortest keeps enough digits to tell them apart.
std::string DesktopOptions::ScreenshotAt(double moment) const {
    std::filesystem::path path(screenshot);
    std::string stem = path.stem().string() + "-" + Shortest(moment) + "s";
    std::string ext = path.has_extension() ? path.extension().string() : ".png";
    return (path.parent_path() / (stem + ext)).string();
}

// When an option is repeated the last value wins, except that --simulate and the extra options add
// up. --help just sets a flag and parsing goes on, so a bad option beside it is still an error.
std::optional<DesktopOptions> DesktopOptions::Parse(int argc, const char* const* argv,
                                                   const RunnerOptions& extra_options, std::string& error) {
    DesktopOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument whatever it looks like, so "--script --dev" names a script
        // called "--dev". Advancing i here keeps the loop from reading the value as an option.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--dev")
            o.dev = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--content" || a == "--scene" || a == "--prefs" || a == "--screenshot" ||
                 a == "--script" || a == "--dump") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = std::string(a) + " needs a value";
                return std::nullopt;
            }
            // The last branch stands for --dump: an option added to the condition above needs its
            // own branch here, or its value would land in dump.
            std::string& field = a == "--content"      ? o.content
                                 : a == "--scene"      ? o.scene
                                 : a == "--prefs"      ? o.prefs
                                 : a == "--screenshot" ? o.screenshot
                                 : a == "--script"     ? o.script
                                                       : o.dump;
            field = std::string(v);
        } else if (a == "--seed") {
            uint32_t seed = 0;
            if (!value(v)) return std::nullopt;
            // Parsed as unsigned, so "-1" is refused instead of wrapping round, and 4294967296 is
            // refused as out of range.
            if (!Number<uint32_t>(v, seed, 0, UINT32_MAX)) {
                error = "--seed takes a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--record") {
            if (!value(v) || v.empty()) {
                error = "--record needs a file name";
                return std::nullopt;
            }
            o.record = std::string(v);
        } else if (a == "--record-from" || a == "--record-to") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!Number<double>(v, s, 0, MaxSeconds)) {
                error = std::string(a) + " takes seconds from 0 to 1000000";
                return std::nullopt;
            }
            (a == "--record-from" ? o.record_from : o.record_to) = s;
        } else if (a == "--record-every") {
            if (!value(v)) return std::nullopt;
            if (!Number<int>(v, o.record_every, 1, 600)) {
                error = "--record-every takes a count of frames from 1 to 600";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return std::nullopt;
            o.safe_area = ParseInsets(std::string(v));
            if (!o.safe_area) {
                error = "--safe-area takes four insets in pixels, L,T,R,B (each 0 to 16384)";
                return std::nullopt;
            }
        } else if (a == "--render-scale") {
            double scale = 1;
            if (!value(v)) return std::nullopt;
            if (!Number<double>(v, scale, 0.25, 1.0)) {
                error = "--render-scale takes a fraction of the screen from 0.25 to 1";
                return std::nullopt;
            }
            o.render_scale = scale;
        } else if (a == "--draw-every") {
            if (!value(v)) return std::nullopt;
            if (!Number<int>(v, o.draw_every, 1, 1000)) {
                error = "--draw-every takes a count from 1 to 1000";
                return std::nullopt;
            }
        } else if (a == "--width" || a == "--height" || a == "--frames") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            bool frames = a == "--frames";
            if (!Number<int>(v, n, frames ? 1 : 64, frames ? 100000000 : 16384)) {
                error =
                    std::string(a) + (frames ? " takes a count from 1" : " takes pixels from 64 to 16384");
                return std::nullopt;
            }
            (a == "--width" ? o.width : a == "--height" ? o.height : o.frames) = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            // Number accepts its lower bound, so zero needs a test of its own.
            if (!Number<double>(v, s, 0, MaxSeconds) || s <= 0) {
                error = "--seconds takes a number of seconds above 0, up to 1000000";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return std::nullopt;
            // A second --screenshot-at replaces the first list instead of adding to it.
            o.screenshot_at.clear();
            // The loop runs while start <= size so that an empty list or a trailing comma yields
            // an empty piece, which Number refuses. For "1,2.5" the pieces are "1" and "2.5";
            // start then becomes 6, past the size of 5, and the loop ends.
            for (size_t start = 0; start <= v.size();) {
                size_t comma = std::min(v.find(',', start), v.size());
                double s = 0;
                if (!Number<double>(v.substr(start, comma - start), s, 0, MaxSeconds)) {
                    error = "--screenshot-at takes seconds from 0 to 1000000, separated by commas";
                    return std::nullopt;
                }
                o.screenshot_at.push_back(s);
                start = comma + 1;
            }
            // Sorted first because std::unique removes just neighbouring repeats: "3,1,3" becomes
            // 1, 3. The check against --seconds below also relies on the latest moment being last.
            std::sort(o.screenshot_at.begin(), o.screenshot_at.end());
            o.screenshot_at.erase(std::unique(o.screenshot_at.begin(), o.screenshot_at.end()),
                                  o.screenshot_at.end());
        } else if (a == "--simulate") {
            if (!value(v)) return std::nullopt;
            using Event = Simulated::Event;
            // These words are also listed in Usage and in the error message below, which have to
            // change with them.
            static const std::pair<std::string_view, Event> names[] = {
                {"background", Event::Background},   {"foreground", Event::Foreground},
                {"lowmemory", Event::LowMemory},     {"terminating", Event::Terminating},
                {"glreset", Event::GlReset},         {"back", Event::Back}};
            for (size_t start = 0; start <= v.size();) {
                size_t comma = std::min(v.find(',', start), v.size());
                std::string_view item = v.substr(start, comma - start);
                size_t colon = item.find(':');
                Simulated s;
                const auto* named = std::find_if(std::begin(names), std::end(names), [&](const auto& n) {
                    // The colon is tested first because npos + 1 wraps to 0: a bare "back" would
                    // otherwise be compared whole and match. "12.5:back" splits into 12.5 and
                    // "back".
                    return colon != std::string_view::npos && n.first == item.substr(colon + 1);
                });
                if (colon == std::string_view::npos || named == std::end(names) ||
                    !Number<double>(item.substr(0, colon), s.at, 0, MaxSeconds)) {
                    error = "--simulate takes SECONDS:EVENT, separated by commas; the events are background, "
                            "foreground, lowmemory, terminating, glreset and back";
                    return std::nullopt;
                }
                s.event = named->second;
                o.simulate.push_back(s);
                start = comma + 1;
            }
            // Stable, so events for the same second keep the order they were given in:
            // "5:background,5:foreground" still goes to the background first.
            std::stable_sort(o.simulate.begin(), o.simulate.end(),
                             [](const Simulated& x, const Simulated& y) { return x.at < y.at; });
        } else if (const RunnerOption* extra = extra_options.Find(std::string(a))) {
            if (!value(v)) return std::nullopt;
            // The value is stored unchecked, even when empty. The option is kept as a pointer, so
            // what Find points to must live as long as these options are used.
            o.extra.push_back({extra, std::string(v)});
        } else {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    // The error_code form does not throw; a path that does not exist counts as no folder and
    // passes here. "-" is standard input, not a path.
    if (std::error_code ec; !o.script.empty() && o.script != "-" && std::filesystem::is_directory(o.script, ec)) {
        error = "--script " + o.script + " is a folder, not a script file";
        return std::nullopt;
    }
    // Checks that involve several options wait until the loop is over, since the options may come
    // in any order.
    if (o.draw_every > 1 && !o.FixedClock()) {
        error =
            "--draw-every needs a run with its own clock (--frames, --seconds, --screenshot-at or --script)";
        return std::nullopt;
    }
    // Equal times are refused as well, as they would leave no span to record.
    if (!o.record.empty() && !(o.record_to > o.record_from)) {
        error = "--record needs --record-to later than --record-from";
        return std::nullopt;
    }
    if (!o.screenshot_at.empty()) {
        if (o.screenshot.empty()) {
            error = "--screenshot-at needs --screenshot FILE to name the pictures";
            return std::nullopt;
        }
        if (o.frames > 0) {
            error = "--screenshot-at and --frames each end the run: give one of them";
            return std::nullopt;
        }
        // The list is sorted, so back() is the latest shot. Equal times pass: --seconds 5 goes
        // with a last screenshot at 5.
        if (o.seconds && *o.seconds < o.screenshot_at.back()) {
            error =
                "--seconds ends the run before the screenshot at " + Shortest(o.screenshot_at.back()) + " s";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace vantrel
