#include "platform/net/Http.h"

#include "platform/base/ImageCheck.h"
#include "platform/base/Log.h"
#include "platform/net/CaBundle.h"
#include "platform/scene/Engine.h"
#include "platform/system/Services.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace vantrel {
namespace {

bool IsFetchable(std::string_view url) {
    auto starts_with = [&](std::string_view prefix) {
        return url.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return starts_with("http://") || starts_with("https://");
}

// curl stops reading at a NUL, and blanks or control characters mean the address was built wrongly.
bool IsWellFormed(std::string_view url) {
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

// Addresses can come from outside; keep a log line one line.
std::string Printable(std::string_view url) {
    std::string out(url);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

}  // namespace

std::string Http::DecodeImage(std::string_view bytes, int64_t max_pixels, RgbaImage& out) {
    // The structure is walked first: the decoder never sees a file that is neither, one whose chunks run past
    // the data (which can keep it decoding forever), nor one that would need more memory than allowed.
    const ImageCheck check = CheckImage(bytes, max_pixels);
    if (!check.ok()) return check.error;
    const char* type = check.type;
    if (bytes.size() > size_t(INT32_MAX)) return "image file too large";

    using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    SurfacePtr loaded(IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, type),
                      &SDL_FreeSurface);
    if (!loaded) return Str("cannot decode ", type, " image: ", IMG_GetError());
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba) return Str("cannot convert image: ", SDL_GetError());

    if (SDL_MUSTLOCK(rgba.get()) && SDL_LockSurface(rgba.get()) != 0)
        return Str("cannot read image: ", SDL_GetError());
    out.width = rgba->w;
    out.height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    out.rgba.resize(row * size_t(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba.data() + row * y,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * y, row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return {};
}

namespace {

// One transfer, owned by whichever side holds it: game thread -> worker (incoming) -> game thread (finished).
struct Transfer {
    std::weak_ptr<HttpRequest> owner;
    std::string url;
    HttpOptions opts;
    bool image = false;
    std::function<void()> before_decode;
    std::shared_ptr<const CaBundle> ca;
    CURL* easy = nullptr;
    char curl_error[CURL_ERROR_SIZE] = {};
    bool too_large = false;
    bool cancelled = false;
    int status = 0;
    std::string error;
    std::string body;
    RgbaImage pixels;
};
using TransferList = std::vector<std::unique_ptr<Transfer>>;

// Everything the worker thread touches. The worker holds its own reference, so a worker that Shutdown gave up
// waiting for (stuck in a decoder, say) keeps its state alive until it ends by itself, and the game goes on.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable exited_signal;
    TransferList incoming;
    TransferList finished;
    bool stopping = false;
    bool exited = false;
    // Made before the worker starts; the worker clears it (under the mutex) and cleans it up as it ends, so
    // the game thread only wakes a live one.
    CURLM* multi = nullptr;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (n > t.opts.max_bytes - t.body.size()) {
        t.too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t.body.append(data, n);
    return n;
}

bool Begin(CURLM* multi, Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(std::clamp(t.opts.max_redirects, 0, 10)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, t.opts.connect_timeout_ms)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(std::max(1, t.opts.timeout_ms)));
    // Refuses early when the length is announced; Receive enforces the cap when it is not.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.opts.max_bytes));
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "vantrel/1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Receive);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curl_error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    t.ca->ApplyTo(e);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t.easy = nullptr;
        return false;
    }
    return true;
}

void Finish(CURLM* multi, Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.status = int(status);
    if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
        t.error = Str("response larger than ", t.opts.max_bytes, " bytes");
    else if (code == CURLE_HTTP_RETURNED_ERROR)
        t.error = Str("HTTP status ", t.status);
    else if (code == CURLE_UNSUPPORTED_PROTOCOL && t.status >= 300 && t.status < 400)
        t.error = Str("redirected to an address that is not http or https (", t.curl_error, ")");
    else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_WEIRD_SERVER_REPLY)
        // Garbage or a broken status line: curl reads it as an old protocol it refuses.
        t.error = Str("malformed response from the server (", t.curl_error[0] ? t.curl_error : curl_easy_strerror(code),
                      ")");
    else if (code != CURLE_OK)
        t.error = t.curl_error[0] ? t.curl_error : curl_easy_strerror(code);
    else if (t.status >= 300 && t.status < 400)
        // A redirect curl did not follow (no usable Location) carries no content of its own.
        t.error = Str("HTTP status ", t.status, ": redirect without a usable Location");
    else if (t.status < 200 || t.status >= 300)
        t.error = Str("HTTP status ", t.status);
    else if (t.image) {
        if (t.before_decode) t.before_decode();
        t.error = Http::DecodeImage(t.body, t.opts.max_image_pixels, t.pixels);
    }
    if (t.image || !t.error.empty()) std::string().swap(t.body);
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

void Cancel(CURLM* multi, Transfer& t) {
    if (t.easy) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    t.cancelled = true;
    t.error = "cancelled";
    std::string().swap(t.body);
}

void RunWorker(WorkerState& s) {
    CURLM* multi = s.multi;
    TransferList active, fresh, done;
    for (bool stopping = false; !stopping;) {
        {
            std::lock_guard lock(s.mutex);
            stopping = s.stopping;
            fresh.swap(s.incoming);
        }
        for (auto& t : fresh) {
            if (stopping || t->owner.expired())
                Cancel(multi, *t);
            else if (!Begin(multi, *t))
                t->error = "cannot start transfer";
            (t->easy ? active : done).push_back(std::move(t));
        }
        fresh.clear();

        if (!stopping) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                const CURLcode code = msg->data.result;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                Finish(multi, *t, code);
            }
        }
        // A request the game no longer holds is abandoned mid-flight rather than fetched for nobody.
        for (auto& t : active) {
            if (t->easy && (stopping || t->owner.expired())) Cancel(multi, *t);
            if (!t->easy) done.push_back(std::move(t));
        }
        std::erase(active, nullptr);

        if (!done.empty()) {
            std::lock_guard lock(s.mutex);
            for (auto& t : done) s.finished.push_back(std::move(t));
        }
        done.clear();
        // Woken early by new work or Shutdown; the short wait while busy also bounds how late a drop is seen.
        if (!stopping) curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 100, nullptr);
    }
    {
        std::lock_guard lock(s.mutex);
        s.multi = nullptr;
    }
    curl_multi_cleanup(multi);
    {
        std::lock_guard lock(s.mutex);
        s.exited = true;
    }
    s.exited_signal.notify_all();
}

