#pragma once
// Plays clips from a scene object: one main voice (Play, Pause, Stop, looping) and any number of overlapping
// one-shots. Playback follows real time times pitch, so it carries on while the game is paused (time scale
// 0) unless the listener is paused, and a clip that is not looping ends by itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

struct AudioVoice;

// The player's two volume settings: every source is in one of them.
enum class AudioGroup { Effects, Music };

class AudioSource : public Component {
public:
    ~AudioSource() override;

    Asset<AudioClip> clip;
    float volume = 1;
    // Playback rate; 0 or less holds the position.
    float pitch = 1;
    bool mute = false;
    bool loop = false;
    // Starts the clip whenever the source becomes enabled.
    bool play_on_awake = true;
    AudioGroup group = AudioGroup::Effects;

    // Starts `clip` from the beginning, cutting off what the main voice was playing.
    void Play();
    // Stops the main voice and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip over whatever is playing, at volume × volume_scale; Stop ends it, `loop` does not apply.
    void PlayOneShot(std::shared_ptr<const AudioClip> one_shot, float volume_scale = 1);
    void PlayOneShot(const Asset<AudioClip>& one_shot, float volume_scale = 1) {
        PlayOneShot(one_shot.shared(), volume_scale);
    }

    // The main voice or a one-shot is sounding (not paused).
    bool isPlaying() const;
    // Seconds into the main voice's clip; 0 when it is not playing.
    float time() const { return main_.id ? float(main_.time) : 0.0f; }
    // Seeks the main voice, clamped to its clip.
    void SetTime(float seconds);

    void Visit(Fields& f) override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class Audio;
    struct Voice {
        uint64_t id = 0;
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        float scale = 1;
    };
    AudioVoice Describe(const Voice& voice, bool main) const;
    // The audio service's per-frame step: advances every voice and drops those the backend finished.
    void Advance(double real_dt);
    bool Start(Voice& voice, std::shared_ptr<const AudioClip> what, float scale);

    Voice main_;
    std::vector<Voice> one_shots_;
    bool paused_ = false;
    TrackedSlot live_slot_;  // in the engine's list of sources while live
};

}  // namespace vantrel
VANTREL_ENUM_NAMES(vantrel::AudioGroup, "Effects", "Music");
