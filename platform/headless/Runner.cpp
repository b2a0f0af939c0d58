/*
 * Runs the game from the command line without a screen, plays a script and writes JSON state
 * dumps. ParseArgs checks the options and stores them; RunHeadless then opens the script, dump
 * file and saved game, builds the World, applies the stored settings and loads the scene. From
 * there the script player and the World take turns, one naming a number of frames and the other
 * running them. The result is the exit code: 0 for success or help, 1 for a scene that did not
 * load, 2 for bad options, files or script lines, 3 for other script failures.
 */
#include "platform/headless/Runner.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/automation/Automation.h"
#include "platform/content/Content.h"
#include "platform/automation/RunnerControls.h"
#include "platform/automation/SafeArea.h"
#include "platform/automation/RunnerOptions.h"
#include "platform/automation/HostScript.h"
#include "platform/automation/ScriptPlayer.h"
#include "platform/automation/StateDumper.h"
#include "platform/headless/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/EventSystem.h"
#include "platform/system/Services.h"

namespace vantrel {

namespace {

// Seconds of simulated clock a run can step: about eleven days, well inside a frame count at 1000 fps.
constexpr double kMaxRunSeconds = 1e6;

// What the command line asked for, held until RunHeadless applies it. The extra options are
// pointers to registered ones, which must outlive this struct.
struct Options {
    WorldOptions world;
    std::string scene;
    // Negative means not given; 0 is a real request and replaces the default run time.
    double seconds = -1;
    std::string prefs;
    std::string script;
    std::string dump;
    // Empty when neither --release nor --dev was given; the last of them wins.
    std::optional<bool> development_build;
    // The screen the HUD lays out on; the UI's own default when not given.
    double width = 0, height = 0;
    std::string safe_area;
    std::vector<std::pair<const RunnerOption*, std::string>> extra;
};



// Takes the stream because help goes to standard output and mistakes go to standard error. The
// game's own help is passed as an argument, so a percent sign in it prints as it is.
void Usage(FILE* to, const RunnerOptions& extra) {
    std::fprintf(to,
                 "usage: vantrel-headless [options]\n"
                 "  --content DIR    content folder (default ./content)\n"
                 "  --scene NAME     scene to load (default: game with --mission, else menu, game or demo, the first there is)\n"
                 "  --seconds S      run S seconds after the script (default 10 without a script)\n"
                 "  --fps N          frames per second of the simulated clock (default 60)\n"
                 "  --seed N         random seed (default 12345)\n"
                 "  --prefs PATH     saved-game file (default: the per-user data folder)\n"
                 "  --script FILE    commands to run, one per line; - reads them from standard input as they\n"
                 "                   arrive (the game waits for each line; dumps are flushed at once)\n"
                 "  --dump FILE      JSON state dumps, one per line (default stdout)\n"
                 "  --release        run as a release build (default: a development build)\n"
                 "  --dev            run as a development build\n"
                 "  --width W --height H  screen size in pixels the HUD lays out on (default 1920x1080)\n"
                 "  --safe-area L,T,R,B   insets of the screen's safe area in pixels (default none)\n"
                 "%s",
                 extra.Help().c_str());
}

// Returns true to go on with the run. False means stop with exit_code, which is 0 after help and 2
// after a bad option. Arguments are read left to right, so a repeated option overwrites the
// earlier value, while the game's extra options accumulate.
bool ParseArgs(int argc, char** argv, const RunnerOptions& extra_options, Options& o, int& exit_code) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as it stands, even with a leading dash, which lets --script
        // accept a lone "-". It advances the loop's index, so the value is not read again as an
        // option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantrel-headless: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](double& out) {
            std::string s;
            if (!value(s)) return false;
            char* end = nullptr;
            out = std::strtod(s.c_str(), &end);
            // Text left after the number, as in "60x", is refused. An empty string also leaves end
            // at the terminator and needs its own test, and the finite test catches "inf", "nan"
            // and overflow such as 1e999.
            if (!end || *end || s.empty() || !std::isfinite(out)) {
                std::fprintf(stderr, "vantrel-headless: %s needs a number, not '%s'\n", a.c_str(), s.c_str());
                return false;
            }
            return true;
        };
        // A number the run cannot honour is refused with the reason, never cast into something else.
        auto in_range = [&](double v, double lo, double hi, bool whole, const char* what) {
            if (v >= lo && v <= hi && (!whole || v == std::floor(v))) return true;
            std::fprintf(stderr, "vantrel-headless: %s takes %s\n", a.c_str(), what);
            return false;
        };
        double n = 0;
        bool ok = true;
        if (a == "--content") ok = value(o.world.content_root);
        else if (a == "--scene") ok = value(o.scene);
        else if (a == "--seconds")
            ok = number(o.seconds) && in_range(o.seconds, 0, kMaxRunSeconds, false, "seconds from 0 to 1000000");
        else if (a == "--fps") {
            // The range is checked before the cast, because converting a double that does not fit
            // in an int is undefined. 29.5 is refused, not cut to 29.
            ok = number(n) && in_range(n, 1, 1000, true, "a whole number of frames from 1 to 1000");
            if (ok) o.world.fps = int(n);
        } else if (a == "--seed") {
            // The upper bound is the largest uint32_t, which a double holds exactly.
            ok = number(n) && in_range(n, 0, 4294967295.0, true, "a whole number from 0 to 4294967295");
            if (ok) o.world.seed = uint32_t(n);
        }
        else if (a == "--prefs") ok = value(o.prefs);
        else if (a == "--script") ok = value(o.script);
        else if (a == "--dump") ok = value(o.dump);
        else if (a == "--width") ok = number(o.width) && o.width >= 1 && o.width <= 16384;
        else if (a == "--height") ok = number(o.height) && o.height >= 1 && o.height <= 16384;
        else if (a == "--safe-area") ok = value(o.safe_area) && ParseInsets(o.safe_area).has_value();
        else if (a == "--release") o.development_build = false;
        else if (a == "--dev") o.development_build = true;
        else if (const RunnerOption* extra = extra_options.Find(a)) {
            std::string v;
            // Only stored here; the option is applied once the World exists.
            ok = value(v);
            if (ok) o.extra.push_back({extra, v});
        }
        else if (a == "--help" || a == "-h") {
            Usage(stdout, extra_options);
            exit_code = 0;
            return false;
        } else {
            std::fprintf(stderr, "vantrel-headless: unknown option %s\n", a.c_str());
            ok = false;
        }
        if (!ok) {
            Usage(stderr, extra_options);
            exit_code = 2;
            return false;
        }
    }
    return true;
}

}  // namespace

