#include "platform/audio/HeadlessAudioBackend.h"

#include "platform/audio/AudioClip.h"

namespace vantrel {

void HeadlessAudioBackend::BeginVoice(const AudioVoice& voice) {
    voices_.insert(voice.id);
}

bool HeadlessAudioBackend::UpdateVoice(const AudioVoice& voice) {
    // A hair of tolerance, so a clip of n frames ends after n frame times despite rounding in the sum.
    bool playing = voice.loop || voice.time + 1e-6 < voice.clip->length();
    if (!playing) voices_.erase(voice.id);
    return playing;
}

void HeadlessAudioBackend::SetListener(float volume, bool paused) {
    listener_volume_ = volume;
    listener_paused_ = paused;
}

}  // namespace vantrel
