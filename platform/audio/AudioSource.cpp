/*
 * Runs a source's main voice and its one-shots. Each start takes a new id, enters the audio
 * service's record and is announced to the backend; Advance then moves the voices on once per
 * frame and drops those the backend reports as played out. A main voice id of 0 means that voice
 * is idle, while a one-shot lasts as long as its place in the list. One pause flag covers them
 * all.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(AudioSource);

namespace {
float Unit(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;
}
}  // namespace

AudioSource::~AudioSource() {
    // A device backend would otherwise keep sounding voices whose source is gone.
    if (main_.id || !one_shots_.empty()) Stop();
}

void AudioSource::Visit(Fields& f) {
    f("clip", clip);
    f("volume", volume);
    f("group", group);
    f("pitch", pitch);
    f("mute", mute);
    f("loop", loop);
    f("play_on_awake", play_on_awake);
}

void AudioSource::EngineEnable() {
    Audio::Register(*this);
    if (play_on_awake && clip) Play();
}

void AudioSource::EngineDisable() {
    Stop();
    Audio::Unregister(*this);
}

AudioVoice AudioSource::Describe(const Voice& voice, bool main) const {
    AudioVoice v;
    v.id = voice.id;
    v.clip = voice.clip.get();
    // Each factor is limited to 0 to 1 by itself, so a scale of 2 cannot make up for a volume of
    // 0.5: at full group volume the product stays 0.5.
    v.volume = mute ? 0.0f : Unit(volume) * Unit(voice.scale) * Audio::GroupVolume(group);
    v.pitch = pitch > 0 ? pitch : 0.0f;
    v.loop = main && loop;
    v.paused = paused_ || AudioListener::pause();
    v.time = voice.time;
    return v;
}

bool AudioSource::Start(Voice& voice, std::shared_ptr<const AudioClip> what, float scale) {
    if (!live()) {
        Log::Warning(Str("AudioSource on ", gameObject().Path(), ": cannot play while disabled or inactive"));
        return false;
    }
    if (!what) {
        Log::Warning(Str("AudioSource on ", gameObject().Path(), ": nothing to play (no clip)"));
        return false;
    }
    voice.id = Audio::NewVoiceId();
    voice.clip = std::move(what);
    voice.time = 0;
    voice.scale = scale;
    Audio::NoteStarted(voice.clip);
    return true;
}

void AudioSource::Play() {
    // The old voice must be stopped while its id is still known. This comes before the checks in
    // Start, so a refused Play still silences the main voice.
    if (main_.id) Audio::Backend().StopVoice(main_.id);
    main_ = {};
    if (!Start(main_, clip.shared(), 1)) return;
    // Cleared before Describe, which copies the flag into the new voice. One-shots that were
    // paused resume too.
    paused_ = false;
    Audio::Backend().BeginVoice(Describe(main_, true));
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> one_shot, float volume_scale) {
    Voice voice;
    if (!Start(voice, std::move(one_shot), volume_scale)) return;
    // The pause flag is left alone, so a one-shot started on a paused source is held until the
    // flag clears.
    Audio::Backend().BeginVoice(Describe(voice, false));
    one_shots_.push_back(std::move(voice));
}

void AudioSource::Stop() {
    AudioBackend& backend = Audio::Backend();
    if (main_.id) backend.StopVoice(main_.id);
    main_ = {};
    for (Voice& v : one_shots_) backend.StopVoice(v.id);
    one_shots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    // With no voice to hold, the flag stays off; otherwise the next one-shot would start paused.
    if (main_.id || !one_shots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (main_.id != 0 || !one_shots_.empty());
}

void AudioSource::SetTime(float seconds) {
    if (!main_.id) return;
    // A negative or NaN argument fails the comparison and seeks to 0.
    main_.time = std::clamp(double(seconds > 0 ? seconds : 0), 0.0, double(main_.clip->length()));
}

void AudioSource::Advance(double real_dt) {
    // Most sources are silent most of the time: nothing to move on, and no backend to ask.
    if (!main_.id && one_shots_.empty()) {
        paused_ = false;
        return;
    }
    AudioBackend& backend = Audio::Backend();
    const bool held = paused_ || AudioListener::pause();
    const double rate = pitch > 0 ? pitch : 0.0;
    auto step = [&](Voice& v, bool main) {
        if (!held) {
            v.time += real_dt * rate;
            // In a 2 second clip, 2.1 wraps to 0.1; fmod also copes with a step longer than the
            // whole clip.
            if (main && loop) v.time = std::fmod(v.time, double(v.clip->length()));
        }
        // The backend is told even while the voice is held, so changes to volume, mute or pause
        // still reach it.
        return backend.UpdateVoice(Describe(v, main));
    };
    if (main_.id && !step(main_, true)) main_ = {};
    // The predicate advances the voice as well as judging it, which works because erase_if calls
    // it exactly once per element.
    std::erase_if(one_shots_, [&](Voice& v) { return !step(v, false); });
    if (!main_.id && one_shots_.empty()) paused_ = false;
}

}  // namespace vantrel
