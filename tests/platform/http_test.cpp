/*
 * Runs the HTTP client against a local test server and checks what a finished request carries:
 * status, body, decoded pixels, error text and logged warnings. A worker does the transfer, and in
 * normal use the result reaches the test's thread through Http::Poll, so the fixture's wait
 * helpers poll until a condition holds. A test adds its routes, starts requests, keeps the
 * handles, waits and then inspects them. The server, the log capture and the hold flags are new
 * for each test, while Http is static and carries over, so teardown drains it. The last tests drop
 * a request in flight and shut the client down, once with its worker blocked.
 */
#include "platform/net/Http.h"

#include "platform/base/Log.h"
#include "platform/system/Settings.h"
#include "tests/platform/TestHttpServer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// The sides differ so that exchanging width and height would show in the decoded size.
constexpr int kPngWidth = 3, kPngHeight = 2;
// Distinct colours with partial alpha, so a channel swap or a dropped alpha shows.
constexpr uint8_t kPngPixels[kPngWidth * kPngHeight][4] = {
    {255, 0, 0, 255},  {0, 255, 0, 255}, {0, 0, 255, 255},
    {10, 20, 30, 128}, {40, 50, 60, 0},  {200, 150, 100, 64},
};

// Returns the bytes of a small PNG, painted from the table above, or of a 16 by 8 JPEG gradient.
// The string is empty when the surface or the save fails, which SetUp turns into a test failure.
std::string Encode(bool png) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, png ? kPngWidth : 16, png ? kPngHeight : 8, 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) return {};
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w; ++x) {
            // Rows lie `pitch` bytes apart, which may be more than width * 4. RGBA32 means R, G,
            // B, A in byte order on any machine, so p[0] is red.
            auto* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
            if (png)
                std::memcpy(p, kPngPixels[y * kPngWidth + x], 4);
            else
                p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 32), p[2] = 90, p[3] = 255;
        }
    // SDL writes into this fixed buffer and cannot grow it, so 64 KiB is the ceiling for an
    // encoded picture.
    std::string out(64 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    // The 0 after `rw` leaves the stream open after saving, because its position is still needed
    // below. 90 is the JPEG quality.
    const int result = png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
    // The stream's position after a good save is the file's length, so this must come before the
    // close.
    out.resize(result == 0 ? size_t(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return out;
}

// Waits for the peer to hang up, for the server to stop, or for `limit`; true if the peer hung up.
bool HoldUntilClosed(int socket, const std::atomic<bool>& stopping, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!stopping && std::chrono::steady_clock::now() < end) {
        // Waiting at most 10 ms a round keeps the reaction to `stopping` and to the deadline
        // quick. Bytes the peer sends are read and dropped; a recv result of 0 is an orderly close
        // and a negative one an error such as a reset, and both count as hanging up.
        pollfd p{socket, POLLIN, 0};
        char c;
        if (poll(&p, 1, 10) > 0 && recv(socket, &c, 1, 0) <= 0) return true;
    }
    return false;
}

class HttpTest : public testing::Test {
protected:
    // Runs once before the first test, so the pictures are encoded once and then shared as static
    // members.
    static void SetUpTestSuite() {
        // A proxy in the environment must never carry these requests off the machine.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        // Every fetch looks up its certificate bundle in the settings; these have none, and say nothing.
        Settings::LoadText(R"({"app_identifier": "vantrel-test"})");
        png = Encode(true);
        jpeg = Encode(false);
    }

    void SetUp() override {
        ASSERT_FALSE(png.empty()) << IMG_GetError();
        ASSERT_FALSE(jpeg.empty()) << IMG_GetError();
        server.Route("/list", TestHttpServer::Reply(200, kList));
        server.Route("/tiny.png", TestHttpServer::Reply(200, png, "Content-Type: image/png\r\n"));
        server.Route("/photo.jpg", TestHttpServer::Reply(200, jpeg, "Content-Type: image/jpeg\r\n"));
        // Never answers, so a request to it stays in flight. `hold_started` tells the test that
        // the request has reached the server; `hold_peer_closed` is set only when the client hung
        // up, not when the server stopped or the minute ran out.
        server.Route("/hold", [this](int s, const std::atomic<bool>& stopping) {
            hold_started = true;
            if (HoldUntilClosed(s, stopping, 60s)) hold_peer_closed = true;
        });
    }

    // Runs before the members are destroyed, so the server and the log are still there while
    // leftover requests finish. Running out of time here does not fail the test.
    void TearDown() override {
        // Nothing from this test may complete inside the next one.
        WaitFor([] { return Http::Pending() == 0; });
    }

    // Drives Http::Poll on the calling thread, so callbacks run inside this loop. The condition is
    // tested before the deadline, so one that the last poll made true still counts, and one that
    // already holds returns without polling.
    template <class Condition>
    static bool WaitFor(Condition condition, std::chrono::seconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Http::Poll();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Done means finished, not successful: failed requests count too, so callers check ok()
    // themselves.
    static bool WaitDone(const std::vector<std::shared_ptr<HttpRequest>>& requests) {
        return WaitFor(
            [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->done(); }); });
    }

    static constexpr const char* kList = "img1|com.a.one|11\nimg2|com.a.two|22\n";
    static inline std::string png, jpeg;

    // Atomic because the server's handler sets them while the test thread reads them. Members are
    // destroyed in reverse order, so declaring these before the server lets them outlive it.
    std::atomic<bool> hold_started{false}, hold_peer_closed{false};
    TestHttpServer server;
    Log::Capture log;
};

