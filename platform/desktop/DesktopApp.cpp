/*
 * Runs the game in an SDL window, from the command line to the exit code. RunDesktop parses the
 * options and reads the script; Init builds the window, renderer, services, engine, input and
 * overlays, each after what it depends on; Frame repeats until running_ drops; Shutdown takes
 * everything down in an order of its own. A frame handles simulated and real events, then script
 * commands that are due, one engine step, the drawing, and last the pacing, which sets the next
 * step's length. Failures are kept in exit_code_ and become the process's result.
 */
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
#include "platform/scene/SceneManager.h"
#include "platform/system/Application.h"
#include "platform/system/Services.h"
#include "platform/system/SdlUrlOpener.h"
#include "platform/system/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"

namespace vantrel {

namespace {
// The fixed clock of runs that end by themselves or play a script.
constexpr int FixedFps = 60;

// The content folder: as given, else ./content, else the one a build folder's executable sits two levels
// under.
void ChooseContent(const std::string& given) {
    if (!given.empty()) {
        Content::SetRoot(given);
        return;
    }
    // A phone reads the content packed in the app, where Content's default already points.
    if (Content::CurrentBackend() == Content::Backend::RWops && Content::Root().empty()) return;
    // Either one leaves the root as Content has it.
    if (std::getenv("VANTREL_CONTENT") || std::filesystem::is_directory("content/scenes")) return;
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path dir(base);
        // SDL hands this string over to the caller; the path above holds its own copy.
        SDL_free(base);
        // For an executable in build/bin this tries the folder beside build, then build/content,
        // then build/bin/content.
        for (const char* up : {"../../content", "../content", "content"}) {
            std::error_code ec;
            std::filesystem::path candidate = std::filesystem::weakly_canonical(dir / up, ec);
            // The scenes folder inside is what marks a content folder, so some other directory
            // called content is passed over.
            if (!ec && std::filesystem::is_directory(candidate / "scenes")) {
                Content::SetRoot(candidate.string());
                return;
            }
        }
    }
}

}  // namespace

DesktopApp::DesktopApp(DesktopOptions options, HostScript script, Automation& automation)
    : options_(std::move(options)), script_(std::move(script)), automation_(automation) {}

DesktopApp::~DesktopApp() {
    // After Run this finds everything already empty and changes nothing; it matters when the app
    // is destroyed without Run having finished.
    Shutdown();
}

int DesktopApp::Run() {
    if (Init())
        while (Frame()) {
        }
    // Also reached when Init fails part way, so Shutdown has to cope with members that were never
    // made.
    Shutdown();
    return exit_code_;
}

