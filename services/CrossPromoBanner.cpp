/*
 * Runs one banner attempt as a routine: wait, fetch the list, parse it, pick an entry, fetch its
 * picture, then enable the canvas. Start or the "Show" message begins the attempt, and state_
 * follows it step by step. A failure on the way logs its reason and returns the state to hidden.
 * tempBase holds the entries of the last parsed list, while request_ holds the download in
 * progress. The store address is set only once the picture is in place, and BtnBanner opens it and
 * hides the canvas.
 */
#include "services/CrossPromoBanner.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/net/Http.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/system/Uri.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Sprite.h"

namespace vantrel {

VANTREL_COMPONENT(CrossPromoBanner);

namespace {

// The build settings of the banner, under "promo".
constexpr std::string_view ServerUrlKey = "promo.bannerServerURL";

// The list and the picture share the time limits and differ in the byte cap, by default 65536
// bytes for the list and 1048576 for the picture.
HttpOptions FetchOptions(bool picture) {
    HttpOptions o;
    o.connect_timeout_ms = int(Settings::GetNumber("promo.connect_timeout_ms", 4000));
    o.timeout_ms = int(Settings::GetNumber("promo.timeout_ms", 8000));
    // The list service and the picture hosts answer directly: a redirect could lead anywhere.
    o.max_redirects = 0;
    // The floor of 1 keeps a zero or negative setting from becoming a zero cap or, converted to an
    // unsigned size, an enormous one.
    o.max_bytes =
        size_t(std::max(1.0, Settings::GetNumber(picture ? "promo.max_picture_bytes" : "promo.max_list_bytes",
                                                 picture ? 1024.0 * 1024.0 : 64.0 * 1024.0)));
    o.max_image_pixels = int64_t(Settings::GetNumber("promo.max_picture_pixels", 2048.0 * 1024.0));
    return o;
}

// Every occurrence of `hole` in `text` replaced by `value`.
std::string Fill(std::string text, std::string_view hole, std::string_view value) {
    // The search resumes after the inserted value, so a value that itself contains the hole is not
    // filled again and the loop ends.
    for (size_t at = text.find(hole); at != std::string::npos; at = text.find(hole, at + value.size()))
        text.replace(at, hole.size(), value);
    return text;
}

// Only ASCII letters change; other bytes pass through untouched, whatever the locale.
std::string ToLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

// Escaping keeps characters such as "&" inside the id value instead of letting them start another
// parameter.
std::string CrossPromoBanner::CrossGame::GetUrl() const {
    return Fill(std::string(StoreUrlFormat), "{0}", Uri::EscapeDataString(bundle));
}

void CrossPromoBanner::Visit(Fields& f) {
    f("showOnStart", showOnStart);
    f("onceShow", onceShow);
    f("delay", delay);
    f("removeThisApp", removeThisApp);
    f("bannerServerURL", bannerServerURL);
    f("bannerAppURL", bannerAppURL);
    f("uiBannerImg", uiBannerImg);
}

void CrossPromoBanner::Messages(MessageTable& m) {
    m("BtnBanner", &CrossPromoBanner::BtnBanner);
    m("Show", &CrossPromoBanner::Show);
}

void CrossPromoBanner::Awake() {
    if (bannerServerURL.empty()) bannerServerURL = Settings::GetString(ServerUrlKey);
}

void CrossPromoBanner::Start() {
    // Worked out before the flag is raised on the next line; the other way round, a once-only
    // banner would block its own first showing.
    const bool may_show = !CrossPromoData::isCrossShowed || !onceShow;
    if (!CrossPromoData::isCrossShowed && onceShow) CrossPromoData::isCrossShowed = true;
    if (showOnStart && may_show)
        Show();
    else
        delay = -1;
}

Canvas* CrossPromoBanner::CanvasBanner() const {
    return Canvas::Of(gameObject());
}

// Stops the running attempt before starting another, so two routines never share request_ and
// state_. A canvas that is already enabled stays so, with its old picture and address, until the
// new picture is ready.
void CrossPromoBanner::Show() {
    StopRoutines("cr_ShowBanner");
    request_.reset();
    StartRoutine("cr_ShowBanner", cr_ShowBanner());
}

// Takes the part between the first and second dots. For "com.maker.game" the dots are at 3 and 9,
// so 9 - 3 - 1 = 5 characters from position 4 give "maker". With one dot it takes the rest, and
// with none it returns empty.
std::string CrossPromoBanner::GetCompanyName() {
    const std::string id = Application::identifier();
    const size_t first = id.find('.');
    if (first == std::string::npos) return {};
    const size_t second = id.find('.', first + 1);
    return id.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::string CrossPromoBanner::ListAddress() const {
    const std::string company = GetCompanyName();
    if (company.empty() || bannerServerURL.empty()) return {};
    // The company is escaped before the second fill, so its braces cannot be mistaken for the
    // "{1}" hole.
    return Fill(Fill(bannerServerURL, "{0}", Uri::EscapeDataString(company)), "{1}", Platform);
}

// The common way out for failures up to the picture's arrival. The canvas is not touched here.
void CrossPromoBanner::End(std::string_view why) {
    Log::Info(Str("CrossPromoBanner ", gameObject().Path(), ": no banner (", why, ")"));
    request_.reset();
    state_ = State::hidden;
}

Routine CrossPromoBanner::cr_ShowBanner() {
    state_ = State::waiting;
    co_await WaitForSeconds(delay > 0 ? delay : DefaultDelay);

    const std::string address = ListAddress();
    if (address.empty()) {
        End(bannerServerURL.empty() ? "no list address in the settings"
                                    : "the app identifier has no maker part");
        co_return;
    }
    state_ = State::list;
    request_ = Http::GetText(address, FetchOptions(false));
    while (!request_->done()) co_await NextFrame();
    // An answer that arrives but is empty counts as a failure too, with its own reason in the log.
    if (!request_->ok() || request_->text().empty()) {
        End(request_->ok() ? "the list is empty" : "the list could not be fetched");
        co_return;
    }
    const std::string text = request_->text();
    if (!Init(text)) {
        End("the list has a line without a picture and a package");
        co_return;
    }
    // Checked after Init because removing this app's own entry can empty a list that parsed well.
    // The pick below needs at least one entry.
    if (tempBase.empty()) {
        End("the list holds no other game");
        co_return;
    }

    // A copy, because the routine is suspended during the picture download and tempBase is a
    // public member that another Init call would replace.
    const CrossGame game = tempBase[size_t(Random::Range(0, int(tempBase.size())))];
    picked_ = game.bundle;
    state_ = State::picture;
    request_ = Http::GetImage(game.img, FetchOptions(true));
    while (!request_->done()) co_await NextFrame();
    // A picture that did not arrive whole shows nothing: a blank banner that still opens a store page
    // would be an advert the player cannot see.
    if (!request_->ok()) {
        End("the picture could not be fetched");
        co_return;
    }
    // The pixels are copied out before the request that holds them is released.
    auto pixels = std::make_shared<RgbaImage>(request_->image());
    request_.reset();
    const int w = pixels->width, h = pixels->height;
    Canvas* canvas = CanvasBanner();
    if (!uiBannerImg || !canvas) {
        Log::Error(
            Str("CrossPromoBanner ", gameObject().Path(), ": no banner image or canvas to show it in"));
        state_ = State::hidden;
        co_return;
    }
    // No suspension lies between here and the end, so the new picture and its store address change
    // together and a tap cannot meet one without the other.
    uiBannerImg->sprite = Asset<Sprite>(
        Sprite::FromPixels(pixels, {0, 0, float(w), float(h)}, {float(w / 2), float(h / 2)}, "cross_promo"));
    canvas->SetEnabled(true);
    bannerAppURL = game.GetUrl();
    state_ = State::shown;
}

// The list is taken whole or not at all: entries gather in a local vector and replace tempBase
// only after the last line has passed.
bool CrossPromoBanner::Init(const std::string& _txtFile) {
    std::vector<CrossGame> parsed;
    size_t line_number = 0;
    for (size_t start = 0; start < _txtFile.size();) {
        // Either line-end character ends a line, so "\r\n" yields an extra empty line, which is
        // skipped below and not counted in line_number. A last line without a line end runs to the
        // end of the text.
        const size_t end = std::min(_txtFile.find_first_of("\r\n", start), _txtFile.size());
        const std::string_view line = std::string_view(_txtFile).substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        ++line_number;
        std::vector<std::string> fields;
        // Semicolons and commas both separate fields: "a;b,c" gives "a", "b" and "c". Fields
        // beyond the third are ignored.
        for (size_t from = 0;;) {
            const size_t cut = line.find_first_of(";,", from);
            fields.emplace_back(
                line.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
            if (cut == std::string_view::npos) break;
            from = cut + 1;
        }
        if (fields.size() < 2) {
            Log::Warning(
                Str("CrossPromoBanner: line ", line_number,
                    " of the list has fewer than two fields (picture;package); the list is not used"));
            tempBase.clear();
            return false;
        }
        parsed.push_back({std::move(fields[0]), std::move(fields[1]), fields.size() > 2 ? fields[2] : ""});
    }
    tempBase = std::move(parsed);
    RemoveThis();
    return true;
}

// Removes at most one entry, the first match, and does nothing unless removeThisApp is set.
void CrossPromoBanner::RemoveThis() {
    if (!removeThisApp) return;
    const std::string self = ToLower(Application::identifier());
    auto it =
        std::find_if(tempBase.begin(), tempBase.end(), [&](const CrossGame& g) { return g.bundle == self; });
    if (it != tempBase.end()) tempBase.erase(it);
}

void CrossPromoBanner::BtnBanner() {
    Log::Info(Str("OPEN ", bannerAppURL));
    Application::OpenURL(bannerAppURL);
    if (Canvas* canvas = CanvasBanner()) canvas->SetEnabled(false);
    state_ = State::hidden;
}

// The pointers are borrowed from the scenes and must not outlive their objects. Without a running
// engine the result is empty.
std::vector<CrossPromoBanner*> CrossPromoBanner::All() {
    std::vector<CrossPromoBanner*> out;
    Engine* engine = Engine::Current();
    if (!engine) return out;
    for (Scene* scene : {&engine->persistentScene(), &engine->activeScene()})
        for (const auto& root : scene->roots())
            for (CrossPromoBanner* b : root->GetComponentsInChildren<CrossPromoBanner>(true))
                out.push_back(b);
    return out;
}

}  // namespace vantrel
