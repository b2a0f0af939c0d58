/*
 * Taps buttons in loaded scenes and compares the address handed to the system with the one the
 * settings call for. Share and privacy buttons are wired by one component, while the game pages go
 * through a links manager that outlives its scene. Most tests use a fixed block of settings, put
 * in place before the scene loads; the last one uses the shipped settings and menu. The settings
 * and the list of opened addresses belong to the whole process, so the fixture restores both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "services/OrboSocialButtons.h"
#include "services/URLsManager.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

using Orbo::Utilites::OrboSocialButtons;

// Privacy pages are keyed by the first ten characters of the app identifier:
// "com.orbolune.vantrelsimulator" is looked up as "com.orbolu". The scheme list has no plain http,
// which the refusal test depends on.
constexpr const char* LinkSettings = R"({"app_identifier": "com.orbolune.vantrelsimulator",
  "url_schemes": ["https", "market"],
  "links": {"store_page": "https://store.test/store/apps/details?id=",
            "facebook_share": "https://m.social.test/sharer.php", "vk_share": "https://vk.test/share.php",
            "game": "https://store.test/game", "free_games": "https://maker.test/free",
            "privacy": {"com.orbolu": "https://maker.test/privacy", "com.other1": "https://other.test/p"}}})";

// Three buttons wired by the social buttons component; a links manager with two buttons bound to it.
std::string LinksScene(const char* social_fields = "") {
    // The social fields follow the last member of their component, so they must be empty or start
    // with a comma. Facebook, Vk and Privacy have no click messages here, because the component
    // has to bind them itself; Game and Free send theirs to the object with the id "urls".
    return Str(R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "fb", "name": "Facebook", "components": [{"type": "RectTransform", "anchored_position": [-300, 0]},
      {"type": "Image"}, {"type": "Button"}]},
    {"id": "vk", "name": "Vk", "components": [{"type": "RectTransform", "anchored_position": [-100, 0]},
      {"type": "Image"}, {"type": "Button"}]},
    {"id": "privacy", "name": "Privacy", "components": [{"type": "RectTransform", "anchored_position": [100, 0]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Game", "components": [{"type": "RectTransform", "anchored_position": [300, 0]}, {"type": "Image"},
      {"type": "Button", "click_messages": [{"target": "urls", "message": "OpenGameURL"}]}]},
    {"name": "Free", "components": [{"type": "RectTransform", "anchored_position": [500, 0]}, {"type": "Image"},
      {"type": "Button", "click_messages": [{"target": "urls", "message": "OpenFreeGamesURL"}]}]}]},
  {"name": "Social", "components": [{"type": "OrboSocialButtons", "facebookButton": "fb", "vkButton": "vk",
    "privacyButton": "privacy")",
               social_fields, R"(}]},
  {"id": "urls", "name": "URLs", "components": [{"type": "URLsManager"}]}
]})");
}

class LinksTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Replaces whatever settings the base fixture left, before a test loads its scene.
        ASSERT_TRUE(Settings::LoadText(LinkSettings));
        Application::ClearOpenedUrls();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        // Puts the shipped settings back, since later tests in the same process would otherwise
        // see these links.
        Settings::Load();
        Application::ClearOpenedUrls();
    }
    static OrboSocialButtons& Social() {
        return *GameObject::Find("Social")->GetComponent<OrboSocialButtons>();
    }
    // The address a tap on the named widget handed to the system, or "" when none was.
    static std::string Tap(const char* name) {
        // Cleared first, so the last address can only come from this tap. The click itself must
        // also succeed, so an empty result means that nothing was opened, not that the button was
        // missed.
        Application::ClearOpenedUrls();
        EXPECT_TRUE(EventSystem::Click(*GameObject::Find(name))) << name;
        return Application::OpenedUrls().empty() ? std::string() : Application::OpenedUrls().back();
    }
};

// The title goes before the description, and either is left out when not given. Both are
// percent-encoded, so "100%=fun#1" becomes "100%25%3Dfun%231", while the store page address is put
// in as it is. The Facebook address stays the same in every case, as it takes neither text.
TEST_F(LinksTest, ShareAddressesCarryTheStorePageAndTheOptionalVkTexts) {
    struct Case {
        const char* name;
        const char* fields;
        const char* vk;
    };
    const Case cases[] = {
        {"no title, no description", "",
         "https://vk.test/share.php?url=https://store.test/store/apps/"
         "details?id=com.orbolune.vantrelsimulator"},
        {"only a description", R"(, "description": "Fly")",
         "https://vk.test/share.php?url=https://store.test/store/apps/"
         "details?id=com.orbolune.vantrelsimulator"
         "&description=Fly"},
        {"both, in order", R"(, "title": "Vantrel", "description": "Fly")",
         "https://vk.test/share.php?url=https://store.test/store/apps/"
         "details?id=com.orbolune.vantrelsimulator"
         "&title=Vantrel&description=Fly"},
        {"texts are percent-encoded", R"(, "title": "Sky & Sea", "description": "100%=fun#1")",
         "https://vk.test/share.php?url=https://store.test/store/apps/"
         "details?id=com.orbolune.vantrelsimulator"
         "&title=Sky%20%26%20Sea&description=100%25%3Dfun%231"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewWorld({.content_root = {}});
        Load(LinksScene(k.fields));
        world->RunFrame();
        EXPECT_EQ(Social().bundle, "com.orbolune.vantrelsimulator");
        EXPECT_EQ(Social().GetVkURL(), k.vk);
        // The tap must give the same address as the getter, which shows that the button is bound
        // to it.
        EXPECT_EQ(Tap("Vk"), k.vk);
        EXPECT_EQ(Tap("Facebook"),
                  "https://m.social.test/sharer.php?u=https://store.test/store/apps/details?id="
                  "com.orbolune.vantrelsimulator");
        EXPECT_EQ(Tap("Privacy"), "https://maker.test/privacy");
    }
}

// Only the first ten characters count, and their case matters: "com.other1.game" is found under
// "com.other1", but "com.Orbolune.x" gives "com.Orbolu", which differs from the key "com.orbolu".
// "com.orbo" has just eight characters and matches no key.
TEST_F(LinksTest, AnIdentifierOfNoKnownAccountWarnsOnceAtStartAndItsPrivacyButtonOpensNothing) {
    struct Case {
        const char* identifier;
        bool known;
    };
    for (const Case& k : {Case{"com.other1.game", true}, Case{"com.Orbolune.x", false},
                          Case{"com.orbo", false}, Case{"com.unknown.game", false}}) {
        SCOPED_TRACE(k.identifier);
        Json settings = Json::parse(LinkSettings);
        settings["app_identifier"] = k.identifier;
        ASSERT_TRUE(Settings::LoadText(settings.dump()));
        NewWorld({.content_root = {}});
        // The capture has to exist before the scene loads, or a warning given at the start would
        // be missed.
        Log::Capture log(LogLevel::Warning);
        Load(LinksScene());
        // Several frames are run so that a warning repeated on each frame would be counted more
        // than once.
        world->RunFrames(3);
        int warnings = 0;
        for (const LogLine& line : log.lines())
            warnings += line.text == "Orbolune.Utilites.OrboSocialButtons: Unknown account";
        EXPECT_EQ(warnings, k.known ? 0 : 1);
        EXPECT_EQ(Tap("Privacy"), k.known ? "https://other.test/p" : "");
        // A share address escapes whatever the identifier holds.
        EXPECT_EQ(Social().GetFacebookURL(),
                  Str("https://m.social.test/sharer.php?u=https://store.test/store/apps/details?id=",
                      k.identifier));
    }
}

// The identifier holds characters that would end the parameter or start another. Encoded, &
// becomes %26, = %3D, : %3A, / %2F and # %23, while the dots stay, so the share page receives a
// single address.
TEST_F(LinksTest, IdentifiersWithOddCharactersAreEncodedInEveryShareAddress) {
    Json settings = Json::parse(LinkSettings);
    settings["app_identifier"] = "com.orbolune.x&u=https://evil.test/#";
    ASSERT_TRUE(Settings::LoadText(settings.dump()));
    Load(LinksScene());
    world->RunFrame();
    const std::string tail = "com.orbolune.x%26u%3Dhttps%3A%2F%2Fevil.test%2F%23";
    EXPECT_EQ(Tap("Facebook"),
              "https://m.social.test/sharer.php?u=https://store.test/store/apps/details?id=" + tail);
    EXPECT_EQ(Tap("Vk"), "https://vk.test/share.php?url=https://store.test/store/apps/details?id=" + tail);
}

// The first manager moves to the persistent scene, so it is still there after the active scene is
// reset. A second copy from the reloaded menu must not take over as the instance.
TEST_F(LinksTest, TheLinksManagerOpensItsTwoPagesAndTheFirstOneSurvives) {
    Load(LinksScene());
    world->RunFrame();
    Log::Capture log;
    EXPECT_EQ(Tap("Game"), "https://store.test/game");
    EXPECT_EQ(Tap("Free"), "https://maker.test/free");
    EXPECT_TRUE(log.Contains("GameURL"));
    EXPECT_TRUE(log.Contains("FreeGamesURL"));
    // Kept as a plain pointer, only to compare identity after the second load.
    URLsManager* first = URLsManager::instance.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().scene(), &world->engine().persistentScene());

    // The menu again: its own copy serves its buttons, the first stays the instance.
    world->engine().ResetActiveScene("menu");
    Load(LinksScene());
    world->RunFrames(2);
    EXPECT_EQ(URLsManager::instance.get(), first);
    EXPECT_EQ(Tap("Game"), "https://store.test/game");
}

// A refused address leaves the opened list empty and logs one warning per tap, hence two for the
// two buttons.
TEST_F(LinksTest, AddressesOutsideTheSchemeAllowListAreNeverOpened) {
    Json settings = Json::parse(LinkSettings);
    settings["links"]["game"] = "javascript:alert(1)";
    settings["links"]["free_games"] = "http://maker.test/free";  // http is not on this build's list
    ASSERT_TRUE(Settings::LoadText(settings.dump()));
    Load(LinksScene());
    world->RunFrame();
    Log::Capture log(LogLevel::Warning);
    EXPECT_EQ(Tap("Game"), "");
    EXPECT_EQ(Tap("Free"), "");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

// The expected addresses are built from the same settings the buttons read, so changing a link
// there needs no change here. The Vk title and description are written out, and must follow the
// texts in the menu scene.
TEST_F(LinksTest, TheShippedMenuLinksOpenTheAddressesOfTheBuildSettings) {
    Settings::Load();
    ASSERT_TRUE(world->LoadScene("links_preview"));
    world->RunFrame();
    const std::string id = Application::identifier();
    const std::string store = Settings::GetString("links.store_page") + id;
    EXPECT_EQ(Tap("FacebookButton"), Str(Settings::GetString("links.facebook_share"), "?u=", store));
    EXPECT_EQ(
        Tap("VkButton"),
        Str(Settings::GetString("links.vk_share"), "?url=", store,
            "&title=Vantrel%20Simulator&description=Fly%2C%20hunt%20and%20raise%20a%20herd%20of%20vantrels"));
    // Uses the same ten-character key as the component, so the shipped settings need a privacy
    // entry for the shipped identifier.
    EXPECT_EQ(Tap("PrivacyButton"), Settings::Get("links.privacy")->at(id.substr(0, 10)).get<std::string>());
    EXPECT_EQ(Tap("GameButton"), Settings::GetString("links.game"));
    EXPECT_EQ(Tap("FreeGamesButton"), Settings::GetString("links.free_games"));
}

}  // namespace
}  // namespace vantrel
