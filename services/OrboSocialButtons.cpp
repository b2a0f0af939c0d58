/*
 * Turns build settings and the app identifier into three addresses and opens each from its button.
 * Start runs the whole sequence: it reads the identifier, has each address built, and passes it to
 * SetUpButton, which stores it in a click listener. The share addresses wrap the store page
 * address, while the privacy address is looked up by a prefix of the identifier.
 */
#include "services/OrboSocialButtons.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/system/Uri.h"

namespace vantrel::Orbo::Utilites {

VANTREL_COMPONENT(OrboSocialButtons);

std::string OrboSocialButtons::ANDROID_URL_CONSTANT_PART() {
    return Settings::GetString("links.store_page");
}

std::string OrboSocialButtons::IOS_URL_CONSTANT_PART() {
    return Settings::GetString("links.ios_store_page");
}

void OrboSocialButtons::Visit(Fields& f) {
    f("ios_identifier", ios_identifier);
    f("title", title);
    f("description", description);
    f("facebookButton", facebookButton);
    f("vkButton", vkButton);
    f("privacyButton", privacyButton);
}

void OrboSocialButtons::Start() {
    // Comes before the SetUpButton calls because StorePage and GetPrivacyURL read `bundle` while
    // the addresses are built.
    bundle = Application::identifier();
    active = true;
    SetUpButton(privacyButton, GetPrivacyURL());
    SetUpButton(facebookButton, GetFacebookURL());
    SetUpButton(vkButton, GetVkURL());
}

void OrboSocialButtons::SetUpButton(const Ref<Button>& button, const std::string& url) {
    // A null button is skipped, so a menu may carry fewer than three.
    if (!button) return;
    clicks_ += button->onClick.Subscribe([url] { Application::OpenURL(url); });
}

// Values that go into an address are percent-encoded, so a title with "&" or an odd identifier cannot add
// parameters; letters, digits, ".", "-", "_" and "~" pass as they are, so a store identifier stays as
// written.
std::string OrboSocialButtons::StorePage() const {
    return ANDROID_URL_CONSTANT_PART() + Uri::EscapeDataString(bundle);
}

std::string OrboSocialButtons::GetFacebookURL() const {
    return Str(Settings::GetString("links.facebook_share"), "?u=", StorePage());
}

std::string OrboSocialButtons::GetVkURL() const {
    std::string url = Str(Settings::GetString("links.vk_share"), "?url=", StorePage());
    // An empty title or description drops its whole parameter; the title "A&B" gives
    // "&title=A%26B".
    if (!title.empty()) url += "&title=" + Uri::EscapeDataString(title);
    if (!description.empty()) url += "&description=" + Uri::EscapeDataString(description);
    return url;
}

std::string OrboSocialButtons::GetPrivacyURL() const {
    // The length check, the table check and the lookup all fall through to the same warning and an
    // empty result. For "com.example.game" the key is "com.exampl".
    if (bundle.size() >= PrivacyKeyLength) {
        const Json* table = Settings::Get("links.privacy");
        const std::string key = bundle.substr(0, PrivacyKeyLength);
        if (table && table->is_object())
            if (auto it = table->find(key); it != table->end() && it->is_string())
                return it->get<std::string>();
    }
    Log::Warning("Orbolune.Utilites.OrboSocialButtons: Unknown account");
    return {};
}

}  // namespace vantrel::Orbo::Utilites