int RunHeadless(int argc, char** argv, Automation& automation) {
    Options o;
    int exit_code = 0;
    if (!ParseArgs(argc, argv, automation.options, o, exit_code)) return exit_code;

    HostScript script;
    // The script is read before the dump file is opened, so a script that cannot be read does not
    // empty an existing dump.
    if (std::string error; !script.Read(o.script, error)) {
        std::fprintf(stderr, "vantrel-headless: %s\n", error.c_str());
        return 2;
    }
    FILE* out = stdout;
    if (!o.dump.empty()) {
        out = std::fopen(o.dump.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "vantrel-headless: cannot write dump file %s\n", o.dump.c_str());
            return 2;
        }
    }

    // The run's device services: the saved game, sound, adverts, the rate dialog, addresses opened.
    Services services;
    if (!o.world.content_root.empty()) Content::SetRoot(o.world.content_root);
    // What the game starts in: the menu, or the first of the game and the demo the content has.
    if (o.scene.empty()) o.scene = RunnerOptions::StartScene(o.extra);
    std::string prefs = o.prefs.empty() ? PlayerPrefs::DefaultPath() : o.prefs;
    // Opened before the World is built and closed after it is destroyed, so the saved game is
    // there for the engine's whole life.
    PlayerPrefs::Open(prefs);

    int result = 0;
    {
        // This block destroys the World and the dumper before the saved game and dump file are
        // closed below.
        StateDumper dumper(out, automation.dumps);
        World world(o.world, &services);
        SceneManager::WaitForLoads = true;
        if (o.width > 0 || o.height > 0) {
            // A side that was not given keeps its current size: --width 1280 alone on a 1920x1080
            // screen gives 1280x1080.
            glm::vec2 size = EventSystem::ScreenSize();
            EventSystem::SetScreenSize({o.width > 0 ? float(o.width) : size.x, o.height > 0 ? float(o.height) : size.y});
        }
        if (auto insets = ParseInsets(o.safe_area)) EventSystem::SetSafeInsets((*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]);
        // The runner is a developer's tool: a development build unless told otherwise.
        RunnerControls::Configure(o.development_build.value_or(true));
        // The loop goes on after a failure, so one run reports each bad value.
        for (auto& [option, v] : o.extra) {
            std::string error;
            if (!option->apply(v, error)) {
                std::fprintf(stderr, "vantrel-headless: %s %s: %s\n", option->option.c_str(), v.c_str(), error.c_str());
                result = 2;
            }
        }
        // A refused option skips the scene and script but still reaches the cleanup at the end.
        if (result != 0) {
        } else if (!world.LoadScene(o.scene)) {
            result = 1;
        } else {
            const bool scripted = script.HasCommands();
            ScriptPlayer player = script.Player(world.fps(), [&dumper] { dumper.Write(); });
            for (;;) {
                std::string error;
                // A negative count is an error, 0 means the script is done, and a positive count
                // is how many frames to run before asking again.
                int frames = player.Advance(error);
                if (frames < 0) {
                    std::fprintf(stderr, "vantrel-headless: %s %s\n", script.Label().c_str(), error.c_str());
                    result = player.bad_line() ? 2 : 3;
                    break;
                }
                if (frames == 0) break;
                world.RunFrames(frames);
            }
            // Without --seconds, a script runs for just as long as its commands take, and a run
            // without one gets 10 seconds. A given time is added after the script.
            double seconds = o.seconds >= 0 ? o.seconds : (scripted ? 0.0 : 10.0);
            if (result == 0 && !RunnerControls::QuitRequested()) world.RunSeconds(seconds);
            // Also written after a script error, so the last dump shows the state in which it
            // stopped.
            dumper.Write();
        }
    }
    PlayerPrefs::Close();
    if (out != stdout) std::fclose(out);
    return result;
}

}  // namespace vantrel