TEST_F(HttpTest, FetchesTextAndCompletesOnlyThroughPoll) {
    auto request = Http::GetText(server.Url("/list"));
    int calls = 0;
    bool done_in_callback = false;
    std::thread::id callback_thread;
    request->OnDone([&](HttpRequest& r) {
        ++calls;
        done_in_callback = r.done();
        callback_thread = std::this_thread::get_id();
    });
    // The transfer finishes on the worker; without Poll nothing may change.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (Http::Ready() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    // The finished transfer is counted as ready, yet the request and its callback stay untouched
    // until a poll delivers it.
    ASSERT_EQ(Http::Ready(), 1u);
    EXPECT_FALSE(request->done());
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(WaitDone({request}));
    EXPECT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->text(), kList);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(done_in_callback);
    EXPECT_EQ(callback_thread, std::this_thread::get_id());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);

    // Another poll must not deliver the same completion twice.
    Http::Poll();
    EXPECT_EQ(calls, 1);
    int late_calls = 0;
    request->OnDone([&](HttpRequest&) { ++late_calls; });
    EXPECT_EQ(late_calls, 1) << "a callback set after completion runs at once";
}

TEST_F(HttpTest, FollowsHttpRedirectsAndReleasesCallbackHoldingItsRequest) {
    server.Route("/moved", TestHttpServer::Reply(302, "", "Location: /list\r\n"));
    auto request = Http::GetText(server.Url("/moved"));
    std::weak_ptr<HttpRequest> watch = request;
    std::string seen;
    // The usual way to keep a request alive until it completes; must not leak once it has.
    request->OnDone([&seen, request](HttpRequest& r) { seen = r.text(); });
    request.reset();
    // No handle is left to ask, so the wait goes by the count of pending requests.
    ASSERT_TRUE(WaitFor([&] { return Http::Pending() == 0; }));
    EXPECT_EQ(seen, kList);
    // The callback held the very request it was set on, a cycle that would keep both alive for
    // good unless completion released the callback.
    EXPECT_TRUE(watch.expired());
}

