// Which certificates HTTPS trusts: the setting names a device file or a content file (a phone's bundle sits in
// its package); without it the desktop uses Debian's bundle; one that cannot be found is a clear error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/net/CaBundle.h"
#include "platform/net/Http.h"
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
        if (c.pem) {
            EXPECT_EQ(bundle->pem, *Content::ReadText(c.setting));
        }
        EXPECT_EQ(cap.Count(LogLevel::Error), c.error ? 1 : 0);
    }
    // Current follows the settings as they change.
    Settings::LoadText(R"({"app_identifier": "x", "net": {"ca_bundle": "certs/ours.pem"}})");
    EXPECT_FALSE(CaBundle::Current()->pem.empty());
    Settings::LoadText(R"({"app_identifier": "x"})");
    EXPECT_EQ(CaBundle::Current()->path, CaBundle::Default);
}

// A local HTTPS server with a certificate of its own: trusted through a bundle that is a content file (as on a
// phone), refused through Debian's. The server answers two connections, or gives up after 20 s each, and ends.
TEST(CaBundle, HttpsTrustsExactlyTheBundleTheSettingNames) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    const std::string fixtures = VANTREL_SOURCE_DIR "/tests/platform/fixtures/tls/";
    const std::string server =
        "exec python3 -c '\n"
        "import http.server, ssl, sys\n"
        "class Hello(http.server.BaseHTTPRequestHandler):\n"
        "    def do_GET(self):\n"
        "        body = b\"secure hello\"\n"
        "        self.send_response(200)\n"
        "        self.send_header(\"Content-Length\", str(len(body)))\n"
        "        self.end_headers()\n"
        "        self.wfile.write(body)\n"
        "    def log_message(self, *args):\n"
        "        pass\n"
        "httpd = http.server.HTTPServer((\"127.0.0.1\", 0), Hello)\n"
        "tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "tls.load_cert_chain(sys.argv[1], sys.argv[2])\n"
        "httpd.socket = tls.wrap_socket(httpd.socket, server_side=True)\n"
        "httpd.timeout = 20\n"
        "print(httpd.server_address[1], flush=True)\n"
        "for _ in range(2):\n"
        "    httpd.handle_request()\n"
        "' '" + fixtures + "cert.pem' '" + fixtures + "key.pem'";
    FILE* pipe = popen(server.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int port = 0;
    ASSERT_EQ(std::fscanf(pipe, "%d", &port), 1);
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/hello";

    std::ifstream cert_file(fixtures + "cert.pem");
    const std::string cert((std::istreambuf_iterator<char>(cert_file)), {});
    TempContent content;
    content.Write("certs/local.pem", cert);
    auto fetch = [&](const char* settings) {
        Settings::LoadText(settings);
        auto request = Http::GetText(url, {.connect_timeout_ms = 5000, .timeout_ms = 10000});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!request->done() && std::chrono::steady_clock::now() < end) {
            Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return request;
    };
    Log::Capture cap;
    auto refused = fetch(R"({"app_identifier": "x", "net": {"ca_bundle": "/etc/ssl/certs/ca-certificates.crt"}})");
    ASSERT_TRUE(refused->done());
    EXPECT_FALSE(refused->ok());
    EXPECT_NE(refused->error().find("certificate"), std::string::npos) << refused->error();
    auto trusted = fetch(R"({"app_identifier": "x", "net": {"ca_bundle": "certs/local.pem"}})");
    ASSERT_TRUE(trusted->done());
    EXPECT_TRUE(trusted->ok()) << trusted->error();
    EXPECT_EQ(trusted->text(), "secure hello");
    Http::Shutdown();
    EXPECT_EQ(pclose(pipe), 0);
}

}  // namespace
}  // namespace vantrel
