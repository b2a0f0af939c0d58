#pragma once
// Share and privacy buttons of the menus: builds the Facebook and VK share addresses of the game's store page
// and the privacy policy address of the publishing account from the app identifier, and wires them to its
// three buttons. Hosts, the store page and the privacy table are build settings ("links.*").
#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"

namespace vantrel::Orbo::Utilites {

class OrboSocialButtons : public Behaviour {
public:
    std::string ios_identifier;
    std::string title;
    std::string description;
    Ref<Button> facebookButton;
    Ref<Button> vkButton;
    Ref<Button> privacyButton;
    // Never set.
    static inline Ref<OrboSocialButtons> instance;
    bool active = true;
    std::string bundle;
    std::string privacyButtonURL;

    // The store's app-details page up to and including "id=", and the iOS store's app page prefix.
    static std::string ANDROID_URL_CONSTANT_PART();
    static std::string IOS_URL_CONSTANT_PART();
    // A key of the privacy table is this many first characters of an app identifier.
    static constexpr size_t PrivacyKeyLength = 10;

    void Visit(Fields& f) override;
    void Start() override;

    std::string GetPrivacyURL() const;
    std::string GetFacebookURL() const;
    std::string GetVkURL() const;
    // The address is fixed when the listener is added.
    void SetUpButton(const Ref<Button>& button, const std::string& url);

private:
    std::string StorePage() const;
    SubscriptionSet clicks_;
};

}  // namespace vantrel::Orbo::Utilites