bool DesktopApp::Init() {
    ChooseContent(options_.content);
    std::string scene = options_.scene;
    if (scene.empty()) scene = RunnerOptions::StartScene(options_.extra);

    // The phone's back key reaches the game as a key (SDLK_AC_BACK) instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        Log::Error(Str("SDL does not start: ", SDL_GetError()));
        exit_code_ = 1;
        return false;
    }
    // Set only after SDL_Init succeeds, so that Shutdown calls SDL_Quit just when there is
    // something to quit.
    sdl_ = true;
    // Gamepads are a bonus: without them the keyboard, mouse and touch still play.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(Str("Gamepads are not read: ", SDL_GetError()));

    window_ = std::make_unique<DesktopWindow>();
    WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.fullscreen = options_.fullscreen;
    if (!window_->Open(wo)) {
        exit_code_ = 1;
        return false;
    }
    // The renderer comes after the window, whose GL context it draws with.
    renderer_ = std::make_unique<GlRenderer>();
    if (!renderer_->Init()) {
        Log::Error("The renderer does not start; see the lines above");
        exit_code_ = 1;
        return false;
    }
    // A scale from the command line wins over the setting, which itself falls back to 1.
    renderer_->SetRenderScale(float(options_.render_scale ? *options_.render_scale
                                                          : Settings::GetNumber("render.scale", 1.0)));

    // The device's services, for the window's life; the engine, the input and the overlays go first.
    services_ = std::make_unique<Services>();
    // A given seed makes the random numbers repeat from run to run.
    Random::InitState(options_.seed ? *options_.seed : std::random_device{}());
    if (options_.dev) Application::OverrideDevelopmentBuild(true);
    Application::SetUrlOpener(std::make_unique<SdlUrlOpener>());
    std::string prefs = options_.prefs.empty() ? PlayerPrefs::DefaultPath() : options_.prefs;
    PlayerPrefs::Open(prefs);
    // A missing sound device does not stop the run: Audio just keeps the backend it had.
    if (auto al = OpenAlBackend::Open()) Audio::SetBackend(std::move(al));

    engine_ = std::make_unique<Engine>(*services_);
    Animator::SetApplyPoses(true);
    // Applied once the engine exists but before the scene loads. A bad value does not end the
    // loop, so several mistakes are all reported in one run; the exit code stops Init further
    // down.
    for (auto& [option, value] : options_.extra) {
        std::string error;
        if (!option->apply(value, error)) {
            Log::Error(Str(option->option, " ", value, ": ", error));
            exit_code_ = 2;
        }
    }
    LocalAdOptions ads = LocalAdOptions::FromSettings();
    // Here a person closes the advert, with the overlay's button.
    ads.close_by_itself = false;
    AdSdk::Install(std::make_unique<LocalAdSdk>(ads));
    auto rate_dialog = std::make_unique<DesktopRateDialog>();
    // RatePrompt owns the dialog from the next line on. This plain pointer is taken before the
    // move and must not be deleted here.
    rate_ = rate_dialog.get();
    RatePrompt::SetDialog(std::move(rate_dialog));
    ad_overlay_ = std::make_unique<AdOverlay>();

    input_ = std::make_unique<DesktopInput>(*window_);
    input_->AddOverlay(*ad_overlay_);
    input_->AddOverlay(*rate_);

    drawable_ = window_->DrawableSize();
    EventSystem::SetScreenSize(glm::vec2(drawable_));
    if (const auto& in = options_.safe_area) EventSystem::SetSafeInsets((*in)[0], (*in)[1], (*in)[2], (*in)[3]);
    if (!options_.dump.empty() && !(dump_file_ = std::fopen(options_.dump.c_str(), "w"))) {
        Log::Error(Str("Cannot write the dump file ", options_.dump));
        exit_code_ = 2;
    }
    // Commands from standard input (`--script -`) may ask for dumps at any time.
    if (dump_file_ || script_.MayDump())
        dumper_ = std::make_unique<StateDumper>(dump_file_ ? dump_file_ : stdout, automation_.dumps);
    player_ = std::make_unique<ScriptPlayer>(script_.Player(FixedFps, [this] { dumper_->Write(); }));
    script_running_ = script_.given();

    // Bad options and an unwritable dump file were only noted above; they end the run here, before
    // a scene is loaded.
    if (exit_code_ != 0) return false;
    if (!SceneBuilder::LoadActiveScene(*engine_, scene)) {
        Log::Error(Str("Scene '", scene, "' does not load from ", Content::Root()));
        exit_code_ = 1;
        return false;
    }

    fixed_ = options_.FixedClock();
    SceneManager::WaitForLoads = fixed_;
    // Without a screen to watch, a fixed clock runs as fast as the machine draws; in a window it keeps
    // to real time.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver may be null, and a string_view cannot be made from null, hence the test before
    // the comparison.
    flat_out_ = fixed_ && driver && std::string_view(driver) == "offscreen";
    clock_ = FrameClock(FrameClock::Period(window_->RefreshRate()));
    clock_.Start(Clock::now());
    dt_ = fixed_ ? 1.0f / FixedFps : clock_.period();
    // 0 stands for no limit by time; Frame tests for it.
    end_frame_ = options_.seconds ? ScriptPlayer::FramesFor(*options_.seconds, FixedFps) : 0;
    record_from_ = ScriptPlayer::FramesFor(options_.record_from, FixedFps);
    record_to_ = ScriptPlayer::FramesFor(options_.record_to, FixedFps);
    // The delay is in whole milliseconds: recording every second frame gives 2 * 1000 / 60 = 33.
    // The picture size is fixed here, so frames drawn after a resize are refused.
    if (!options_.record.empty())
        recording_ = std::make_unique<AnimatedPng>(window_->DrawableSize(),
                                                   std::max(1, options_.record_every * 1000 / FixedFps));
    running_ = true;
    return true;
}

void DesktopApp::UpdateBackground() {
    // A run on the fixed clock is the same on any machine, in front or not; only the system's word counts.
    bool background = app_background_ || (!fixed_ && (!focused_ || minimised_));
    // Several events can report the same change, such as the will-enter and did-enter pair; the
    // lifecycle hears of it once.
    if (background == lifecycle_.background()) return;
    if (background) {
        // A key held now may be let go while another app is in front, and that release would not
        // arrive here.
        input_->ReleaseAll();
        lifecycle_.EnterBackground();
    } else {
        lifecycle_.EnterForeground();
        // The time away is not a step of the game.
        clock_.Resume();
    }
}

