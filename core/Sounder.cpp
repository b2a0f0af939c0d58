/*
 * Plays a named clip from StaticData::Audio on one of a few voices. Awake publishes the instance
 * and has Refresh collect or build the voices; Play then finds the clip, asks PickVoice for a
 * source and starts it there. StaticData::Audio must be filled before the first Play, or the name
 * is reported as missing.
 */
#include "core/Sounder.h"

#include <algorithm>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(Sounder);

void Sounder::Visit(Fields& f) {
    f("SourcesCount", SourcesCount);
}

void Sounder::Messages(MessageTable& m) {
    m("PlayButtonSound", &Sounder::PlayButtonSound);
    m("Play", +[](Sounder& s, std::string_view clip) { s.Play(clip); });
}

void Sounder::Awake() {
    Instance = this;
    Refresh();
}

void Sounder::Refresh() {
    sources.clear();
    if (transform().childCount() == SourcesCount) {
        for (AudioSource* s : gameObject().GetComponentsInChildren<AudioSource>()) sources.emplace_back(s);
        return;
    }
    // Runs from the last child down, because each immediate removal shifts the children after it.
    for (int i = transform().childCount() - 1; i >= 0; --i)
        DestroyImmediate(&transform().GetChild(i)->gameObject());
    // A negative SourcesCount from content gives no voices instead of a huge size in reserve.
    int count = std::max(SourcesCount, 0);
    sources.reserve(size_t(count));
    for (int k = 1; k <= count; ++k) {
        GameObject& voice = GameObject::Create(Str("Source", k), &transform());
        voice.transform().SetLocalPosition(glm::vec3(0));
        AudioSource& source = voice.AddComponent<AudioSource>();
        source.play_on_awake = false;
        source.loop = false;
        sources.emplace_back(&source);
    }
}

AudioSource* Sounder::PickVoice() {
    for (const Ref<AudioSource>& s : sources)
        if (s && !s->isPlaying()) return s.get();
    // Every voice is busy: cut one off. Drawn from the voices there are, which content may have made fewer
    // than SourcesCount.
    if (sources.empty()) return nullptr;
    // The drawn voice may no longer exist; the first one that does is taken then, and null is
    // returned only when none is left.
    if (AudioSource* s = sources[size_t(Random::Range(0, int(sources.size())))].get()) return s;
    for (const Ref<AudioSource>& s : sources)
        if (s) return s.get();
    return nullptr;
}

void Sounder::Play(std::string_view name, float volume) {
    if (name.empty()) return;
    auto clip = StaticData::Audio.find(name);
    if (clip == StaticData::Audio.end() || !clip->second) {
        // The insertion succeeds only for a name not yet in the set, which limits the warning to
        // once per name.
        if (reported.emplace(name).second) Log::Warning(Str("Sounder: no sound clip named '", name, "'"));
        return;
    }
    AudioSource* voice = PickVoice();
    if (!voice) {
        if (!reported_no_voices) Log::Warning(Str("Sounder ", gameObject().Path(), ": no voices to play on"));
        reported_no_voices = true;
        return;
    }
    voice->clip = Asset<AudioClip>(clip->second);
    // Written so that a volume that is not a number also gives 0; 1.5 plays at 1.
    voice->volume = volume > 0 ? std::min(volume, 1.0f) : 0.0f;
    voice->Play();
}

bool Sounder::IsPlaying(std::string_view name) const {
    auto clip = StaticData::Audio.find(name);
    if (clip == StaticData::Audio.end()) return false;
    // Compares clips, not names, so two names that share one clip both count as playing.
    for (const Ref<AudioSource>& s : sources)
        if (s && s->clip.shared() == clip->second && s->isPlaying()) return true;
    return false;
}

}  // namespace vantrel
