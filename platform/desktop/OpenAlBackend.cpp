/*
 * Plays each game voice on its own OpenAL source and keeps voices_ and buffers_ in step:
 * BeginVoice takes a counted buffer for the clip, Drop gives it back. UpdateVoice is the steady
 * call: it applies volume, pitch and pause, and its false return says the voice is over. A voice
 * that got no source is not in voices_ and is timed by the game's clock. Release tears everything
 * down, after which new voices are ignored.
 */
#include "platform/desktop/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"

namespace vantrel {

namespace {
// OpenAL takes no zero or negative pitch; a voice at 0 is held paused instead.
constexpr float MinPitch = 0.01f;
constexpr float MaxPitch = 8.0f;
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        Log::Warning("Audio: no sound device opens; the game plays silently");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        Log::Warning("Audio: the sound device gives no context; the game plays silently");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    auto backend = std::unique_ptr<OpenAlBackend>(new OpenAlBackend());
    backend->device_ = device;
    backend->context_ = context;
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        // Both entry points are kept or neither, so SetDevicePaused needs to test only
        // pause_device_.
        if (pause && resume) {
            backend->pause_device_ = reinterpret_cast<void (*)()>(pause);
            backend->resume_device_ = reinterpret_cast<void (*)()>(resume);
        }
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::Info(Str("Audio: OpenAL on ", name ? name : "an unnamed device"));
    return backend;
}

OpenAlBackend::~OpenAlBackend() {
    Release();
}

OpenAlBackend::Voice* OpenAlBackend::FindVoice(uint64_t id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

// Clips are matched by address, so voices playing the same clip share one buffer and users counts
// them; each call needs one Unuse.
unsigned OpenAlBackend::Acquire(const AudioClip& clip) {
    for (Buffer& b : buffers_)
        if (b.clip == &clip) {
            ++b.users;
            return b.id;
        }
    buffers_.push_back({&clip, 0, 1});
    Buffer& b = buffers_.back();
    // Clears any earlier error, so the check after the upload speaks only for these calls.
    alGetError();
    alGenBuffers(1, &b.id);
    ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto& samples = clip.samples();
    alBufferData(b.id, format, samples.data(), ALsizei(samples.size() * sizeof(int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning(
            Str("Audio: clip '", clip.name(), "' cannot be handed to the sound device; it plays silently"));
    }
    // A clip that failed keeps its entry, so Drop can balance the count and voices sharing it do
    // not try again.
    return b.id;
}

void OpenAlBackend::Unuse(const AudioClip* clip) {
    auto it =
        std::find_if(buffers_.begin(), buffers_.end(), [clip](const Buffer& b) { return b.clip == clip; });
    if (it == buffers_.end()) return;
    // Kept no longer than a voice plays it: a clip freed later may hand its address to another.
    if (--it->users > 0) return;
    // OpenAL refuses to delete a buffer that a source still holds, so Drop detaches it before
    // coming here.
    alDeleteBuffers(1, &it->id);
    *it = buffers_.back();
    buffers_.pop_back();
}

void OpenAlBackend::Apply(unsigned source, const AudioVoice& voice) {
    // A volume that is not finite becomes silence and such a pitch becomes normal speed; a pitch
    // of 0 is raised to 0.01 and a pitch of 20 lowered to 8.
    float volume = std::isfinite(voice.volume) ? std::clamp(voice.volume, 0.0f, 1.0f) : 0.0f;
    float pitch = std::isfinite(voice.pitch) ? std::clamp(voice.pitch, MinPitch, MaxPitch) : 1.0f;
    alSourcef(source, AL_GAIN, volume);
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::BeginVoice(const AudioVoice& voice) {
    if (!context_ || !voice.clip) return;
    // An id begun again starts over: its old source goes first, so ids stay unique in voices_.
    if (FindVoice(voice.id)) Drop(voice.id);
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        // Out of sources: the voice stays silent and ends on the game's clock instead.
        if (!warned_sources_)
            Log::Warning("Audio: the sound device has no free voice; some sounds are skipped");
        warned_sources_ = true;
        return;
    }
    alSourcei(source, AL_BUFFER, ALint(Acquire(*voice.clip)));
    // Relative to the listener, with the position left at the origin, the sound has no direction
    // or distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    Apply(source, voice);
    float length = voice.clip->length();
    if (voice.time > 0 && length > 0) {
        // With a 2 s clip and a time of 5, a loop starts at 1 s and a one-shot at its end, 2 s.
        double at = voice.loop ? std::fmod(voice.time, double(length)) : std::min(voice.time, double(length));
        alSourcef(source, AL_SEC_OFFSET, float(at));
    }
    // A voice not started here stays AL_INITIAL, and UpdateVoice starts it once the hold ends.
    if (!voice.paused && voice.pitch > 0) alSourcePlay(source);
    voices_.push_back({voice.id, source, voice.clip});
}

bool OpenAlBackend::UpdateVoice(const AudioVoice& voice) {
    Voice* found = FindVoice(voice.id);
    if (!found) {
        // A voice the device could not take: it lasts as long as the game's clock says.
        return voice.loop || (voice.clip && voice.time < double(voice.clip->length()));
    }
    ALuint source = found->source;
    Apply(source, voice);
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    bool hold = voice.paused || !(voice.pitch > 0);
    if (state == AL_STOPPED) {
        if (voice.loop) {
            alSourcePlay(source);
            return true;
        }
        // The one-shot has run out; dropping it frees the source for another voice.
        Drop(voice.id);
        return false;
    }
    if (hold && state == AL_PLAYING) alSourcePause(source);
    if (!hold && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(source);
    return true;
}

void OpenAlBackend::Drop(uint64_t id) {
    Voice* found = FindVoice(id);
    if (!found) return;
    ALuint source = found->source;
    // Copied out because the last voice overwrites *found before Unuse needs the clip.
    const AudioClip* clip = found->clip;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    *found = voices_.back();
    voices_.pop_back();
    Unuse(clip);
}

void OpenAlBackend::StopVoice(uint64_t id) {
    Drop(id);
}

void OpenAlBackend::SetListener(float volume, bool paused) {
    if (!context_) return;
    alListenerf(AL_GAIN, std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
    // Resuming waits for the next update, which knows which voices are paused on their own.
    if (paused)
        for (const Voice& v : voices_) alSourcePause(v.source);
}

void OpenAlBackend::SetDevicePaused(bool paused) {
    if (!device_ || paused == device_paused_) return;
    // Remembered even where the extension is missing, so a repeated call returns at once.
    device_paused_ = paused;
    if (!pause_device_) return;
    // Back to their own types, as they were handed out.
    auto device = static_cast<ALCdevice*>(device_);
    if (paused)
        reinterpret_cast<LPALCDEVICEPAUSESOFT>(pause_device_)(device);
    else
        reinterpret_cast<LPALCDEVICERESUMESOFT>(resume_device_)(device);
    Log::Info(paused ? "Audio: sound device paused" : "Audio: sound device resumed");
}

void OpenAlBackend::Release() {
    // A null context marks a finished Release, so the destructor may call it again.
    if (!context_) return;
    if (device_paused_ && resume_device_)
        reinterpret_cast<LPALCDEVICERESUMESOFT>(resume_device_)(static_cast<ALCdevice*>(device_));
    device_paused_ = false;
    while (!voices_.empty()) Drop(voices_.back().id);
    for (Buffer& b : buffers_) alDeleteBuffers(1, &b.id);
    buffers_.clear();
    // A context should not be destroyed while current, and a device does not close while it has
    // contexts, so the order is fixed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
    context_ = device_ = nullptr;
}

}  // namespace vantrel