// Forced makes a new context itself; otherwise one is already there and the window only takes it
// over. Either way the GL objects of the old context are gone, so the renderer must rebuild before
// the next draw. Failure ends the run with exit code 1.
bool DesktopApp::RebuildGl(bool forced) {
    if (forced && !window_->RecreateContext()) {
        exit_code_ = 1;
        running_ = false;
        return false;
    }
    if (!forced) window_->AdoptCurrentContext();
    if (!renderer_->RebuildAfterContextLoss()) {
        Log::Error("The renderer does not start again in the new GL context; see the lines above");
        exit_code_ = 1;
        running_ = false;
        return false;
    }
    Log::Info("GL context lost: programs, buffers, textures and glyph pages made again");
    return true;
}

void DesktopApp::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    // Done even on the fixed clock, where losing focus does not count as going to
                    // the background.
                    input_->ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimised_ = true;
                    input_->ReleaseAll();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimised_ = false;
                    break;
                default:
                    break;
            }
            UpdateBackground();
            return;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // app_background_ counts on the fixed clock too, unlike focus; minimised_ also stops
            // the ordinary drawing and slows the pace.
            app_background_ = minimised_ = true;
            UpdateBackground();
            return;
        case SDL_APP_WILLENTERFOREGROUND:
            // The return is acted on at the did-enter event that follows.
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            app_background_ = minimised_ = false;
            UpdateBackground();
            return;
        case SDL_APP_TERMINATING:
            lifecycle_.Terminating();
            return;
        case SDL_APP_LOWMEMORY:
            lifecycle_.LowMemory([this] { renderer_->DropUnused(); });
            return;
        case SDL_RENDER_DEVICE_RESET:
            // A phone made a new GL context for the window: the old one went with everything in it.
            RebuildGl(false);
            return;
        default:
            break;
    }
    // Input reaching the window means it is in front, even where no window manager says so.
    bool press = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN;
    if (press && !focused_) {
        focused_ = true;
        UpdateBackground();
    }
    // Only events not dealt with above get here; window and app events have returned by now.
    input_->Handle(e);
}

void DesktopApp::PushSimulated() {
    using Event = DesktopOptions::Simulated::Event;
    // Entries are taken strictly in list order, so a later time placed first holds back those
    // behind it. The events go through SDL's own queue, and Frame handles them in the same pass as
    // real ones.
    for (; next_simulated_ < options_.simulate.size() &&
           frames_ >= ScriptPlayer::FramesFor(options_.simulate[next_simulated_].at, FixedFps);
         ++next_simulated_) {
        auto push = [](Uint32 type) {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        };
        switch (options_.simulate[next_simulated_].event) {
            case Event::Background:
                push(SDL_APP_WILLENTERBACKGROUND);
                push(SDL_APP_DIDENTERBACKGROUND);
                break;
            case Event::Foreground:
                push(SDL_APP_WILLENTERFOREGROUND);
                push(SDL_APP_DIDENTERFOREGROUND);
                break;
            case Event::LowMemory:
                push(SDL_APP_LOWMEMORY);
                break;
            case Event::Terminating:
                push(SDL_APP_TERMINATING);
                break;
            case Event::GlReset:
                // As a phone does: a new context, then the event saying so.
                if (!window_->RecreateContext()) {
                    exit_code_ = 1;
                    running_ = false;
                    return;
                }
                push(SDL_RENDER_DEVICE_RESET);
                break;
            case Event::Back:
                // Press and release are queued together, so the game gets a whole key stroke
                // within one frame.
                for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
                    SDL_Event e{};
                    e.type = type;
                    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
                    e.key.keysym.sym = SDLK_AC_BACK;
                    e.key.windowID = SDL_GetWindowID(window_->sdl());
                    SDL_PushEvent(&e);
                }
                break;
        }
    }
}

