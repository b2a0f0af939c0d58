/*
 * Keeps one parsed JSON object for the whole process and answers lookups in it by dotted key. The
 * first lookup loads the file through Root(); LoadText replaces the object whenever it is called.
 * The typed getters share Typed(), which reduces an absent or mistyped value to null so that each
 * falls back to its default.
 */
#include "platform/system/Settings.h"

#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {
namespace {

struct State {
    Json root = Json::object();
    bool loaded = false;
};

State& S() {
    static State s;
    return s;
}

const Json& Root() {
    if (!S().loaded) Settings::Load();
    return S().root;
}

// Null covers two cases: an absent key, which is silent, and a wrong type, which warns on every
// call. A JSON null counts as present, so it warns.
template <class Check>
const Json* Typed(std::string_view key, const char* what, Check check) {
    const Json* v = Settings::Get(key);
    if (!v || check(*v)) return v;
    Log::Warning(Str("settings: '", key, "' is not ", what, "; using the default"));
    return nullptr;
}

}  // namespace

bool Settings::Load() {
    // Set before reading, so a missing file is tried and logged once, not on every lookup.
    S().loaded = true;
    auto text = Content::ReadText("settings.json");
    if (!text) {
        S().root = Json::object();
        Log::Warning(
            Str("settings: ", Content::PathOf("settings.json"), " not found; using built-in defaults"));
        return false;
    }
    return LoadText(*text, "settings.json");
}

bool Settings::LoadText(std::string_view text, std::string_view label) {
    State& s = S();
    // Marked loaded before the GetString below, whose Root() would otherwise call Load and replace
    // this text with the file's.
    s.loaded = true;
    // Emptied first, so each failure return leaves defaults rather than values from an earlier
    // load.
    s.root = Json::object();
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser's own message quotes the text near the fault, which may be the SDK key: give the offset
        // only.
        Log::Error(Str(label, ": not valid JSON (near byte ", e.byte, "); using built-in defaults"));
        return false;
    }
    if (!parsed.is_object()) {
        Log::Error(Str(label, ": must hold a JSON object; using built-in defaults"));
        return false;
    }
    s.root = std::move(parsed);
    if (GetString(AppIdentifier).empty()) Log::Warning(Str(label, ": no '", AppIdentifier, "'"));
    return true;
}

// "ads.sdk_key" steps into "ads", then finds "sdk_key" there; an empty key gives the root. The
// pointer reaches into the shared object, so the next load invalidates it.
const Json* Settings::Get(std::string_view key) {
    const Json* node = &Root();
    while (!key.empty()) {
        size_t dot = key.find('.');
        std::string_view part = key.substr(0, dot);
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    }
    return node;
}

std::string Settings::GetString(std::string_view key, std::string_view default_value) {
    const Json* v = Typed(key, "a string", [](const Json& j) { return j.is_string(); });
    return v ? v->get<std::string>() : std::string(default_value);
}

bool Settings::GetBool(std::string_view key, bool default_value) {
    const Json* v = Typed(key, "true or false", [](const Json& j) { return j.is_boolean(); });
    return v ? v->get<bool>() : default_value;
}

double Settings::GetNumber(std::string_view key, double default_value) {
    const Json* v = Typed(key, "a number", [](const Json& j) { return j.is_number(); });
    return v ? v->get<double>() : default_value;
}

std::vector<std::string> Settings::GetStrings(std::string_view key,
                                              const std::vector<std::string>& default_value) {
    const Json* v = Typed(key, "a list", [](const Json& j) { return j.is_array(); });
    // The default stands in only for an absent or mistyped list: an empty one, or one with no
    // strings in it, gives an empty result.
    if (!v) return default_value;
    std::vector<std::string> out;
    for (const Json& item : *v) {
        if (item.is_string())
            out.push_back(item.get<std::string>());
        else
            Log::Warning(Str("settings: '", key, "' holds an entry that is not a string; skipped"));
    }
    return out;
}

}  // namespace vantrel
