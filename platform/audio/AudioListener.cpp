/*
 * Stores the process-wide volume and pause before notifying the audio service, which reads both
 * back from here for the backend.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/Audio.h"
#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(AudioListener);

void AudioListener::SetVolume(float volume) {
    volume_ = volume > 0 ? (volume < 1 ? volume : 1) : 0;
    Audio::ListenerChanged();
}

void AudioListener::SetPause(bool paused) {
    paused_ = paused;
    Audio::ListenerChanged();
}

}  // namespace vantrel
