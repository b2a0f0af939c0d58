/*
 * Holds three percentages in static fields, passes them to the audio groups and the joystick as
 * factors, and keeps them in PlayerPrefs. Each setter clamps, applies and then stores; Load clamps
 * what it reads but writes nothing back.
 */
#include "core/GameSettings.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/input/Joystick.h"
#include "platform/prefs/PlayerPrefs.h"

namespace vantrel {

namespace {
int Volume(int v) { return std::clamp(v, 0, 100); }
int Sens(int v) { return std::clamp(v, GameSettings::MinSensitivity, GameSettings::MaxSensitivity); }
}  // namespace

void GameSettings::Load() {
    music = Volume(PlayerPrefs::GetInt(MusicKey, DefaultVolume));
    effects = Volume(PlayerPrefs::GetInt(EffectsKey, DefaultVolume));
    sensitivity = Sens(PlayerPrefs::GetInt(SensitivityKey, DefaultSensitivity));
    Apply();
}

// Sends all three values whichever one changed, scaled so that 100 percent is a factor of 1: a
// volume of 50 gives 0.5, a sensitivity of 200 gives 2.
void GameSettings::Apply() {
    Audio::SetGroupVolume(AudioGroup::Music, float(music) / 100.0f);
    Audio::SetGroupVolume(AudioGroup::Effects, float(effects) / 100.0f);
    Joystick::sensitivity = float(sensitivity) / 100.0f;
}

void GameSettings::Store(const char* key, int value) {
    // Setting an unchanged value again costs no save. HasKey comes first so that a key not yet
    // stored is written whatever GetInt returns for it.
    if (PlayerPrefs::HasKey(key) && PlayerPrefs::GetInt(key) == value) return;
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}

void GameSettings::SetMusic(int percent) {
    music = Volume(percent);
    Apply();
    Store(MusicKey, music);
}

void GameSettings::SetEffects(int percent) {
    effects = Volume(percent);
    Apply();
    Store(EffectsKey, effects);
}

void GameSettings::SetSensitivity(int percent) {
    sensitivity = Sens(percent);
    Apply();
    Store(SensitivityKey, sensitivity);
}

}  // namespace vantrel
