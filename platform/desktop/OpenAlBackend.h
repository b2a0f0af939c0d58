#pragma once
// Sound through OpenAL Soft: one source per voice, one buffer per clip while any voice plays it, the global
// volume as the listener's gain. Opening fails softly: without a device the game keeps its silent backend.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace vantrel {

class OpenAlBackend : public AudioBackend {
public:
    // Null, with one warning line, when no device or context can be had.
    static std::unique_ptr<OpenAlBackend> Open();
    ~OpenAlBackend() override;

    void BeginVoice(const AudioVoice& voice) override;
    bool UpdateVoice(const AudioVoice& voice) override;
    void StopVoice(uint64_t id) override;
    void SetListener(float volume, bool paused) override;
    // Through ALC_SOFT_pause_device where the device has it; elsewhere only the voices pause (the listener's
    // pause, which the app sets with it).
    void SetDevicePaused(bool paused) override;
    void Release() override;

    size_t VoiceCount() const { return voices_.size(); }

    // Voices, and clips being played, that fit before the lists grow.
    static constexpr size_t Room = 64;

private:
    OpenAlBackend() {
        voices_.reserve(Room);
        buffers_.reserve(Room);
    }
    struct Voice {
        uint64_t id = 0;
        unsigned source = 0;
        const AudioClip* clip = nullptr;
    };
    struct Buffer {
        const AudioClip* clip = nullptr;
        unsigned id = 0;
        int users = 0;
    };
    Voice* FindVoice(uint64_t id);
    unsigned Acquire(const AudioClip& clip);
    void Unuse(const AudioClip* clip);
    void Apply(unsigned source, const AudioVoice& voice);
    void Drop(uint64_t id);

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    // A few voices and clips at a time: lists keep their room between sounds, where hash maps would take a
    // node for each.
    std::vector<Voice> voices_;
    std::vector<Buffer> buffers_;
    bool warned_sources_ = false;
    // alcDevicePauseSOFT and alcDeviceResumeSOFT, kept out of this header as plain function pointers.
    void (*pause_device_)() = nullptr;
    void (*resume_device_)() = nullptr;
    bool device_paused_ = false;
};

}  // namespace vantrel