// A positive result from Advance is the number of frames to run before asking again: after 3, the
// next call comes on the fourth frame, as Frame counts down after each engine step. Zero ends the
// script but not the game, which runs on until something else stops it.
bool DesktopApp::RunScript() {
    // The script's commands that are due go in before the frame, as the headless runner does.
    while (script_running_ && script_frames_ == 0) {
        std::string error;
        script_frames_ = player_->Advance(error);
        if (script_frames_ < 0) {
            Log::Error(Str("Script ", script_.Label(), " ", error));
            // 2 for a line that is wrong in itself, 3 for a script that failed in another way.
            exit_code_ = player_->bad_line() ? 2 : 3;
            running_ = false;
        }
        if (script_frames_ <= 0) {
            script_running_ = false;
            script_frames_ = 0;
        }
    }
    return running_;
}

bool DesktopApp::ShotDue() const {
    // Looks only at the next moment in the list, so the times must be in rising order.
    return next_shot_ < options_.screenshot_at.size() &&
           frames_ >= ScriptPlayer::FramesFor(options_.screenshot_at[next_shot_], FixedFps);
}

void DesktopApp::Draw(bool last_frame, bool shot_due, bool record_due) {
    // With draw_every at 3, frames 3, 6 and 9 are drawn. A due screenshot or recorded frame is
    // drawn even while minimised; the last frame alone is not.
    bool draw = (!minimised_ && (frames_ % options_.draw_every == 0 || last_frame)) || shot_due || record_due;
    if (!draw || drawable_.x <= 0 || drawable_.y <= 0) {
        // A window without pixels has nothing to save; the run must still end.
        if (draw) {
            for (; ShotDue(); ++next_shot_) {
                Log::Error(Str("Screenshot at ", options_.screenshot_at[next_shot_], " s: the window has no pixels"));
                exit_code_ = 1;
            }
        }
        return;
    }
    renderer_->Render(drawable_);
    UiRenderer& ui = renderer_->ui();
    ui.Begin(glm::vec2(drawable_));
    // Drawn after the game and in this order, so the rate dialog lies on top of the advert.
    if (ad_overlay_->Active()) ad_overlay_->Draw(ui, glm::vec2(drawable_));
    if (rate_->Active()) rate_->Draw(ui, glm::vec2(drawable_));
    if (options_.dev) {
        float unit = float(std::min(drawable_.x, drawable_.y)) / 40.0f;
        ui.Label(Str(int(std::lround(fps_)), " fps  ", renderer_->draw_calls(), " draws"),
                 {{0, 0}, {float(drawable_.x) - unit * 0.5f, float(drawable_.y) - unit * 0.5f}}, unit,
                 TextAnchor::UpperRight, Color::Yellow());
    }
    ui.End();
    // Read after the overlays and the frame rate label, so they are in the picture, and before the
    // swap, after which the back buffer's content is undefined.
    if (record_due && !recording_->AddFrameFromScreen(drawable_)) exit_code_ = 1;
    bool wanted = input_->TakeScreenshotRequest();
    // One frame can cover several moments closer together than a frame.
    for (; ShotDue(); ++next_shot_)
        if (!Screenshot::Save(options_.ScreenshotAt(options_.screenshot_at[next_shot_]), drawable_)) exit_code_ = 1;
    // The single screenshot is of the last frame, and only when no moments were listed; the listed
    // ones are saved above.
    if (last_frame && !options_.screenshot.empty() && options_.screenshot_at.empty()) {
        if (!Screenshot::Save(options_.screenshot, drawable_)) exit_code_ = 1;
    } else if (wanted) {
        // A shot asked for during play uses the given name only if no frame limit or listed moment
        // has a claim on it. Its failure leaves the exit code alone.
        bool named = options_.frames == 0 && options_.screenshot_at.empty() && !options_.screenshot.empty();
        Screenshot::Save(named ? options_.screenshot : Screenshot::DefaultName(), drawable_);
    }
    window_->Swap();
}

void DesktopApp::Pace(Clock::time_point frame_start) {
    // Where the swap does not wait for the display, the clock does.
    if (!flat_out_) {
        // A sixtieth of a second on the fixed clock, a thirtieth while minimised, otherwise the
        // display's own period.
        float target = fixed_ ? dt_ : minimised_ ? 1.0f / 30.0f : clock_.period();
        auto busy = std::chrono::duration<float>(Clock::now() - frame_start).count();
        // The 3 % slack tells whether the swap already waited: at 60 Hz a frame that took 16.3 of
        // its 16.7 ms gets no extra sleep.
        if (busy < target * 0.97f) std::this_thread::sleep_for(std::chrono::duration<float>(target - busy));
    }
    // Ticked after the sleep, so the step covers the whole frame. On the fixed clock it only feeds
    // the frame rate shown.
    float step = clock_.Tick(Clock::now());
    if (!fixed_) dt_ = step;
    float real = clock_.last_real();
    // The first reading is taken whole, later ones count for a twentieth: at 60 fps, one frame at
    // 30 gives 57 + 1.5 = 58.5.
    if (real > 0) fps_ = fps_ == 0 ? 1.0f / real : fps_ * 0.95f + 0.05f / real;
}

