/*
 * Holds the game still while the app is out of sight and restores it afterwards. The background_
 * flag pairs the two calls, so a repeated event cannot overwrite the remembered time scale and
 * listener pause with the stopped values.
 */
#include "platform/system/AppLifecycle.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/time/Time.h"

namespace vantrel {

void AppLifecycle::Save() {
    ++saves_;
    // A write that fails is logged by the store, which keeps the changes for its next save.
    PlayerPrefs::Save();
}

void AppLifecycle::EnterBackground() {
    if (background_) return;
    background_ = true;
    Save();
    // Must be read before the stops below, or 0 and true would be remembered.
    saved_scale_ = Time::timeScale();
    saved_listener_pause_ = AudioListener::pause();
    Time::SetTimeScale(0);
    AudioListener::SetPause(true);
    Audio::Backend().SetDevicePaused(true);
    Log::Info("App in the background: progress saved, game and sound paused");
}

void AppLifecycle::EnterForeground() {
    if (!background_) return;
    background_ = false;
    Audio::Backend().SetDevicePaused(false);
    // A scale still at 0 counts as untouched: a remembered 0.5 returns, while a 1 set meanwhile
    // stays.
    if (Time::timeScale() == 0) Time::SetTimeScale(saved_scale_);
    if (AudioListener::pause()) AudioListener::SetPause(saved_listener_pause_);
    Log::Info("App back in front: game resumed");
}

void AppLifecycle::Terminating() {
    Save();
    Log::Info("App ending: progress saved");
}

void AppLifecycle::LowMemory(const std::function<void()>& drop_caches) {
    if (drop_caches) drop_caches();
    Log::Warning("Memory is short: copies that can be rebuilt were let go");
}

}  // namespace vantrel
