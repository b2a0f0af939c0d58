#include "platform/audio/HeadlessAudioBackend.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"

namespace vantrel {

void HeadlessAudioBackend::BeginVoice(const AudioVoice& voice) {
    if (std::find(voices_.begin(), voices_.end(), voice.id) == voices_.end()) voices_.push_back(voice.id);
}

void HeadlessAudioBackend::Forget(uint64_t id) {
    auto it = std::find(voices_.begin(), voices_.end(), id);
    if (it == voices_.end()) return;
    *it = voices_.back();
    voices_.pop_back();
}

bool HeadlessAudioBackend::UpdateVoice(const AudioVoice& voice) {
    // A hair of tolerance, so a clip of n frames ends after n frame times despite rounding in the sum.
    bool playing = voice.loop || voice.time + 1e-6 < voice.clip->length();
    if (!playing) Forget(voice.id);
    return playing;
}

void HeadlessAudioBackend::SetListener(float volume, bool paused) {
    listener_volume_ = volume;
    listener_paused_ = paused;
}

}  // namespace vantrel
