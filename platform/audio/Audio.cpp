#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/scene/Engine.h"
#include "platform/time/Time.h"

namespace vantrel {

class AudioSystem : public EngineSystem {
public:
    std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    std::vector<AudioSource*> sources;
    // A ring of the latest starts: start number n sits at n % MaxStartedRecord.
    std::vector<std::shared_ptr<const AudioClip>> started;
    uint64_t started_total = 0;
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

std::vector<std::string> Audio::StartedClipsSince(uint64_t& cursor) {
    AudioSystem& s = System();
    // A cursor from before the record began again reads the new record from its start.
    if (cursor > s.started_total) cursor = 0;
    uint64_t oldest = s.started_total - s.started.size();
    std::vector<std::string> names;
    names.reserve(size_t(s.started_total - std::max(cursor, oldest)));
    for (uint64_t n = std::max(cursor, oldest); n < s.started_total; ++n)
        names.push_back(s.started[size_t(n % MaxStartedRecord)]->name());
    cursor = s.started_total;
    return names;
}

uint64_t Audio::StartedClipCount() {
    return System().started_total;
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
    AudioSystem& s = System();
    if (s.started.size() < MaxStartedRecord) s.started.push_back(clip);
    else s.started[size_t(s.started_total % MaxStartedRecord)] = clip;
    ++s.started_total;
}

void Audio::ListenerChanged() {
    Backend().SetListener(AudioListener::volume(), AudioListener::pause());
}

}  // namespace vantrel
