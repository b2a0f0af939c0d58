#pragma once
// Plays the game's one-shot sounds by clip name on a small fixed set of voices (audio sources on child
// objects): a free voice when there is one, else a random one, cut off.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"

namespace vantrel {

class Sounder : public Component {
public:
    static inline Ref<Sounder> Instance;

    // Number of voices.
    int SourcesCount = 5;

    void Visit(Fields& f) override;
    // "PlayButtonSound" and "Play" with a clip name come from button bindings in content.
    void Messages(MessageTable& m) override;
    void Awake() override;

    void Play(std::string_view name) { Play(name, 1); }
    // The clip of StaticData::Audio named `name`, once, at `volume` (0 to 1). An empty name is silence; a
    // name with no clip is reported once and plays nothing.
    void Play(std::string_view name, float volume);
    bool IsPlaying(std::string_view name) const;
    void PlayButtonSound() { Play("BtnDown", 1); }
    // Takes the voices already in place when there are exactly SourcesCount children, else rebuilds them.
    void Refresh();

    const std::vector<Ref<AudioSource>>& Voices() const { return sources; }

private:
    AudioSource* PickVoice();

    std::vector<Ref<AudioSource>> sources;
    // Clip names already reported missing, so a sound played every hit logs once.
    std::set<std::string, std::less<>> reported;
    bool reported_no_voices = false;
};

}  // namespace vantrel
