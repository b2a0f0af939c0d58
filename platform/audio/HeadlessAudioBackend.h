#pragma once
// The audio backend without a device: a voice plays out when the game's clock reaches the clip's end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace vantrel {

class HeadlessAudioBackend : public AudioBackend {
public:
    // Room for a busy moment's voices, so a new peak of sounds in play takes no heap.
    static constexpr size_t VoiceRoom = 64;
    HeadlessAudioBackend() { voices_.reserve(VoiceRoom); }

    void BeginVoice(const AudioVoice& voice) override;
    bool UpdateVoice(const AudioVoice& voice) override;
    void StopVoice(uint64_t id) override { Forget(id); }
    void SetListener(float volume, bool paused) override;
    void SetDevicePaused(bool paused) override { device_paused_ = paused; }
    void Release() override { voices_.clear(); }

    size_t VoiceCount() const { return voices_.size(); }
    float listener_volume() const { return listener_volume_; }
    bool listener_paused() const { return listener_paused_; }
    bool device_paused() const { return device_paused_; }

private:
    void Forget(uint64_t id);

    // A few voices at a time: a list keeps its room between sounds, where a hash set takes a node for each.
    std::vector<uint64_t> voices_;
    float listener_volume_ = 1;
    bool listener_paused_ = false;
    bool device_paused_ = false;
};

}  // namespace vantrel
