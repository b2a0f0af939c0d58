// Which certificates HTTPS trusts: the setting names a device file or a content file (a phone's bundle sits in
// its package); without it the desktop uses Debian's bundle; one that cannot be found is a clear error.
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/net/CaBundle.h"
#include "platform/system/Settings.h"
#include "tests/platform/TempContent.h"

namespace vantrel {
namespace {

TEST(CaBundle, TheSettingNamesADeviceFileOrAContentFile) {
    TempContent content;
    content.Write("certs/ours.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    struct Case {
        std::string setting;
        std::string path;  // expected device file
        bool pem;          // expected from content
        bool error;
    };
    const Case cases[] = {
        {"", "/etc/ssl/certs/ca-certificates.crt", false, false},
        {"/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/certs/ca-certificates.crt", false, false},
        {"certs/ours.pem", "", true, false},
        {"certs/missing.pem", "", false, true},
        {"/no/such/bundle.crt", "", false, true},
        {"/etc/ssl/certs", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Log::Capture cap;
        auto bundle = CaBundle::Resolve(c.setting);
        EXPECT_EQ(bundle->path, c.path);
        EXPECT_EQ(!bundle->pem.empty(), c.pem);
        if (c.pem) EXPECT_EQ(bundle->pem, *Content::ReadText(c.setting));
        EXPECT_EQ(cap.Count(LogLevel::Error), c.error ? 1 : 0);
    }
    // Current follows the settings as they change.
    Settings::LoadText(R"({"app_identifier": "x", "net": {"ca_bundle": "certs/ours.pem"}})");
    EXPECT_FALSE(CaBundle::Current()->pem.empty());
    Settings::LoadText(R"({"app_identifier": "x"})");
    EXPECT_EQ(CaBundle::Current()->path, CaBundle::Default);
}

}  // namespace
}  // namespace vantrel
