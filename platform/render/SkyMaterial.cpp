/*
 * Builds skies from JSON text and blends their colours by view height. LoadAsset looks in a
 * process-wide cache first, then reads the file and hands its text to FromText, which applies the
 * fields over the defaults and repairs values that the gradient or the sun could not use.
 */
#include "platform/render/SkyMaterial.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Json.h"
#include "platform/content/SceneBuilder.h"

namespace vantrel {

void SkyMaterial::Visit(Fields& f) {
    f("top", top);
    f("horizon", horizon);
    f("bottom", bottom);
    f("horizon_sharpness", horizon_sharpness);
    f("sun", sun);
    f("sun_color", sun_color);
    f("sun_size", sun_size);
}

std::shared_ptr<const SkyMaterial> SkyMaterial::FromText(std::string_view text, std::string name) {
    std::string label = "skies/" + name + ".json";
    // With exceptions turned off the parser marks bad text as discarded instead of throwing.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error(Str(label, ": not a sky (a JSON object of colours)"));
        return nullptr;
    }
    auto sky = std::make_shared<SkyMaterial>();
    sky->name_ = std::move(name);
    Fields fields;
    sky->Visit(fields);
    SceneBuilder::ApplyFieldsText(fields, text, label);
    // Must follow ApplyFieldsText, which may write any number: GradientAt divides by the
    // sharpness, so zero would break its exponent.
    if (!std::isfinite(sky->horizon_sharpness) || sky->horizon_sharpness <= 0) sky->horizon_sharpness = 1;
    if (!std::isfinite(sky->sun_size) || sky->sun_size < 0) sky->sun_size = 0;
    return sky;
}

std::shared_ptr<const SkyMaterial> SkyMaterial::LoadAsset(std::string_view name) {
    // Keyed by full path, so tests with their own content folder get their own skies.
    static std::map<std::string, std::shared_ptr<const SkyMaterial>, std::less<>> cache;
    std::string relative = "skies/" + std::string(name) + ".json";
    std::string key = Content::PathOf(relative);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const SkyMaterial> sky;
    if (auto text = Content::ReadText(relative)) {
        sky = FromText(*text, std::string(name));
    } else {
        Log::Error(Str("Sky '", name, "': no file at ", key));
    }
    // A null result is stored too, which keeps a missing or malformed sky from being read and
    // logged again.
    cache.emplace(std::move(key), sky);
    return sky;
}

Color SkyMaterial::GradientAt(float up) const {
    up = std::clamp(std::isfinite(up) ? up : 0.0f, -1.0f, 1.0f);
    // Sharpness 2 turns an upward component of 0.25 into t = 0.5, already halfway to the top
    // colour; sharpness 1 leaves it at 0.25.
    float t = std::pow(std::abs(up), 1.0f / horizon_sharpness);
    return Color::Lerp(horizon, up >= 0 ? top : bottom, t);
}

}  // namespace vantrel
