/*
 * Runs a promo banner against an in-process HTTP server, from fetching a text list of games to
 * opening a store page on a tap. The fixture points the settings at the server, and each test that
 * fetches routes a list there, loads a scene and runs frames until the banner is shown or hidden
 * again. Other tests call the list parser or the company name lookup directly. Settings, the
 * opened addresses and the once-per-run flag are shared by the whole process, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/GameAutomation.h"
#include "platform/base/Log.h"
#include "platform/net/Http.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "services/CrossPromoBanner.h"
#include "tests/core/ShellFixture.h"
#include "tests/platform/TestHttpServer.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The sprite checks rely on these: the rect must be the full 64 by 10 and the pivot its middle in
// pixels, (32, 5).
constexpr int PictureWidth = 64, PictureHeight = 10;

// Returns a PNG of one flat colour, or an empty string when the surface or the encoding fails. The
// encoder writes into a fixed 256 KiB buffer, which is then cut to the bytes written, so a picture
// has to compress below that size.
std::string EncodePng(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    // Rows may be padded, so the fill uses the pitch and not width times four.
    std::memset(surface->pixels, 0x7f, size_t(surface->pitch) * size_t(height));
    std::string out(256 * 1024, '\0');
    // The stream writes straight into the string's own storage, so the string must not be resized
    // until the picture is saved.
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    // The 0 keeps the stream open after saving, because its position is then read as the encoded
    // length.
    out.resize(IMG_SavePNG_RW(surface, rw, 0) == 0 ? size_t(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return out;
}

// A banner on a canvas that starts hidden, with its button bound to the tap handler.
std::string BannerScene(const char* banner_fields) {
    // The fields are pasted in after a comma, so they must be at least one JSON member with no
    // comma at the end.
    return Str(R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Promo", "components": [{"type": "Canvas", "enabled": false}], "children": [
    {"id": "banner", "name": "Banner", "components": [{"type": "RectTransform", "size_delta": [640, 100]},
      {"type": "Image"}, {"type": "Button", "click_messages": [{"target": "banner", "message": "BtnBanner"}]},
      {"type": "CrossPromoBanner", "uiBannerImg": "banner", )",
               banner_fields, "}]}]}]}");
}

// Each test gets its own server and picture. The helpers look objects up by name on every call, so
// a scene from BannerScene must be loaded before they are used.
class CrossPromoTest : public ShellFixture {
protected:
    static void SetUpTestSuite() {
        // Both spellings are set because HTTP clients differ in which one they read; requests to
        // the local server must not go through a proxy.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
    }
    void SetUp() override {
        ShellFixture::SetUp();
        // The flag is static and would otherwise carry over from an earlier test, keeping a
        // once-per-run banner hidden.
        CrossPromoData::isCrossShowed = false;
        Application::ClearOpenedUrls();
        picture = EncodePng(PictureWidth, PictureHeight);
        ASSERT_FALSE(picture.empty()) << IMG_GetError();
        server.Route("/pic.png", TestHttpServer::Reply(200, picture, "Content-Type: image/png\r\n"));
        UseSettings("com.Orbolune.VantrelSimulator");
    }
    void TearDown() override {
        ShellFixture::TearDown();
        // Requests still under way are polled to their end here, for at most 10 s, so that none
        // reaches into the next test. The server is a member and still answers during this loop.
        for (auto end = Clock::now() + 10s; Http::Pending() > 0 && Clock::now() < end;) {
            Http::Poll();
            std::this_thread::sleep_for(2ms);
        }
        CrossPromoData::isCrossShowed = false;
        Settings::Load();
    }
    // The server address is a pattern: {0} takes the company from the identifier and {1} the
    // platform, giving /Orbolune/android.txt for the usual identifier. Anything in promo_extra
    // lands inside the promo object after its last member, so it must start with a comma.
    void UseSettings(const std::string& app_identifier, const std::string& promo_extra = "") {
        ASSERT_TRUE(Settings::LoadText(Str(R"({"app_identifier": ")", app_identifier,
                                           R"(", "url_schemes": ["https", "http", "market"],
            "promo": {"bannerServerURL": ")",
                                           server.Url("/{0}/{1}.txt"),
                                           R"(", "timeout_ms": 1500, "connect_timeout_ms": 1000,
            "max_list_bytes": 4096)",
                                           promo_extra, "}}")));
    }
    // Matches only what a banner asks for while the identifier's second part is Orbolune, with
    // that capital letter.
    void ServeList(const std::string& text) {
        server.Route("/Orbolune/android.txt", TestHttpServer::Reply(200, text));
    }
    std::string Pic() const { return server.Url("/pic.png"); }

    CrossPromoBanner& Banner() { return *GameObject::Find("Banner")->GetComponent<CrossPromoBanner>(); }
    Canvas& PromoCanvas() { return *GameObject::Find("Promo")->GetComponent<Canvas>(); }

    // Runs frames (with a little real time between them, for the network) until the banner is shown or back
    // to hidden; returns the real time it took. Also notes the longest frame.
    double Settle() {
        const auto begin = Clock::now();
        // A loaded banner is still hidden until its first frame, which moves it to waiting.
        // Without this frame, the loop could take that first hidden state for the final one.
        world->RunFrame();
        // Running out of the 20 s is not a failure here; the caller has to check the state.
        while (Clock::now() - begin < 20s) {
            const auto frame = Clock::now();
            world->RunFrame();
            longest_frame =
                std::max(longest_frame, std::chrono::duration<double>(Clock::now() - frame).count());
            const auto state = Banner().state();
            if (state == CrossPromoBanner::State::shown || state == CrossPromoBanner::State::hidden) break;
            std::this_thread::sleep_for(3ms);
        }
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }
    // Reads the banner through the automation dump and not the component, so the tests also cover
    // what is reported there.
    static Json DumpBanner() {
        Json dump = Json::object();
        GameAutomation().dumps.WriteAll(dump);
        return dump["banner"];
    }

    TestHttpServer server;
    std::string picture;
    // In seconds. Settle only ever raises it, so a test that measures several runs must set it
    // back to 0 first.
    double longest_frame = 0;
};

TEST_F(CrossPromoTest, ListLinesSplitAtLineEndsAndSeparatorsWithoutTrimming) {
    struct Case {
        const char* name;
        const char* text;
        bool usable;
        std::vector<std::vector<std::string>> entries;  // img, bundle, iosId
    };
    const Case cases[] = {
        {"CR LF, three fields",
         "a.png;com.x.one;101\r\nb.png;com.x.two;102\r\n",
         true,
         {{"a.png", "com.x.one", "101"}, {"b.png", "com.x.two", "102"}}},
        {"LF, commas, no iOS id, extra fields",
         "a.png,com.x.one\nb.png,com.x.two,7,extra\n",
         true,
         {{"a.png", "com.x.one", ""}, {"b.png", "com.x.two", "7"}}},
        {"CR only, empty lines skipped",
         "\r\ra.png;com.x.one\r\r\rb.png;com.x.two",
         true,
         {{"a.png", "com.x.one", ""}, {"b.png", "com.x.two", ""}}},
        {"a comma cuts the picture address",
         "http://h/pic,ture.png;com.x.one",
         true,
         {{"http://h/pic", "ture.png", "com.x.one"}}},
        {"no trimming", " a.png ; com.x.one ", true, {{" a.png ", " com.x.one ", ""}}},
        {"a line without a package", "a.png;com.x.one\nlonely\n", false, {}},
        {"nothing but line ends", "\r\n\n\r", true, {}},
    };
    Load(BannerScene(R"("removeThisApp": false)"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CrossPromoBanner& b = Banner();
        // A leftover entry shows that Init replaces the list, even when it refuses the text or
        // finds nothing in it.
        b.tempBase = {{"stale", "stale", ""}};
        EXPECT_EQ(b.Init(k.text), k.usable);
        std::vector<std::vector<std::string>> got;
        for (const auto& g : b.tempBase) got.push_back({g.img, g.bundle, g.iosId});
        EXPECT_EQ(got, k.entries);
    }
}

// Tries 3000 random texts of 0 to 39 characters. The fixed seed makes a failure repeat on the next
// run.
TEST_F(CrossPromoTest, AnyListEitherParsesIntoCleanEntriesOrIsRefusedWhole) {
    Load(BannerScene(R"("removeThisApp": true)"));
    CrossPromoBanner& b = Banner();
    std::mt19937 rng(7);
    // The length 13 leaves out the literal's closing NUL, and one NUL is then added on purpose,
    // giving 14 characters to draw from.
    const std::string alphabet = std::string("ab.;,\r\n \t%&\x01\xff", 13) + std::string(1, '\0');
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 40, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        const bool usable = b.Init(text);
        if (!usable) {
            EXPECT_TRUE(b.tempBase.empty());
            continue;
        }
        for (const auto& g : b.tempBase)
            for (const std::string* field : {&g.img, &g.bundle, &g.iosId})
                EXPECT_EQ(field->find_first_of(";,\r\n"), std::string::npos) << testing::PrintToString(text);
    }
}

// Of the two entries, one is the running app, so a single candidate remains and the random pick
// can be checked exactly. The lines also use different separators and line ends, and the second
// has no iOS id.
TEST_F(CrossPromoTest, ShowsARandomOtherGameAndOpensItsStorePageWhenTapped) {
    // The running app, named in upper case by its identifier, is left out of the list.
    ServeList(Str(Pic(), ";com.orbolune.vantrelsimulator;1\r\n", Pic(), ",com.maker.other\r\n"));
    Load(BannerScene(R"("showOnStart": true, "removeThisApp": true)"));
    EXPECT_FALSE(PromoCanvas().enabled());
    EXPECT_EQ(DumpBanner()["state"], "hidden");
    world->RunFrame();
    EXPECT_EQ(DumpBanner()["state"], "waiting");
    Settle();
    CrossPromoBanner& b = Banner();
    // This and the size check must stop the test on failure, since the entry and the sprite are
    // accessed without further checks.
    ASSERT_EQ(b.state(), CrossPromoBanner::State::shown);
    ASSERT_EQ(b.tempBase.size(), 1u);
    EXPECT_EQ(b.tempBase[0].iosId, "");
    EXPECT_EQ(b.picked(), "com.maker.other");
    EXPECT_EQ(DumpBanner(), (Json{{"state", "shown"}, {"bundle", "com.maker.other"}, {"count", 1}}));
    EXPECT_TRUE(PromoCanvas().enabled());
    const Sprite& sprite = *b.uiBannerImg->sprite;
    EXPECT_EQ(sprite.width(), PictureWidth);
    EXPECT_EQ(sprite.height(), PictureHeight);
    EXPECT_EQ(sprite.rect(), glm::vec4(0, 0, PictureWidth, PictureHeight));
    EXPECT_EQ(sprite.pivot(), glm::vec2(PictureWidth / 2, PictureHeight / 2));
    EXPECT_EQ(b.bannerAppURL, "market://details?id=com.maker.other");

    Log::Capture log;
    // Goes through the button's click message to BtnBanner, so the scene binding is tested along
    // with the handler.
    ASSERT_TRUE(EventSystem::Click(b.gameObject()));
    EXPECT_TRUE(log.Contains("OPEN market://details?id=com.maker.other"));
    ASSERT_FALSE(Application::OpenedUrls().empty());
    EXPECT_EQ(Application::OpenedUrls().back(), "market://details?id=com.maker.other");
    EXPECT_FALSE(PromoCanvas().enabled());
}

// The list splits only at separators and line ends, so "&id=evil#frag" stays in the package field.
// Encoding turns & into %26, = into %3D and # into %23, which keeps it all one id value.
TEST_F(CrossPromoTest, APackageFromTheListCannotAddToTheStoreAddress) {
    ServeList(Str(Pic(), ";com.x.y&id=evil#frag\n"));
    Load(BannerScene(R"("showOnStart": true)"));
    Settle();
    ASSERT_EQ(Banner().state(), CrossPromoBanner::State::shown);
    EXPECT_EQ(Banner().bannerAppURL, "market://details?id=com.x.y%26id%3Devil%23frag");
    Banner().BtnBanner();
    ASSERT_FALSE(Application::OpenedUrls().empty());
    EXPECT_EQ(Application::OpenedUrls().back(), "market://details?id=com.x.y%26id%3Devil%23frag");
}

TEST_F(CrossPromoTest, TroubleFromTheNetworkEndsInNoBannerSoonAndNeverStallsAFrame) {
    // Promises 1000 bytes but sends one every 50 ms, about 50 s in all, so the 1.5 s limit must
    // end the request. The loop stops once the client hangs up or the server shuts down.
    server.Route("/slow.txt", [](int socket, const std::atomic<bool>& stopping) {
        TestHttpServer::Send(socket, "HTTP/1.1 200 X\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
        while (!stopping && TestHttpServer::Send(socket, "x")) std::this_thread::sleep_for(50ms);
    });
    server.Route("/junk.png", TestHttpServer::Reply(200, "this is not a picture"));
    server.Route("/broken.png", TestHttpServer::Reply(200, picture.substr(0, picture.size() / 2)));
    // One flat colour keeps the file small although it decodes to 4,194,304 pixels, so the pixel
    // count is what gets it refused.
    server.Route("/huge.png", TestHttpServer::Reply(200, EncodePng(4096, 1024)));
    // The target is the good picture, so a hidden banner means the redirect was not followed, not
    // that its target failed.
    server.Route("/moved.png", TestHttpServer::Reply(302, "", Str("Location: ", Pic(), "\r\n")));
    server.Route("/moved.txt", TestHttpServer::Reply(302, "", "Location: http://127.0.0.1:9/list.txt\r\n"));
    struct Case {
        const char* name;
        std::string list;  // served as the list, unless `list_path` points elsewhere
        std::string list_path = "";
    };
    const std::string pic = Pic();
    // Each list is wrong in one way only. The oversized one, for example, is a well-formed line of
    // 5017 bytes against a limit of 4096.
    const Case cases[] = {
        {"the list names only this app", Str(pic, ";com.orbolune.vantrelsimulator\n")},
        {"a malformed line", Str(pic, ";com.maker.other\nno package\n")},
        {"an empty list", ""},
        {"a list of nothing but line ends", "\r\n\r\n"},
        {"a list larger than allowed", std::string(5000, 'a') + ";com.maker.other\n"},
        {"a list that does not come", "", "/missing"},
        {"a list that trickles in", "", "/slow.txt"},
        {"a list redirected elsewhere", "", "/moved.txt"},
        {"a picture that does not come", Str(server.Url("/missing.png"), ";com.maker.other\n")},
        {"a picture that is not one", Str(server.Url("/junk.png"), ";com.maker.other\n")},
        {"a picture cut short", Str(server.Url("/broken.png"), ";com.maker.other\n")},
        {"a picture of too many pixels", Str(server.Url("/huge.png"), ";com.maker.other\n")},
        {"a picture redirected", Str(server.Url("/moved.png"), ";com.maker.other\n")},
        {"a picture address that is not http", "file:///etc/passwd;com.maker.other\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewWorld({.content_root = {}});
        // An address without {0} and {1} is used as it stands, which lets a case point the list at
        // another route. The settings must be in place before the scene loads.
        if (k.list_path.empty())
            ServeList(k.list);
        else
            ASSERT_TRUE(Settings::LoadText(Str(R"({"app_identifier": "com.Orbolune.VantrelSimulator",
                "promo": {"bannerServerURL": ")",
                                               server.Url(k.list_path), R"(", "timeout_ms": 1500}})")));
        Load(BannerScene(R"("showOnStart": true, "removeThisApp": true)"));
        longest_frame = 0;
        const double took = Settle();
        EXPECT_EQ(Banner().state(), CrossPromoBanner::State::hidden);
        EXPECT_FALSE(PromoCanvas().enabled());
        EXPECT_TRUE(Banner().bannerAppURL.empty());
        EXPECT_LT(took, 5) << "bounded by the time limit of 1.5 s";
        EXPECT_LT(longest_frame, 0.5) << "no frame waits for the network";
        // Undoes the settings of a case with its own list path, so the next one asks for the
        // served list again.
        UseSettings("com.Orbolune.VantrelSimulator");
    }
}

TEST_F(CrossPromoTest, AOncePerRunBannerShowsOnlyInTheFirstSceneVisited) {
    ServeList(Str(Pic(), ";com.maker.other\n"));
    Load(BannerScene(R"("showOnStart": true, "onceShow": true)"));
    Settle();
    EXPECT_EQ(Banner().state(), CrossPromoBanner::State::shown);
    EXPECT_TRUE(CrossPromoData::isCrossShowed);
    // Taken once the banner is shown, so the fetches of its list and picture are already counted.
    const int connections = server.connections();

    world->engine().ResetActiveScene("second");
    Load(BannerScene(R"("showOnStart": true, "onceShow": true)"));
    // Settle would return at the first hidden state; two seconds of frames give a banner that
    // wrongly starts time to show itself.
    world->RunSeconds(2);
    EXPECT_EQ(Banner().state(), CrossPromoBanner::State::hidden);
    EXPECT_EQ(Banner().delay, -1) << "a later Show waits the default";
    EXPECT_EQ(server.connections(), connections) << "nothing fetched";
    EXPECT_FALSE(PromoCanvas().enabled());

    // A banner that is not once-per-run shows whatever the flag says, and Show() can still be asked for.
    world->engine().ResetActiveScene("third");
    Load(BannerScene(R"("showOnStart": true)"));
    Settle();
    EXPECT_EQ(Banner().state(), CrossPromoBanner::State::shown);
}

// The company is the text between the first and second dots, or up to the end when there is no
// second dot. It keeps its case, and is empty for "nodots" and "a..c".
TEST_F(CrossPromoTest, TheMakerIsTheSecondPartOfTheAppIdentifier) {
    struct Case {
        const char* identifier;
        const char* company;
    };
    for (const Case& k : {Case{"a.b.c", "b"}, Case{"com.Orbolune.VantrelSimulator", "Orbolune"},
                          Case{"a.b", "b"}, Case{"nodots", ""}, Case{"a..c", ""}}) {
        UseSettings(k.identifier);
        EXPECT_EQ(CrossPromoBanner::GetCompanyName(), k.company) << k.identifier;
    }
}

}  // namespace
}  // namespace vantrel