int WorkerMain(void* data) {
    std::unique_ptr<std::shared_ptr<WorkerState>> state(static_cast<std::shared_ptr<WorkerState>*>(data));
    RunWorker(**state);
    return 0;
}

}  // namespace

// The game thread's side of the fetches; the worker's side is a WorkerState. Every transfer handed to a worker
// comes back, cancelled or not, so Pending() stays exact, unless Shutdown had to leave a stuck worker behind:
// then the requests it held are failed here instead.
class HttpService : public Service {
public:
    static HttpService& Instance() { return Services::Current().Get<HttpService>(); }

    HttpService() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    // With the host's Services: the game objects may already be gone, so only stop the worker and free
    // transfers.
    ~HttpService() override {
        StopWorker();
        if (state_) {
            std::lock_guard lock(state_->mutex);
            state_->finished.clear();
        }
        // A worker left running still uses curl; the process is ending anyway.
        if (!abandoned_) curl_global_cleanup();
    }

    std::shared_ptr<HttpRequest> Start(std::string url, const HttpOptions& opts, bool image);
    void Poll();
    void Shutdown();
    size_t pending() const { return pending_; }
    size_t ready() {
        if (!state_) return 0;
        std::lock_guard lock(state_->mutex);
        return state_->finished.size();
    }

    // How long Shutdown waits for the worker to stop before leaving it to end by itself.
    static constexpr std::chrono::milliseconds StopWait{1500};

    std::function<void()> decode_hook_;

private:
    // True when the worker stopped in time (or there was none).
    bool StopWorker();
    void Deliver(Transfer& t, bool run_callback);
    void FailOutstanding();

    std::shared_ptr<WorkerState> state_;
    SDL_Thread* worker_ = nullptr;
    bool abandoned_ = false;

    // Game thread only.
    TransferList delivering_;
    // Every request handed to the worker; pruned as they are delivered.
    std::vector<std::weak_ptr<HttpRequest>> outstanding_;
    size_t pending_ = 0;
    bool polling_ = false;
};

// Delivers finished requests at the start of every frame of an engine that fetched something, so game code
// only waits for done().
class HttpPollSystem : public EngineSystem {
public:
    void BeginFrame(float) override { Http::Poll(); }
};

