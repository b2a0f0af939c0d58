#include "platform/audio/Audio.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessAudioBackend.h"
#include "platform/scene/Engine.h"
#include "platform/system/Services.h"
#include "platform/time/Time.h"

namespace vantrel {

// The device side, kept by the host's Services: the backend, the record of clips started and the voice ids,
// which stay unique across the engines the host makes.
class AudioDevice : public Service {
public:
    std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
    // A ring of the latest starts: start number n sits at n % MaxStartedRecord.
    std::vector<std::shared_ptr<const AudioClip>> started;
    uint64_t started_total = 0;
    uint64_t next_voice = 0;

    // The ring's whole room up front (64 KiB): the record filling up in play takes no heap.
    AudioDevice() { started.reserve(Audio::MaxStartedRecord); }

    ~AudioDevice() override {
        if (backend) backend->Release();
    }
};

// The engine's live sources.
class AudioSystem : public EngineSystem {
public:
    TrackedList<AudioSource> sources;

    // After every callback of the frame, so what the game set this frame is what the backend hears.
    void EndFrame() override { Audio::Step(Time::unscaledDeltaTime()); }
};

namespace {
AudioDevice& Device() {
    return Services::Current().Get<AudioDevice>();
}

AudioSystem& System() {
    return Engine::CurrentSystem<AudioSystem>();
}
}  // namespace

void Audio::Step(double real_dt) {
    // The backend calls no game code, so no source can come or go during the pass.
    for (AudioSource* source : System().sources) source->Advance(real_dt);
}

AudioBackend& Audio::Backend() {
    return *Device().backend;
}

void Audio::SetGroupVolume(AudioGroup group, float volume) {
    group_volume_[group == AudioGroup::Music ? 1 : 0] = volume > 0 ? (volume < 1 ? volume : 1) : 0;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    AudioDevice& d = Device();
    backend->SetListener(AudioListener::volume(), AudioListener::pause());
    if (Engine::Current())
        for (AudioSource* source : System().sources) {
            if (source->main_.id) backend->BeginVoice(source->Describe(source->main_, true));
            for (auto& v : source->one_shots_) backend->BeginVoice(source->Describe(v, false));
        }
    d.backend->Release();
    d.backend = std::move(backend);
}

std::vector<std::string> Audio::StartedClipsSince(uint64_t& cursor) {
    AudioDevice& s = Device();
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
    return Device().started_total;
}

size_t Audio::LiveSourceCount() {
    return System().sources.size();
}

void Audio::Register(AudioSource& source) {
    AudioSystem& s = System();
    s.sources.Add(&source, source.live_slot_);
}

void Audio::Unregister(AudioSource& source) {
    source.live_slot_.Leave();
}

uint64_t Audio::NewVoiceId() {
    return ++Device().next_voice;
}

void Audio::NoteStarted(const std::shared_ptr<const AudioClip>& clip) {
    AudioDevice& s = Device();
    if (s.started.size() < MaxStartedRecord) s.started.push_back(clip);
    else s.started[size_t(s.started_total % MaxStartedRecord)] = clip;
    ++s.started_total;
}

void Audio::ListenerChanged() {
    Backend().SetListener(AudioListener::volume(), AudioListener::pause());
}

}  // namespace vantrel