bool DesktopApp::Frame() {
    if (!running_) return false;
    auto frame_start = Clock::now();
    PushSimulated();
    SDL_Event e;
    while (running_ && SDL_PollEvent(&e)) HandleEvent(e);
    // Events may have closed the window or failed to rebuild GL; no engine step follows then.
    if (!running_) return false;
    glm::ivec2 size = window_->DrawableSize();
    // An empty size is ignored, so the interface keeps its last real layout.
    if (size != drawable_ && size.x > 0 && size.y > 0) {
        drawable_ = size;
        EventSystem::SetScreenSize(glm::vec2(drawable_));
    }
    if (!RunScript() || !running_) return false;

    // Real time, unless the clock is fixed; a long stall (a debugger, a dragged window) counts as one
    // second at most, the time in the background not at all.
    engine_->Frame(dt_);
    if (script_frames_ > 0) --script_frames_;
    if (Application::quitRequested()) running_ = false;
    // Counted before the tests below, so the first frame drawn is number 1.
    ++frames_;
    bool last_frame =
        (options_.frames > 0 && frames_ >= options_.frames) || (end_frame_ > 0 && frames_ >= end_frame_);
    // The end is left out: from 60 to 120 with every second frame records 60, 62 and so on to 118,
    // which makes 30 pictures.
    const bool record_due = recording_ && frames_ >= record_from_ && frames_ < record_to_ &&
                            (frames_ - record_from_) % options_.record_every == 0;
    Draw(last_frame, ShotDue(), record_due);
    // Draw moves next_shot_ on, so this can only be asked after it; the last listed screenshot
    // ends the run.
    if (!options_.screenshot_at.empty() && next_shot_ == options_.screenshot_at.size()) last_frame = true;
    if (recording_ && frames_ >= record_to_) {
        if (!recording_->Finish(options_.record)) exit_code_ = 1;
        // Dropped once written, which also keeps the tests above from recording or finishing it
        // again.
        recording_.reset();
        last_frame = true;
    }
    if (last_frame) running_ = false;
    Pace(frame_start);
    return running_;
}

void DesktopApp::Shutdown() {
    // The closing dump needs a live engine, so it comes before anything is taken down; a failed
    // run writes none.
    if (dump_file_ && exit_code_ == 0 && dumper_ && engine_) dumper_->Write();
    dumper_.reset();
    // Closed only after the dumper, which was given this file, is gone.
    if (dump_file_) std::fclose(dump_file_);
    dump_file_ = nullptr;
    player_.reset();
    recording_.reset();
    // Input was given references to the window and the advert overlay, so it goes before both.
    input_.reset();
    ad_overlay_.reset();
    // Sources stop with the engine, before the device goes with the services.
    engine_.reset();
    // The services are made just before the prefs are opened, so they tell whether there is
    // anything to close.
    if (services_) PlayerPrefs::Close();
    // RatePrompt owns the dialog; only the pointer is forgotten here.
    rate_ = nullptr;
    services_.reset();
    // The renderer goes while the window, and with it the GL context, is still there.
    renderer_.reset();
    window_.reset();
    if (sdl_) SDL_Quit();
    sdl_ = false;
    running_ = false;
}

int RunDesktop(int argc, char** argv, Automation& automation) {
    std::string error;
    auto options = DesktopOptions::Parse(argc, argv, automation.options, error);
    if (!options) {
        // Usage goes to the error stream with exit code 2 after a mistake, but to standard output
        // with 0 when it was asked for.
        std::fprintf(stderr, "vantrel: %s\n%s", error.c_str(), DesktopOptions::Usage(automation.options).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(DesktopOptions::Usage(automation.options).c_str(), stdout);
        return 0;
    }
    HostScript script;
    if (std::string problem; !script.Read(options->script, problem)) {
        std::fprintf(stderr, "vantrel: %s\n", problem.c_str());
        return 2;
    }
    Log::SetEcho(true);
    // The app is a temporary: Run has its result before the destructor runs.
    return DesktopApp(std::move(*options), std::move(script), automation).Run();
}

}  // namespace vantrel