std::shared_ptr<HttpRequest> HttpService::Start(std::string url, const HttpOptions& opts, bool image) {
    if (Engine* e = Engine::Current()) e->System<HttpPollSystem>();
    std::shared_ptr<HttpRequest> request(new HttpRequest(url));
    auto t = std::make_unique<Transfer>();
    t->owner = request;
    t->url = std::move(url);
    t->opts = opts;
    t->image = image;
    t->ca = CaBundle::Current();
    if (image) t->before_decode = decode_hook_;
    ++pending_;
    outstanding_.push_back(request);
    if (!state_) state_ = std::make_shared<WorkerState>();

    if (!IsFetchable(t->url)) {
        t->error = "unsupported address (only http and https are fetched)";
    } else if (!IsWellFormed(t->url)) {
        t->error = "malformed address";
    } else if (!worker_) {
        // Decoders are set up here, on the game thread, so the worker never races a first-time init.
        static const int image_formats = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        (void)image_formats;
        state_->multi = curl_multi_init();
        // Not std::thread: SDL frees its per-thread error state only for threads it started itself.
        if (state_->multi) {
            auto* held = new std::shared_ptr<WorkerState>(state_);
            worker_ = SDL_CreateThread(&WorkerMain, "vantrel-http", held);
            if (!worker_) delete held;
        }
        if (!worker_) {
            if (state_->multi) curl_multi_cleanup(state_->multi);
            state_->multi = nullptr;
            t->error = "network unavailable";
        }
    }

    std::lock_guard lock(state_->mutex);
    (t->error.empty() ? state_->incoming : state_->finished).push_back(std::move(t));
    if (state_->multi) curl_multi_wakeup(state_->multi);
    return request;
}

bool HttpService::StopWorker() {
    if (!worker_) return true;
    bool stopped = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        if (state_->multi) curl_multi_wakeup(state_->multi);
        stopped = state_->exited_signal.wait_for(lock, StopWait, [&] { return state_->exited; });
    }
    if (stopped) {
        SDL_WaitThread(worker_, nullptr);
    } else {
        SDL_DetachThread(worker_);
        abandoned_ = true;
        Log::Warning(Str("http: the network worker did not stop within ", StopWait.count(),
                         " ms; it is left to end by itself"));
    }
    worker_ = nullptr;
    return stopped;
}

void HttpService::Deliver(Transfer& t, bool run_callback) {
    --pending_;
    std::shared_ptr<HttpRequest> request = t.owner.lock();
    if (!request) return;
    request->done_ = true;
    request->ok_ = t.error.empty();
    request->status_ = t.status;
    request->error_ = std::move(t.error);
    request->text_ = std::move(t.body);
    request->image_ = std::move(t.pixels);
    if (!request->ok_ && !t.cancelled)
        Log::Warning(Str("http: GET ", Printable(t.url), " failed: ", request->error_));
    auto callback = std::move(request->on_done_);
    request->on_done_ = nullptr;
    if (callback && run_callback) callback(*request);
}

void HttpService::FailOutstanding() {
    for (auto& weak : outstanding_) {
        std::shared_ptr<HttpRequest> request = weak.lock();
        if (!request || request->done_) continue;
        request->done_ = true;
        request->ok_ = false;
        request->error_ = "cancelled";
        request->on_done_ = nullptr;
    }
    outstanding_.clear();
    pending_ = 0;
}

void HttpService::Poll() {
    if (polling_ || !state_) return;  // a callback that polls again would re-enter the batch being delivered
    polling_ = true;
    {
        std::lock_guard lock(state_->mutex);
        delivering_.swap(state_->finished);
    }
    for (auto& t : delivering_) Deliver(*t, true);
    delivering_.clear();
    if (outstanding_.size() > 2 * pending_ + 16)
        std::erase_if(outstanding_, [](const std::weak_ptr<HttpRequest>& w) {
            auto r = w.lock();
            return !r || r->done_;
        });
    polling_ = false;
}

void HttpService::Shutdown() {
    if (!state_) return;
    const bool stopped = StopWorker();
    TransferList rest;
    {
        std::lock_guard lock(state_->mutex);
        rest.swap(state_->finished);
    }
    for (auto& t : rest) {
        // Finished but never polled counts as cancelled too: the game will not see it complete normally.
        t->cancelled = true;
        t->error = "cancelled";
        std::string().swap(t->body);
        t->pixels = {};
        Deliver(*t, false);
    }
    // What a stuck worker still holds never comes back; a later fetch starts a fresh worker and state.
    if (!stopped) FailOutstanding();
    outstanding_.clear();
    state_.reset();
}

void HttpRequest::OnDone(std::function<void(HttpRequest&)> callback) {
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    on_done_ = std::move(callback);
}

std::shared_ptr<HttpRequest> Http::GetText(std::string url, HttpOptions opts) {
    return HttpService::Instance().Start(std::move(url), opts, false);
}

std::shared_ptr<HttpRequest> Http::GetImage(std::string url, HttpOptions opts) {
    return HttpService::Instance().Start(std::move(url), opts, true);
}

void Http::Poll() {
    HttpService::Instance().Poll();
}
void Http::Shutdown() {
    HttpService::Instance().Shutdown();
}
size_t Http::Pending() {
    return HttpService::Instance().pending();
}
void Http::SetDecodeHook(std::function<void()> hook) {
    HttpService::Instance().decode_hook_ = std::move(hook);
}
size_t Http::Ready() {
    return HttpService::Instance().ready();
}

}  // namespace vantrel
