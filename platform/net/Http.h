#pragma once
// HTTP text and image fetches that never block a frame: transfers run on one worker thread and come back to
// the game thread through Http::Poll, which is the only place a request changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct HttpOptions {
    int connect_timeout_ms = 10'000;
    int timeout_ms = 20'000;
    // Checked while receiving, so a body without a length cannot grow past it either.
    size_t max_bytes = 2 * 1024 * 1024;
    int max_redirects = 3;
    // A tiny file can declare an enormous picture; refuse before decoding.
    int64_t max_image_pixels = 2048 * 2048;
};

// A decoded picture: rows top to bottom, 4 bytes per pixel in R, G, B, A order, no padding.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool done() const { return done_; }
    bool ok() const { return ok_; }
    // The final HTTP status after redirects; 0 when no response arrived.
    int status() const { return status_; }
    const std::string& url() const { return url_; }
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }
    const RgbaImage& image() const { return image_; }

    // Runs once on the game thread when the request is done; at once if it already is.
    void OnDone(std::function<void(HttpRequest&)> callback);

private:
    friend class HttpService;
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}

    std::string url_;
    bool done_ = false;
    bool ok_ = false;
    int status_ = 0;
    std::string error_;
    std::string text_;
    RgbaImage image_;
    std::function<void(HttpRequest&)> on_done_;
};

class Http {
public:
    // Only http and https addresses are fetched, also across redirects; anything else fails.
    static std::shared_ptr<HttpRequest> GetText(std::string url, HttpOptions opts = {});
    // PNG or JPEG, decoded on the worker thread.
    static std::shared_ptr<HttpRequest> GetImage(std::string url, HttpOptions opts = {});

    // Once per frame on the game thread: marks finished requests done and runs their callbacks. Requests the
    // game has dropped are cancelled on the worker and vanish here.
    static void Poll();
    // Cancels every transfer and stops the worker, waiting for it a bounded time (a worker stuck in a decoder
    // is left to end by itself with its own state). Outstanding requests read as done and failed
    // ("cancelled"); their callbacks are released unrun, since the game is tearing down. A later fetch starts
    // afresh.
    static void Shutdown();
    // Requests handed out and not yet delivered by Poll.
    static size_t Pending();
    // Requests finished on the worker that the next Poll delivers (any thread may ask).
    static size_t Ready();

    // The decoding of a fetched picture, on any thread: the structure is checked first (see ImageCheck), then
    // decoded to RGBA. Empty on success, else why the picture was refused.
    static std::string DecodeImage(std::string_view bytes, int64_t max_pixels, RgbaImage& out);

    // Runs on the worker just before each picture fetched from now on is decoded (tests hold the worker with
    // it); null for none.
    static void SetDecodeHook(std::function<void()> hook);
};

}  // namespace vantrel
