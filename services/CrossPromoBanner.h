#pragma once
// The cross-promotion banner: downloads the maker's list of other games, picks one at random, downloads its
// banner picture into an image of a UI canvas and opens that game's store page when tapped. The list and the
// picture come from outside, so both are fetched with a size cap, a time limit and no redirects, and anything
// unexpected ends in no banner.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Image.h"

namespace vantrel {

class Canvas;
class HttpRequest;

// Whether a once-per-run banner has shown in this run of the app; memory only.
class CrossPromoData {
public:
    static inline bool isCrossShowed = false;
};

class CrossPromoBanner : public Behaviour {
public:
    struct CrossGame {
        std::string img;     // address of the banner picture
        std::string bundle;  // the game's Android package identifier
        std::string iosId;   // carried, not used on Android
        // The store page: "market://details?id={0}" with the bundle, percent-encoded so that a list entry
        // cannot add to the address (a plain package identifier stays exactly as it is).
        std::string GetUrl() const;
    };

    enum class State { hidden, waiting, list, picture, shown };

    bool showOnStart = false;
    bool onceShow = false;
    // Seconds before downloading; 0 or less means 0.15.
    float delay = 0;
    bool removeThisApp = false;
    // "{0}" is the maker part of the app identifier, "{1}" the platform; empty takes the build setting.
    std::string bannerServerURL;
    std::string bannerAppURL;
    Ref<Image> uiBannerImg;
    std::vector<CrossGame> tempBase;

    static constexpr float DefaultDelay = 0.15f;
    static constexpr std::string_view Platform = "android";
    static constexpr std::string_view StoreUrlFormat = "market://details?id={0}";

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Awake() override;
    void Start() override;

    void Show();
    void BtnBanner();
    // Parses a list into tempBase; false (and tempBase empty) when a line has fewer than two fields.
    bool Init(const std::string& _txtFile);
    void RemoveThis();
    static std::string GetCompanyName();

    // The nearest canvas among the banner's ancestors, itself included.
    Canvas* CanvasBanner() const;

    State state() const { return state_; }
    // The bundle of the entry on show (or being fetched); empty before a pick.
    const std::string& picked() const { return picked_; }
    // Every banner of the scene, for the runner's dump.
    static std::vector<CrossPromoBanner*> All();

private:
    Routine cr_ShowBanner();
    // The list address with its two holes filled; empty when it cannot be made.
    std::string ListAddress() const;
    void End(std::string_view why);

    State state_ = State::hidden;
    std::string picked_;
    std::shared_ptr<HttpRequest> request_;
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::CrossPromoBanner::State, "hidden", "waiting", "list", "picture", "shown");
