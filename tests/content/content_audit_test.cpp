// Every shipped content file loads through the engine's own loader without a warning, and every sound the
// content or the code names is a clip in content/sound. Files are found by listing the folders, so new
// content is audited as soon as it lands.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/StaticData.h"
#include "creatures/BreakableObject.h"
#include "creatures/Fireball.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/HeightField.h"
#include "platform/render/Model.h"
#include "platform/render/SkyMaterial.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Settings.h"
#include "platform/ui/Sprite.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Loads one file, named without its folder and extension; false when the loader gave nothing back.
using Loader = std::function<bool(const std::string& name)>;

struct Kind {
    const char* folder;
    const char* extension;
    Loader load;
};

// Names of the sounds the game code plays by a name of its own rather than one read from content.
std::vector<std::string> CodeSoundNames() {
    GameObject& holder = GameObject::Create("code sound names");
    holder.SetActive(false);
    std::vector<std::string> names = {"event", "BtnDown", BreakableObject::BreakSound,
                                      holder.AddComponent<Fireball>().fireSound,
                                      // thrown by the flying wild vantrel with each fireball
                                      "vantrel_distance"};
    DestroyImmediate(&holder);
    return names;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    const fs::path dir = Content::PathOf(folder);
    if (!fs::is_directory(dir)) return files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Stem(const std::string& file) {
    return fs::path(file).stem().string();
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every sound name in a scene or template tree: string fields named "..._snd" or "...Sound", the clip of an
// audio source, and the argument of a button's "Play" sent to the sound player.
void CollectSoundNames(const json& node, const std::set<std::string>& sounder_ids,
                       std::set<std::string>& out) {
    if (node.is_array()) {
        for (const json& item : node) CollectSoundNames(item, sounder_ids, out);
        return;
    }
    if (!node.is_object()) return;
    const bool audio_source = node.value("type", "") == "AudioSource";
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (it->is_string() && !it->get<std::string>().empty() &&
            (EndsWith(key, "_snd") || EndsWith(key, "Sound") || (audio_source && key == "clip")))
            out.insert(it->get<std::string>());
        CollectSoundNames(*it, sounder_ids, out);
    }
    if (node.value("message", "") == "Play" && node.contains("target") && node["target"].is_string() &&
        sounder_ids.count(node["target"].get<std::string>()) && node.contains("string_arg") &&
        node["string_arg"].is_string())
        out.insert(node["string_arg"].get<std::string>());
}

// Ids of objects that carry the sound player.
void CollectSounderIds(const json& node, std::set<std::string>& out) {
    if (node.is_array()) {
        for (const json& item : node) CollectSounderIds(item, out);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("id") && node["id"].is_string() && node.contains("components") &&
        node["components"].is_array())
        for (const json& c : node["components"])
            if (c.is_object() && c.value("type", "") == "Sounder") out.insert(node["id"].get<std::string>());
    for (const json& child : node) CollectSounderIds(child, out);
}

class ContentAudit : public ShellFixture {
protected:
    // Scenes and templates are checked by building them; a template is built under an inactive holder, so
    // only what the file says is judged, not what its scripts expect of a running game.
    std::vector<Kind> Kinds() {
        return {
            {"scenes", ".json",
             [this](const std::string& name) {
                 NewWorld();
                 if (!world->LoadScene(name)) return false;
                 world->RunFrames(2);
                 return true;
             }},
            {"templates", ".json",
             [](const std::string& name) {
                 auto prefab = Prefab::LoadAsset(name);
                 if (!prefab) return false;
                 GameObject& holder = GameObject::Create("template holder");
                 holder.SetActive(false);
                 GameObject* made = SceneBuilder::Instantiate(*prefab, &holder.transform(), nullptr, nullptr);
                 DestroyImmediate(&holder);
                 return made != nullptr;
             }},
            {"controllers", ".json",
             [](const std::string& name) { return bool(AnimatorController::LoadAsset(name)); }},
            {"models", ".json", [](const std::string& name) { return bool(Model::LoadAsset(name)); }},
            {"skies", ".json", [](const std::string& name) { return bool(SkyMaterial::LoadAsset(name)); }},
            {"terrain", ".json", [](const std::string& name) { return bool(HeightField::LoadAsset(name)); }},
            {"sound", ".wav", [](const std::string& name) { return bool(AudioClip::LoadAsset(name)); }},
            {"sprites", ".png", [](const std::string& name) { return LoadSprite(name); }},
        };
    }

    // The engine reads a sprite's size; the renderer decodes the picture, so both must accept it.
    static bool LoadSprite(const std::string& name) {
        auto sprite = Sprite::LoadAsset(name);
        if (!sprite || sprite->missing()) return false;
        SDL_Surface* decoded = IMG_Load(Content::PathOf(sprite->path()).c_str());
        if (!decoded) {
            Log::Error(Str(sprite->path(), ": does not decode: ", IMG_GetError()));
            return false;
        }
        const bool same = decoded->w == sprite->width() && decoded->h == sprite->height();
        SDL_FreeSurface(decoded);
        if (!same) Log::Error(Str(sprite->path(), ": the header's size is not the picture's"));
        return same;
    }

    // Every sound name the shipped scenes and templates hold.
    static std::set<std::string> ContentSoundNames() {
        std::set<std::string> names;
        for (const char* folder : {"scenes", "templates"}) {
            for (const std::string& file : ContentFolderFiles(folder, ".json")) {
                auto text = Content::ReadText(Str(folder, "/", file));
                json root = text ? json::parse(*text, nullptr, false) : json();
                std::set<std::string> sounders;
                CollectSounderIds(root, sounders);
                CollectSoundNames(root, sounders, names);
            }
        }
        return names;
    }

    // Clips played by looping audio sources in content.
    static std::set<std::string> LoopedClipNames() {
        std::set<std::string> names;
        std::function<void(const json&)> walk = [&](const json& node) {
            if (node.is_object() && node.value("type", "") == "AudioSource" && node.value("loop", false) &&
                node.contains("clip") && node["clip"].is_string())
                names.insert(node["clip"].get<std::string>());
            if (node.is_structured())
                for (const json& child : node) walk(child);
        };
        for (const char* folder : {"scenes", "templates"})
            for (const std::string& file : ContentFolderFiles(folder, ".json"))
                if (auto text = Content::ReadText(Str(folder, "/", file)))
                    walk(json::parse(*text, nullptr, false));
        return names;
    }
};

TEST_F(ContentAudit, EveryFileOfEveryKindLoadsWithoutAWarning) {
    int files = 0;
    for (const Kind& kind : Kinds()) {
        for (const std::string& file : FilesIn(kind.folder)) {
            const std::string where = Str(kind.folder, "/", file);
            // The folder's list for the game, which reads no folder listing (checked by check_generated.sh).
            if (file == Content::IndexFile) continue;
            if (!EndsWith(file, kind.extension)) {
                ADD_FAILURE() << where << ": the game reads only " << kind.extension << " files here";
                continue;
            }
            ++files;
            Log::Capture cap;
            EXPECT_TRUE(kind.load(Stem(file))) << where << " did not load";
            for (const LogLine& line : cap.lines())
                EXPECT_EQ(line.level, LogLevel::Info) << where << ": " << line.text;
        }
    }
    EXPECT_GT(files, 0);

    Log::Capture cap;
    EXPECT_TRUE(Settings::Load()) << "settings.json";
    for (const LogLine& line : cap.lines())
        EXPECT_EQ(line.level, LogLevel::Info) << "settings.json: " << line.text;
}

TEST_F(ContentAudit, EveryContentFolderIsAudited) {
    // README.md is for people: it says which files are generated and by what.
    std::set<std::string> audited = {"settings.json", "README.md"};
    for (const Kind& kind : Kinds()) audited.insert(kind.folder);
    // Read by the desktop renderer alone, which the tests do not build; the mission texts by the authoring
    // tool alone (the campaign's tests check the list it built from them).
    const std::set<std::string> elsewhere = {"fonts", "missions"};
    for (const std::string& entry : FilesIn("")) {
        EXPECT_TRUE(audited.count(entry) || elsewhere.count(entry))
            << "content/" << entry << " is in no audited kind: add its loader to Kinds()";
    }
}

TEST_F(ContentAudit, EverySoundNamedByContentOrCodeIsAClip) {
    StaticData::Init();
    std::set<std::string> names = ContentSoundNames();
    EXPECT_FALSE(names.empty());
    for (const std::string& name : CodeSoundNames()) names.insert(name);
    for (const std::string& name : names)
        EXPECT_TRUE(StaticData::Audio.count(name)) << "no clip content/sound/" << name << ".wav";
}

TEST_F(ContentAudit, ClipsAreShortMonoCleanAndLoopsJoin) {
    const std::set<std::string> loops = LoopedClipNames();
    const auto clips = AudioClip::LoadAll("sound");
    ASSERT_FALSE(clips.empty());
    for (const auto& [name, clip] : clips) {
        const std::vector<int16_t>& s = clip->samples();
        EXPECT_EQ(clip->channels(), 1) << name;
        // The sound player has five voices; a long one-shot would hold one.
        EXPECT_LE(clip->length(), loops.count(name) ? 4.0f : 2.0f) << name;
        int peak = 0;
        long long steps = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(int(s[i])));
            if (i) steps += std::abs(int(s[i]) - int(s[i - 1]));
        }
        EXPECT_LT(peak, 32000) << name << " clips";
        EXPECT_GT(peak, 3000) << name << " is all but silent";
        const int seam = std::abs(int(s.front()) - int(s.back()));
        if (loops.count(name)) {
            const double typical = double(steps) / double(std::max<size_t>(s.size() - 1, 1));
            EXPECT_LE(seam, 3 * typical + 64) << name << " clicks where the loop joins";
        } else {
            EXPECT_LT(std::abs(int(s.front())), 256) << name << " starts with a click";
            EXPECT_LT(std::abs(int(s.back())), 256) << name << " stops with a click";
        }
    }
}

}  // namespace
}  // namespace vantrel
