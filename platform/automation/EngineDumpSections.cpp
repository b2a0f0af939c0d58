#include "platform/automation/EngineDumpSections.h"

#include <cstdint>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/audio/Audio.h"
#include "platform/automation/DumpSections.h"
#include "platform/rate/RatePrompt.h"
#include "platform/render/RenderSystem.h"
#include "platform/system/Application.h"

namespace vantrel {

namespace {
void WriteAds(Json& section) {
    section = Json::object();
    AdSdk* sdk = AdSdk::Installed();
    for (size_t k = 0; k < EnumNames<AdKind>::names.size(); ++k)
        section[std::string(EnumNames<AdKind>::names[k])] = sdk ? sdk->ShownCount(AdKind(k)) : 0;
    // Each advert that went on screen, with the moment of play it was shown for.
    Json shown = Json::array();
    if (sdk)
        for (const AdSdk::ShownAdvert& ad : sdk->ShownAdverts()) {
            Json entry = {{"kind", std::string(EnumNames<AdKind>::names[size_t(ad.kind)])},
                          {"moment", ad.placement}};
            if (ad.stand_in) entry["stand_in"] = true;
            shown.push_back(std::move(entry));
        }
    section["shown"] = std::move(shown);
}

void WriteRate(Json& section) {
    section = {{"offers", RatePrompt::Offers()},
               {"package", RatePrompt::Package()},
               {"contact_email", RatePrompt::ContactEmail()}};
}

void WriteOpenedUrls(Json& section) { section = Application::OpenedUrls(); }

// What drawing cost per frame, where a backend draws; null headless.
void WriteRender(Json& section) {
    const RenderStats& s = RenderSystem::Get().stats;
    if (s.frames == 0) return;
    const double frames = double(s.frames);
    section = Json{{"draws", s.draws},
                   {"triangles", s.triangles},
                   {"frames", s.frames},
                   {"mean_draws", double(s.total_draws) / frames},
                   {"mean_triangles", double(s.total_triangles) / frames},
                   {"max_draws", s.max_draws},
                   {"max_triangles", s.max_triangles}};
}
}  // namespace

void AddEngineDumpSections(DumpSections& dumps) {
    dumps.Add("ads", WriteAds);
    // The clips started since this set's previous dump; other readers of the record keep their own place.
    dumps.Add("sounds", [cursor = uint64_t(0)](Json& section) mutable {
        section = Audio::StartedClipsSince(cursor);
    });
    dumps.Add("rate", WriteRate);
    dumps.Add("opened_urls", WriteOpenedUrls);
    dumps.Add("render", WriteRender);
}

}  // namespace vantrel
