#pragma once
// What makes the sound: the audio service hands a backend every voice's state once per frame, and the
// backend says when a voice has played out. Headless runs use HeadlessAudioBackend; a device backend plugs in
// behind the same calls.
#include <cstdint>

namespace vantrel {

class AudioClip;

struct AudioVoice {
    // Unique for the process; never 0.
    uint64_t id = 0;
    // Alive at least until the voice is stopped or reported finished.
    const AudioClip* clip = nullptr;
    // 0 to 1: the source's volume times a one-shot's scale, 0 while muted. The listener volume is separate.
    float volume = 1;
    // Playback rate, 0 or more.
    float pitch = 1;
    bool loop = false;
    // The source is paused or the listener is.
    bool paused = false;
    // Seconds into the clip on the game's clock; a device backend may follow its own, within a frame.
    double time = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // A voice starts from voice.time.
    virtual void BeginVoice(const AudioVoice& voice) = 0;
    // Once per frame, after the game's frame, for every voice begun and not stopped. Returns false once the
    // voice has played out; it is then not mentioned again.
    virtual bool UpdateVoice(const AudioVoice& voice) = 0;
    virtual void StopVoice(uint64_t id) = 0;
    // The global volume (0 to 1) and the global pause.
    virtual void SetListener(float volume, bool paused) = 0;
    // The whole device stops mixing (the app is in the background) or starts again; voices keep their place.
    virtual void SetDevicePaused(bool paused) { (void)paused; }
    // Stops every voice and lets go of the device; the backend gets no further calls.
    virtual void Release() = 0;
};

}  // namespace vantrel
