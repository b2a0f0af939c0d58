#include "platform/desktop/DesktopApp.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <thread>

#include "platform/ads/AdSdk.h"
#include "platform/ads/LocalAdSdk.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/desktop/AdOverlay.h"
#include "platform/desktop/AnimatedPng.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopRateDialog.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/OpenAlBackend.h"
#include "platform/desktop/Screenshot.h"
#include "platform/automation/RunnerControls.h"
#include "platform/automation/RunnerOptions.h"
#include "platform/automation/ScriptPlayer.h"
#include "platform/automation/StateDumper.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/system/Application.h"
#include "platform/system/Services.h"
#include "platform/system/SdlUrlOpener.h"
#include "platform/system/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"

namespace vantrel {

namespace {
using Clock = std::chrono::steady_clock;
// The fixed clock of runs that end by themselves or play a script.
constexpr int FixedFps = 60;

// Game time stops while the window is in the background, and the scale the game had comes back after.
class FocusPause {
public:
    void Set(bool background) {
        if (background == paused_) return;
        paused_ = background;
        if (background) {
            saved_scale_ = Time::timeScale();
            saved_listener_pause_ = AudioListener::pause();
            Time::SetTimeScale(0);
            AudioListener::SetPause(true);
            Log::Info("Window in the background: game paused");
        } else {
            // Unless the game changed them meanwhile, in which case its word stands.
            if (Time::timeScale() == 0) Time::SetTimeScale(saved_scale_);
            if (AudioListener::pause()) AudioListener::SetPause(saved_listener_pause_);
            Log::Info("Window back in front: game resumed");
        }
    }

private:
    bool paused_ = false;
    float saved_scale_ = 1;
    bool saved_listener_pause_ = false;
};

// The content folder: as given, else ./content, else the one a build folder's executable sits two levels
// under.
void ChooseContent(const std::string& given) {
    if (!given.empty()) {
        Content::SetRoot(given);
        return;
    }
    // A phone reads the content packed in the app, where Content's default already points.
    if (Content::CurrentBackend() == Content::Backend::RWops && Content::Root().empty()) return;
    if (std::getenv("VANTREL_CONTENT") || std::filesystem::is_directory("content/scenes")) return;
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path dir(base);
        SDL_free(base);
        for (const char* up : {"../../content", "../content", "content"}) {
            std::error_code ec;
            std::filesystem::path candidate = std::filesystem::weakly_canonical(dir / up, ec);
            if (!ec && std::filesystem::is_directory(candidate / "scenes")) {
                Content::SetRoot(candidate.string());
                return;
            }
        }
    }
}

}  // namespace

