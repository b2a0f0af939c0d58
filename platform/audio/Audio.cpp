#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/headless/DumpSections.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace vantrel {

class AudioSystem : public EngineSystem {
public:
    std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    std::vector<AudioSource*> sources;
    std::vector<std::shared_ptr<const AudioClip>> started;
    uint64_t next_voice = 0;

    // After every callback of the frame, so what the game set this frame is what the backend hears.
    void EndFrame() override { Audio::Step(Time::unscaledDeltaTime()); }
};

namespace {
AudioSystem& System() {
    static AudioSystem system;
    return system;
}
}  // namespace

void Audio::Step(double real_dt) {
    // The backend calls no game code, so no source can come or go during the pass.
    for (AudioSource* source : System().sources) source->Advance(real_dt);
}

AudioBackend& Audio::Backend() {
    return *System().backend;
}

void Audio::SetGroupVolume(AudioGroup group, float volume) {
    group_volume_[group == AudioGroup::Music ? 1 : 0] = volume > 0 ? (volume < 1 ? volume : 1) : 0;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    AudioSystem& s = System();
    backend->SetListener(AudioListener::volume(), AudioListener::pause());
    for (AudioSource* source : s.sources) {
        if (source->main_.id) backend->BeginVoice(source->Describe(source->main_, true));
        for (auto& v : source->one_shots_) backend->BeginVoice(source->Describe(v, false));
    }
    s.backend->Release();
    s.backend = std::move(backend);
}

std::vector<std::string> Audio::TakeStartedClips() {
    auto& started = System().started;
    std::vector<std::string> names;
    names.reserve(started.size());
    for (auto& clip : started) names.push_back(clip->name());
    started.clear();
    return names;
}

size_t Audio::LiveSourceCount() {
    return System().sources.size();
}

void Audio::Register(AudioSource& source) {
    AudioSystem& s = System();
    // The system joins whichever engine is running when sound is first needed in it.
    Engine::Get().AddSystem(&s);
    if (std::find(s.sources.begin(), s.sources.end(), &source) == s.sources.end())
        s.sources.push_back(&source);
}

void Audio::Unregister(AudioSource& source) {
    std::erase(System().sources, &source);
}

uint64_t Audio::NewVoiceId() {
    return ++System().next_voice;
}

void Audio::NoteStarted(const std::shared_ptr<const AudioClip>& clip) {
    auto& started = System().started;
    if (started.size() < MaxStartedRecord) started.push_back(clip);
}

void Audio::ListenerChanged() {
    Backend().SetListener(AudioListener::volume(), AudioListener::pause());
}

VANTREL_DUMP_SECTION(sounds) {
    section = Audio::TakeStartedClips();
}

}  // namespace vantrel
