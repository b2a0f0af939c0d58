/*
 * Turns WAV bytes from content, or samples already in memory, into shared immutable clips. Loads
 * by name or by folder go through one cache keyed by path; on a miss the file is read, parsed and
 * passed to Create, which applies the same checks to samples from either origin. Failure comes
 * back as a null pointer.
 */
#include "platform/audio/AudioClip.h"

#include <unordered_map>

#include "platform/audio/Wav.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {
namespace {

// By content path; a clip stays cached only while something holds it.
std::unordered_map<std::string, std::weak_ptr<const AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::weak_ptr<const AudioClip>> cache;
    return cache;
}

// On a cache hit the given name is ignored: the clip keeps the name it was first loaded with.
std::shared_ptr<const AudioClip> LoadFile(std::string name, const std::string& relative) {
    std::string key = Content::PathOf(relative);
    auto& cache = Cache();
    // An entry whose clip has expired falls through to a fresh load, which overwrites it under the
    // same key.
    if (auto it = cache.find(key); it != cache.end())
        if (auto clip = it->second.lock()) return clip;
    auto bytes = Content::ReadBytes(relative);
    if (!bytes) return nullptr;
    auto clip = AudioClip::FromWav(std::move(name), *bytes, relative);
    if (clip) cache[key] = clip;
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                                   std::vector<int16_t> samples) {
    // These checks keep length() and frames() from dividing by zero, and a lone sample with 2
    // channels is refused because it makes no whole frame.
    if (channels < 1 || channels > 2 || frequency <= 0 || samples.size() < size_t(channels)) {
        Log::Error(
            Str("audio clip '", name, "': needs 1 or 2 channels, a positive rate and at least one frame"));
        return nullptr;
    }
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Drops a trailing partial frame: 7 stereo samples become 6, which is 3 frames.
    samples.resize(samples.size() - samples.size() % size_t(channels));
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string name, std::span<const unsigned char> bytes,
                                                    std::string_view label) {
    std::string error;
    auto wav = Wav::Parse(bytes, error);
    if (!wav) {
        Log::Error(Str(label, ": unusable sound file: ", error));
        return nullptr;
    }
    return Create(std::move(name), wav->channels, wav->sample_rate, std::move(wav->samples));
}

std::shared_ptr<const AudioClip> AudioClip::LoadAsset(std::string_view name) {
    if (name.empty()) return nullptr;
    return LoadFile(std::string(name), Str("sound/", name, ".wav"));
}

std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> AudioClip::LoadAll(
    std::string_view folder) {
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    // The folder's index names its clips: a phone's package cannot be listed.
    for (const std::string& file : Content::List(folder, ".wav")) {
        std::string name = file.substr(0, file.size() - 4);
        const std::string relative = Str(folder, "/", file);
        // The name goes in by copy because it is needed again as the key. FromWav has already
        // logged an unusable file, so only an absent one is reported below.
        if (auto clip = LoadFile(name, relative))
            clips.emplace(std::move(name), std::move(clip));
        else if (!Content::Exists(relative))
            Log::Error(Str(Content::PathOf(relative), ": listed in the folder's index but missing"));
    }
    return clips;
}

}  // namespace vantrel