int DesktopApp::Run() {
    ChooseContent(options_.content);
    std::string scene = options_.scene;
    if (scene.empty()) scene = RunnerOptions::StartScene(options_.extra);

    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        Log::Error(Str("SDL does not start: ", SDL_GetError()));
        return 1;
    }
    // Gamepads are a bonus: without them the keyboard, mouse and touch still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(Str("Gamepads are not read: ", SDL_GetError()));
    int exit_code = 0;
    {
        DesktopWindow window;
        WindowOptions wo;
        wo.width = options_.width;
        wo.height = options_.height;
        wo.fullscreen = options_.fullscreen;
        if (!window.Open(wo)) {
            SDL_Quit();
            return 1;
        }
        GlRenderer renderer;
        if (!renderer.Init()) {
            Log::Error("The renderer does not start; see the lines above");
            SDL_Quit();
            return 1;
        }
        renderer.SetRenderScale(float(options_.render_scale ? *options_.render_scale
                                                            : Settings::GetNumber("render.scale", 1.0)));

        // The device's services, for the window's life; the engine, the input and the overlays go first.
        Services services;
        Random::InitState(options_.seed ? *options_.seed : std::random_device{}());
        if (options_.dev) Application::OverrideDevelopmentBuild(true);
        Application::SetUrlOpener(std::make_unique<SdlUrlOpener>());
        std::string prefs = options_.prefs.empty() ? PlayerPrefs::DefaultPath() : options_.prefs;
        PlayerPrefs::Open(prefs);
        if (auto al = OpenAlBackend::Open()) Audio::SetBackend(std::move(al));

        auto engine = std::make_unique<Engine>(services);
        Animator::SetApplyPoses(true);
        for (auto& [option, value] : options_.extra) {
            std::string error;
            if (!option->apply(value, error)) {
                Log::Error(Str(option->option, " ", value, ": ", error));
                exit_code = 2;
            }
        }
        LocalAdOptions ads = LocalAdOptions::FromSettings();
        // Here a person closes the advert, with the overlay's button.
        ads.close_by_itself = false;
        AdSdk::Install(std::make_unique<LocalAdSdk>(ads));
        auto rate_dialog = std::make_unique<DesktopRateDialog>();
        DesktopRateDialog& rate = *rate_dialog;
        RatePrompt::SetDialog(std::move(rate_dialog));
        AdOverlay ad_overlay;

        DesktopInput input(window);
        input.AddOverlay(ad_overlay);
        input.AddOverlay(rate);

        glm::ivec2 drawable = window.DrawableSize();
        EventSystem::SetScreenSize(glm::vec2(drawable));
        if (const auto& in = options_.safe_area) EventSystem::SetSafeInsets((*in)[0], (*in)[1], (*in)[2], (*in)[3]);
        FILE* dump_file = nullptr;
        if (!options_.dump.empty() && !(dump_file = std::fopen(options_.dump.c_str(), "w"))) {
            Log::Error(Str("Cannot write the dump file ", options_.dump));
            exit_code = 2;
        }
        // Commands from standard input (`--script -`) may ask for dumps at any time.
        const bool script_stdin = options_.script == "-";
        bool script_dumps = script_stdin;
        for (const ScriptCommand& c : script_.commands) script_dumps |= c.kind == ScriptCommand::Kind::Dump;
        std::unique_ptr<StateDumper> dumper;
        if (dump_file || script_dumps)
            dumper = std::make_unique<StateDumper>(dump_file ? dump_file : stdout, automation_.dumps);
        auto dump = [&dumper] { dumper->Write(); };
        ScriptPlayer script = script_stdin ? ScriptPlayer(ScriptPlayer::StandardInput(), FixedFps, dump)
                                           : ScriptPlayer(std::move(script_), FixedFps, dump);
        bool script_running = !options_.script.empty();
        int script_frames = 0;

        if (exit_code != 0) {
        } else if (!SceneBuilder::LoadActiveScene(*engine, scene)) {
            Log::Error(Str("Scene '", scene, "' does not load from ", Content::Root()));
            exit_code = 1;
        }

        FocusPause focus_pause;
        const bool fixed = options_.FixedClock();
        // Without a screen to watch, a fixed clock runs as fast as the machine draws; in a window it keeps
        // to real time.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool flat_out = fixed && driver && std::string_view(driver) == "offscreen";
        auto pause = [&](bool background) {
            if (!fixed) focus_pause.Set(background);
        };
        bool focused = true, minimised = false;
        const float period = 1.0f / window.RefreshRate();
        auto last = Clock::now();
        float dt = fixed ? 1.0f / FixedFps : period;
        int frames = 0;
        const int end_frame = options_.seconds ? ScriptPlayer::FramesFor(*options_.seconds, FixedFps) : 0;
        const int record_from = ScriptPlayer::FramesFor(options_.record_from, FixedFps);
        const int record_to = ScriptPlayer::FramesFor(options_.record_to, FixedFps);
        std::optional<AnimatedPng> recording;
        if (!options_.record.empty())
            recording.emplace(window.DrawableSize(), std::max(1, options_.record_every * 1000 / FixedFps));
        size_t next_shot = 0;
        float fps = 0;
        bool running = exit_code == 0;
        while (running) {
            auto frame_start = Clock::now();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) {
                    running = false;
                } else if (e.type == SDL_WINDOWEVENT) {
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focused = false;
                            input.ReleaseAll();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            focused = true;
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                            minimised = true;
                            input.ReleaseAll();
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                            minimised = false;
                            break;
                        default:
                            break;
                    }
                    pause(!focused || minimised);
                } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                    minimised = true;
                    input.ReleaseAll();
                    pause(true);
                } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
                    minimised = false;
                    pause(!focused);
                } else {
                    // Input reaching the window means it is in front, even where no window manager says so.
                    bool press =
                        e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN;
                    if (press && !focused) {
                        focused = true;
                        pause(minimised);
                    }
                    input.Handle(e);
                }
            }
            glm::ivec2 size = window.DrawableSize();
            if (size != drawable && size.x > 0 && size.y > 0) {
                drawable = size;
                EventSystem::SetScreenSize(glm::vec2(drawable));
            }

            // The script's commands that are due go in before the frame, as the headless runner does.
            while (script_running && script_frames == 0) {
                std::string error;
                script_frames = script.Advance(error);
                if (script_frames < 0) {
                    Log::Error(Str("Script ", script_stdin ? "standard input" : options_.script, " ", error));
                    exit_code = script.bad_line() ? 2 : 3;
                    running = false;
                }
                if (script_frames <= 0) {
                    script_running = false;
                    script_frames = 0;
                }
            }
            if (!running) break;

            // Real time, unless the clock is fixed; a long stall (a debugger, a dragged window) counts as one
            // second at most.
            engine->Frame(fixed ? dt : std::min(dt, 1.0f));
            if (script_frames > 0) --script_frames;
            if (Application::quitRequested()) running = false;
            ++frames;
            bool last_frame =
                (options_.frames > 0 && frames >= options_.frames) || (end_frame > 0 && frames >= end_frame);
            auto shot_due = [&] {
                return next_shot < options_.screenshot_at.size() &&
                       frames >= ScriptPlayer::FramesFor(options_.screenshot_at[next_shot], FixedFps);
            };

            const bool record_due = recording && frames >= record_from && frames < record_to &&
                                    (frames - record_from) % options_.record_every == 0;
            bool draw = (!minimised && (frames % options_.draw_every == 0 || last_frame)) || shot_due() || record_due;
            if (draw && drawable.x > 0 && drawable.y > 0) {
                renderer.Render(drawable);
                UiRenderer& ui = renderer.ui();
                ui.Begin(glm::vec2(drawable));
                if (ad_overlay.Active()) ad_overlay.Draw(ui, glm::vec2(drawable));
                if (rate.Active()) rate.Draw(ui, glm::vec2(drawable));
                if (options_.dev) {
                    float unit = float(std::min(drawable.x, drawable.y)) / 40.0f;
                    ui.Label(Str(int(std::lround(fps)), " fps  ", renderer.draw_calls(), " draws"),
                             {{0, 0}, {float(drawable.x) - unit * 0.5f, float(drawable.y) - unit * 0.5f}},
                             unit, TextAnchor::UpperRight, Color::Yellow());
                }
                ui.End();
                if (record_due && !recording->AddFrameFromScreen(drawable)) exit_code = 1;
                bool wanted = input.TakeScreenshotRequest();
                // One frame can cover several moments closer together than a frame.
                for (; shot_due(); ++next_shot)
                    if (!Screenshot::Save(options_.ScreenshotAt(options_.screenshot_at[next_shot]), drawable))
                        exit_code = 1;
                if (last_frame && !options_.screenshot.empty() && options_.screenshot_at.empty()) {
                    if (!Screenshot::Save(options_.screenshot, drawable)) exit_code = 1;
                } else if (wanted) {
                    bool named = options_.frames == 0 && options_.screenshot_at.empty() &&
                                 !options_.screenshot.empty();
                    Screenshot::Save(named ? options_.screenshot : Screenshot::DefaultName(), drawable);
                }
                window.Swap();
            } else {
                // A window without pixels has nothing to save; the run must still end.
                for (; shot_due(); ++next_shot) {
                    Log::Error(Str("Screenshot at ", options_.screenshot_at[next_shot],
                                   " s: the window has no pixels"));
                    exit_code = 1;
                }
            }
            if (!options_.screenshot_at.empty() && next_shot == options_.screenshot_at.size())
                last_frame = true;
            if (recording && frames >= record_to) {
                if (!recording->Finish(options_.record)) exit_code = 1;
                recording.reset();
                last_frame = true;
            }
            if (last_frame) running = false;
            // Where the swap does not wait for the display, the clock does.
            if (!flat_out) {
                float target = fixed ? dt : minimised ? 1.0f / 30.0f : period;
                auto busy = std::chrono::duration<float>(Clock::now() - frame_start).count();
                if (busy < target * 0.97f)
                    std::this_thread::sleep_for(std::chrono::duration<float>(target - busy));
            }
            auto now = Clock::now();
            float real = std::chrono::duration<float>(now - last).count();
            last = now;
            if (!fixed) dt = real;
            if (real > 0) fps = fps == 0 ? 1.0f / real : fps * 0.95f + 0.05f / real;
        }

        if (dump_file && exit_code == 0) dumper->Write();
        dumper.reset();
        if (dump_file) std::fclose(dump_file);
        // Sources stop with the engine, before the device goes with the services.
        engine.reset();
        PlayerPrefs::Close();
    }
    SDL_Quit();
    return exit_code;
}

int RunDesktop(int argc, char** argv, Automation& automation) {
    std::string error;
    auto options = DesktopOptions::Parse(argc, argv, automation.options, error);
    if (!options) {
        std::fprintf(stderr, "vantrel: %s\n%s", error.c_str(), DesktopOptions::Usage(automation.options).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(DesktopOptions::Usage(automation.options).c_str(), stdout);
        return 0;
    }
    Script script;
    if (!options->script.empty() && options->script != "-") {
        if (std::string problem; !Script::ReadFile(options->script, script, problem)) {
            std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
            return 2;
        }
    }
    Log::SetEcho(true);
    return DesktopApp(std::move(*options), std::move(script), automation).Run();
}

}  // namespace vantrel
