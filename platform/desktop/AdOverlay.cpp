/*
 * Draws the local ad SDK's current advert over the game and turns a click on its X, or the back
 * key, into closing it. No advert state is kept here: the installed SDK is asked again on each
 * call, so the overlay is active just while that SDK has something showing. Between calls it
 * remembers only whether the pointer went down on the button.
 */
#include "platform/desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/LocalAdSdk.h"
#include "platform/base/Log.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/ui/EventSystem.h"

namespace vantrel {

LocalAdSdk* AdOverlay::Sdk() {
    // Null when no SDK is installed or it is of another kind, so callers test the result first.
    return dynamic_cast<LocalAdSdk*>(AdSdk::Installed());
}

bool AdOverlay::Active() const {
    LocalAdSdk* sdk = Sdk();
    return sdk && sdk->showing().has_value();
}

UiRect AdOverlay::CloseButton(glm::vec2 screen) {
    // On a 1920x1080 screen the side is 97.2 pixels and the margin 38.9; on 320x240 the 21.6 is
    // raised to 32.
    float side = std::max(32.0f, std::min(screen.x, screen.y) * 0.09f);
    float margin = side * 0.4f;
    // In the safe area's top right corner, clear of a notch or a rounded corner.
    const UiRect safe = EventSystem::SafeArea();
    const glm::vec2 corner{std::min(screen.x, safe.max.x), std::min(screen.y, safe.max.y)};
    return {{corner.x - margin - side, corner.y - margin - side}, {corner.x - margin, corner.y - margin}};
}

void AdOverlay::Draw(UiRenderer& ui, glm::vec2 screen) {
    LocalAdSdk* sdk = Sdk();
    if (!sdk || !sdk->showing()) return;
    const LocalAdSdk::Showing& ad = *sdk->showing();
    float unit = std::min(screen.x, screen.y) / 20.0f;
    ui.FillRect({{0, 0}, screen}, {0.06f, 0.07f, 0.1f, 0.97f});
    UiRect panel{{screen.x * 0.15f, screen.y * 0.2f}, {screen.x * 0.85f, screen.y * 0.8f}};
    ui.FillRect(panel, {0.95f, 0.75f, 0.2f, 1.0f});
    UiRect inner{panel.min + unit * 0.3f, panel.max - unit * 0.3f};
    ui.FillRect(inner, {0.12f, 0.35f, 0.6f, 1.0f});
    const char* kind = ad.kind == AdKind::Rewarded       ? "Rewarded advert"
                       : ad.kind == AdKind::Interstitial ? "Advert"
                                                         : "Banner";
    // Y grows upwards, so the kind goes along the panel's top edge and the status along its
    // bottom.
    ui.Label(kind, {{inner.min.x, inner.max.y - unit * 2.2f}, inner.max}, unit * 1.2f,
             TextAnchor::MiddleCenter, Color::White(), "DejaVuSans-Bold");
    ui.Label("Play more, fly higher!",
             {{inner.min.x, inner.center().y - unit}, {inner.max.x, inner.center().y + unit}}, unit * 1.6f,
             TextAnchor::MiddleCenter, {1.0f, 0.95f, 0.7f, 1.0f}, "DejaVuSans-Bold");
    // Rounded up, so 0.2 seconds left still reads 1 s and the countdown never shows 0.
    std::string status = ad.time_left > 0
                             ? Str(ad.kind == AdKind::Rewarded ? "Reward in " : "You can close it in ",
                                   int(std::ceil(ad.time_left)), " s")
                             : std::string(ad.kind == AdKind::Rewarded ? "Reward earned: close the advert"
                                                                       : "Close the advert");
    ui.Label(status, {inner.min, {inner.max.x, inner.min.y + unit * 2.2f}}, unit * 0.8f,
             TextAnchor::MiddleCenter, Color::White());
    UiRect close = CloseButton(screen);
    ui.FillRect(close, close_pressed_ ? Color{0.6f, 0.6f, 0.6f, 1.0f} : Color{0.85f, 0.85f, 0.85f, 1.0f});
    ui.Label("X", close, close.size().y * 0.6f, TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.1f, 1.0f},
             "DejaVuSans-Bold");
}

void AdOverlay::PointerDown(glm::vec2 point, glm::vec2 screen) {
    close_pressed_ = CloseButton(screen).Contains(point);
}

void AdOverlay::PointerUp(glm::vec2 point, glm::vec2 screen) {
    // Press and release must both land on the button: sliding off before letting go cancels the
    // close.
    bool close = close_pressed_ && CloseButton(screen).Contains(point);
    close_pressed_ = false;
    if (close) Back();
}

void AdOverlay::Back() {
    if (LocalAdSdk* sdk = Sdk(); sdk && sdk->showing()) sdk->Close();
}

}  // namespace vantrel
