#pragma once
// Build settings from content/settings.json: the app identifier, the development-build flag, the ad SDK key
// and ad unit ids, outside addresses. Read on first use. Values are never written to the log, since the file
// holds the SDK key.
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Json.h"

namespace vantrel {

class Settings {
public:
    // Keys are dotted paths into the file's objects. The engine reads these; the game adds its own.
    static constexpr std::string_view AppIdentifier = "app_identifier";
    static constexpr std::string_view DevelopmentBuild = "development_build";
    static constexpr std::string_view UrlSchemes = "url_schemes";
    static constexpr std::string_view AdSdkKey = "ads.sdk_key";
    static constexpr std::string_view AdInterstitialUnit = "ads.interstitial_unit";
    static constexpr std::string_view AdRewardedUnit = "ads.rewarded_unit";
    static constexpr std::string_view AdBannerUnit = "ads.banner_unit";
    static constexpr std::string_view StoreUrl = "links.store";  // "{0}" stands for the app identifier
    static constexpr std::string_view CrossPromoList = "links.cross_promo_list";

    // (Re)reads settings.json from the content folder. A missing or malformed file leaves the built-in
    // defaults, with one log line, and returns false.
    static bool Load();
    // The same from text, for tests and tools; `label` names it in log lines.
    static bool LoadText(std::string_view text, std::string_view label = "settings.json");

    // A value of the wrong type reads as the default, with a warning naming the key.
    static std::string GetString(std::string_view key, std::string_view default_value = "");
    static bool GetBool(std::string_view key, bool default_value);
    static double GetNumber(std::string_view key, double default_value);
    // A list of strings; entries of other types are skipped with a warning.
    static std::vector<std::string> GetStrings(std::string_view key,
                                               const std::vector<std::string>& default_value);
    // The raw value, or null when absent.
    static const Json* Get(std::string_view key);
};

}  // namespace vantrel