TEST_F(HttpTest, FailuresCarryStatusAndLogOneWarningWithTheUrl) {
    // The client gives up after 300 ms, long before the 3 s here. Were the timeout ignored, the
    // late reply would arrive as a success and fail the test instead of hanging it.
    server.Route("/slow", [](int s, const std::atomic<bool>& stopping) {
        if (!HoldUntilClosed(s, stopping, 3s)) TestHttpServer::Send(s, TestHttpServer::Reply(200, "late"));
    });
    // Endless chunked body: no length for curl to refuse up front, so the cap must act while receiving.
    server.Route("/endless", [](int s, const std::atomic<bool>& stopping) {
        if (!TestHttpServer::Send(
                s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
            return;
        // One chunk carries 0x10000 = 65536 bytes, so 32 chunks make exactly 2097152 and the 33rd
        // goes over the cap. All 1024 would be 64 MiB.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        for (int i = 0; i < 1024 && !stopping; ++i)
            if (!TestHttpServer::Send(s, chunk)) return;
        // Ends the body properly, so a client that missed the cap would report success and be
        // caught.
        TestHttpServer::Send(s, "0\r\n\r\n");
    });
    server.Route("/declared-huge", TestHttpServer::Reply(200, std::string(3 * 1024 * 1024, 'y')));
    server.Route("/to-passwd", TestHttpServer::Reply(302, "", "Location: file:///etc/passwd\r\n"));
    server.Route("/loop", TestHttpServer::Reply(302, "", "Location: /loop\r\n"));
    // Not followed, so nothing arrived: a failure, never ok() with an empty body.
    server.Route("/no-location", TestHttpServer::Reply(302, ""));
    server.Route("/blank-location", TestHttpServer::Reply(301, "", "Location: \r\n"));
    server.Route("/not-modified", TestHttpServer::Reply(304, ""));
    server.Route("/garbage", std::string("garbage, not HTTP at all\r\n\r\n"));
    server.Route("/bad-status", std::string("HTTP/1.1 OK\r\nConnection: close\r\n\r\nbody"));

    HttpOptions fast;
    fast.timeout_ms = 300;
    // `status` is 0 where no valid HTTP status came in, and otherwise that of the last response,
    // even if its body or redirect was refused. `error` is a part the message must contain.
    struct Case {
        const char* path;
        HttpOptions opts;
        int status;
        const char* error;
    } cases[] = {
        {"/missing", {}, 404, "404"},
        {"/slow", fast, 0, "timed out"},
        {"/endless", {}, 200, "larger than 2097152 bytes"},
        {"/declared-huge", {}, 200, "larger than 2097152 bytes"},
        {"/to-passwd", {}, 302, "not http or https"},
        {"/loop", {}, 302, "redirects"},
        {"/no-location", {}, 302, "redirect without a usable Location"},
        {"/blank-location", {}, 301, "redirect without a usable Location"},
        {"/not-modified", {}, 304, "HTTP status 304"},
        {"/garbage", {}, 0, "malformed response"},
        {"/bad-status", {}, 0, "malformed response"},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // Started together, so the waiting cases overlap. The vector keeps each request alive and in
    // the order of `cases`, which the loop below relies on.
    for (auto& c : cases) requests.push_back(Http::GetText(server.Url(c.path), c.opts));
    ASSERT_TRUE(WaitDone(requests));

    for (size_t i = 0; i < requests.size(); ++i) {
        auto& r = *requests[i];
        SCOPED_TRACE(cases[i].path);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status(), cases[i].status);
        EXPECT_NE(r.error().find(cases[i].error), std::string::npos) << r.error();
        EXPECT_TRUE(r.text().empty());
        // All cases share one log, so warnings are matched by URL. A new path must not be the
        // beginning of another one, or its count would include the other's line.
        int lines = 0;
        for (auto& line : log.lines())
            lines += line.level == LogLevel::Warning &&
                     line.text.find(server.Url(cases[i].path)) != std::string::npos;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(HttpTest, RefusesOtherSchemesWithoutConnecting) {
    const std::string host = server.Url("").substr(7);
    // The last entry holds a real NUL: appended as a char it stays inside the string, where a C
    // string would end at it.
    const std::string urls[] = {
        "ftp://" + host + "/list",
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "gopher://" + host + "/",
        host + "/list",  // no scheme: curl would guess http
        "",
        "javascript:alert(1)",
        "http://" + host + "/li st",
        std::string("http://") + host + '\0' + "/x",
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (auto& url : urls) {
        requests.push_back(Http::GetImage(url));
        EXPECT_FALSE(requests.back()->done()) << "even a refusal arrives through Poll";
    }
    ASSERT_TRUE(WaitDone(requests));
    for (auto& r : requests) {
        EXPECT_FALSE(r->ok()) << r->url();
        EXPECT_FALSE(r->error().empty());
    }
    // Several of the URLs name this very server, so a count of zero shows they were refused before
    // connecting.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), int(std::size(urls)));
}

TEST_F(HttpTest, DecodesPngAndJpegIntoRgba) {
    auto png_request = Http::GetImage(server.Url("/tiny.png"));
    auto jpeg_request = Http::GetImage(server.Url("/photo.jpg"));
    ASSERT_TRUE(WaitDone({png_request, jpeg_request}));

    ASSERT_TRUE(png_request->ok()) << png_request->error();
    const RgbaImage& image = png_request->image();
    EXPECT_EQ(image.width, kPngWidth);
    EXPECT_EQ(image.height, kPngHeight);
    const auto* expected = &kPngPixels[0][0];
    // Compares all 3 * 2 * 4 = 24 bytes exactly. Row padding left in the result would fail, and so
    // would premultiplied colour, since one pixel has alpha 0 but a colour that is not black.
    EXPECT_EQ(image.rgba, std::vector<uint8_t>(expected, expected + sizeof kPngPixels));

    ASSERT_TRUE(jpeg_request->ok()) << jpeg_request->error();
    const RgbaImage& photo = jpeg_request->image();
    EXPECT_EQ(photo.width, 16);
    EXPECT_EQ(photo.height, 8);
    ASSERT_EQ(photo.rgba.size(), 16u * 8u * 4u);
    // JPEG stores no alpha, so the decoder has to fill in opaque.
    EXPECT_EQ(photo.rgba[3], 255);
    // Column 15 was painted 15 * 16 = 240; the margin of 12 allows for JPEG's loss.
    EXPECT_NEAR(photo.rgba[(7 * 16 + 15) * 4], 240, 12) << "red of the last pixel";
}

TEST_F(HttpTest, RejectsBadImagesWithClearErrors) {
    // In a PNG the width starts at byte 16 and the height at 20, after 8 bytes of signature, 4 of
    // length and 4 of type. The replacement needs its explicit length of 4 because it begins with
    // NUL bytes.
    std::string giant = png;
    // Declares 60000 x 60000 in the header: would need over 13 GiB once decoded.
    for (int offset : {16, 20}) giant.replace(offset, 4, std::string("\x00\x00\xEA\x60", 4));
    server.Route("/garbage.png", TestHttpServer::Reply(200, "definitely not a picture"));
    server.Route("/truncated.png", TestHttpServer::Reply(200, png.substr(0, png.size() / 2)));
    server.Route("/giant.png", TestHttpServer::Reply(200, giant));
    // Headers and frame size intact, the scan missing: gets past the size check into the decoder.
    std::string deep = jpeg;
    // Skips the two marker bytes and the two length bytes to reach the sample precision.
    deep[deep.find("\xFF\xC0") + 4] = 12;  // 12-bit samples: a real JPEG variant our decoder refuses
    server.Route("/deep.jpg", TestHttpServer::Reply(200, deep));
    // FF DA opens the scan, so the cut drops all the compressed picture data and the end marker.
    server.Route("/no-scan.jpg", TestHttpServer::Reply(200, jpeg.substr(0, jpeg.find("\xFF\xDA"))));

    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"/garbage.png", "not a PNG or JPEG"},   {"/list", "not a PNG or JPEG"},
        {"/truncated.png", "cannot decode PNG"}, {"/giant.png", "exceeds the limit"},
        {"/no-scan.jpg", "cannot decode JPG"},   {"/deep.jpg", "cannot decode JPG"},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (auto& c : cases) requests.push_back(Http::GetImage(server.Url(c.path)));
    ASSERT_TRUE(WaitDone(requests));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        EXPECT_FALSE(requests[i]->ok());
        EXPECT_NE(requests[i]->error().find(cases[i].error), std::string::npos) << requests[i]->error();
        EXPECT_TRUE(requests[i]->image().rgba.empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), int(std::size(cases)));
}

TEST_F(HttpTest, DroppedRequestIsAbandonedMidFlight) {
    HttpOptions patient;
    // Far longer than the 5 s wait below, so the connection can only close in time because the
    // request was dropped, not because it timed out.
    patient.timeout_ms = 60'000;
    auto request = Http::GetText(server.Url("/hold"), patient);
    request->OnDone([](HttpRequest&) { ADD_FAILURE() << "a dropped request never calls back"; });
    // Dropping it before the server has it would not test a transfer in flight.
    ASSERT_TRUE(WaitFor([&] { return hold_started.load(); }));
    request.reset();
    EXPECT_TRUE(WaitFor([&] { return hold_peer_closed && Http::Pending() == 0; }, 5s));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(HttpTest, ShutdownCancelsOutstandingRequestsAndALaterFetchWorks) {
    auto held = Http::GetText(server.Url("/hold"));
    bool called = false;
    held->OnDone([&](HttpRequest&) { called = true; });
    ASSERT_TRUE(WaitFor([&] { return hold_started.load(); }));

    // Shutdown finishes the request itself: it is done and cancelled on return, with no poll in
    // between and without its callback being run.
    Http::Shutdown();
    EXPECT_TRUE(held->done());
    EXPECT_FALSE(held->ok());
    EXPECT_EQ(held->error(), "cancelled");
    EXPECT_FALSE(called);
    EXPECT_EQ(Http::Pending(), 0u);
    EXPECT_TRUE(WaitFor([&] { return hold_peer_closed.load(); }, 5s));

    // Fetching again needs no explicit restart after Shutdown.
    auto again = Http::GetText(server.Url("/list"));
    ASSERT_TRUE(WaitDone({again}));
    EXPECT_EQ(again->text(), kList);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(HttpTest, ShutdownLeavesAStuckWorkerBehind) {
    // Should an ASSERT leave the test early, destroying the promise also makes the future ready,
    // so the worker does not wait forever.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> decoding{false};
    Http::SetDecodeHook([released, &decoding] {
        decoding = true;
        released.wait();
    });
    auto held = Http::GetImage(server.Url("/tiny.png"));
    // The test relies on the fetch having taken the hook when it started: `held` still blocks in
    // it, while the later fetch runs without one.
    Http::SetDecodeHook(nullptr);
    ASSERT_TRUE(WaitFor([&] { return decoding.load(); }));

    Http::Shutdown();  // returns although the worker cannot
    EXPECT_TRUE(held->done());
    EXPECT_EQ(held->error(), "cancelled");
    EXPECT_EQ(Http::Pending(), 0u);
    // An ordinary shutdown logs nothing; this one warning is for the worker left behind.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    // Completes while the first worker is still blocked, so new fetches must not depend on it.
    auto again = Http::GetImage(server.Url("/tiny.png"));
    ASSERT_TRUE(WaitDone({again}));
    EXPECT_EQ(again->image().width, kPngWidth);
    release.set_value();  // the old worker ends by itself, on its own state
}

}  // namespace
}  // namespace vantrel
