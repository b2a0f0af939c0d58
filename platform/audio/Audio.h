#pragma once
// The audio service: the backend that makes the sound, the sources that are live, and the record of clips
// started (the headless runner's "sounds"). Each frame, after the game's work, it advances every voice by the
// real frame time and hands the backend their state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"

namespace vantrel {

class AudioClip;
class AudioSource;

class Audio {
public:
    // A HeadlessAudioBackend until another is set.
    static AudioBackend& Backend();
    // Moves every playing voice to the new backend at its current position, then releases the old one.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);

    // Names of the clips started (Play and PlayOneShot) since `cursor`, oldest first, and the cursor moved
    // past them. Each reader keeps its own cursor (0: from the start); reading clears nothing. The record keeps
    // the latest MaxStartedRecord starts, so a reader further behind than that misses the oldest.
    static std::vector<std::string> StartedClipsSince(uint64_t& cursor);
    // How many clips have started: a cursor that skips everything before now.
    static uint64_t StartedClipCount();
    static constexpr size_t MaxStartedRecord = 4096;

    static size_t LiveSourceCount();

    // The volume of a group of sources (0 to 1, clamped), on top of each source's own and the listener's.
    static void SetGroupVolume(AudioGroup group, float volume);
    static float GroupVolume(AudioGroup group) { return group_volume_[group == AudioGroup::Music ? 1 : 0]; }

private:
    friend class AudioSource;
    friend class AudioListener;
    friend class AudioSystem;
    static void Step(double real_dt);
    static void Register(AudioSource& source);
    static void Unregister(AudioSource& source);
    static uint64_t NewVoiceId();
    static void NoteStarted(const std::shared_ptr<const AudioClip>& clip);
    static void ListenerChanged();
    static inline float group_volume_[2] = {1, 1};
};

}  // namespace vantrel
