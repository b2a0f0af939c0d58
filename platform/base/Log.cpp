#include "platform/base/Log.h"

#include <SDL_log.h>

#include <cstdio>
#include <mutex>

namespace vantrel {
namespace {
std::mutex log_mutex;
bool echo = true;
Log::Capture* innermost = nullptr;

SDL_LogPriority PriorityOf(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return SDL_LOG_PRIORITY_INFO;
        case LogLevel::Warning: return SDL_LOG_PRIORITY_WARN;
        case LogLevel::Error: return SDL_LOG_PRIORITY_ERROR;
    }
    return SDL_LOG_PRIORITY_INFO;
}

#ifndef __ANDROID__
// On the desktop the lines keep the form they have always had on stderr ("[error] text"); a phone keeps SDL's
// own output, the system log.
void WriteToStderr(void*, int, SDL_LogPriority priority, const char* message) {
    const char* level = priority >= SDL_LOG_PRIORITY_ERROR ? "error"
                        : priority == SDL_LOG_PRIORITY_WARN ? "warning"
                                                            : "info";
    std::fprintf(stderr, "[%s] %s\n", level, message);
}
#endif

// Every echoed line goes through SDL's log, so it reaches whatever the platform reads.
void Echo(LogLevel level, std::string_view text) {
    static std::once_flag setup;
    std::call_once(setup, [] {
#ifndef __ANDROID__
        SDL_LogSetOutputFunction(&WriteToStderr, nullptr);
#endif
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO);
    });
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, PriorityOf(level), "%s", std::string(text).c_str());
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::SetEcho(bool on) {
    std::lock_guard lock(log_mutex);
    echo = on;
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(log_mutex);
    for (Capture* c = innermost; c; c = c->outer_)
        if (level >= c->least_) c->lines_.push_back({level, std::string(text)});
    if (echo) Echo(level, text);
}

bool Log::Wanted(LogLevel level) {
    std::lock_guard lock(log_mutex);
    if (echo) return true;
    for (Capture* c = innermost; c; c = c->outer_)
        if (level >= c->least_) return true;
    return false;
}

Log::Capture::Capture(LogLevel least) : least_(least) {
    std::lock_guard lock(log_mutex);
    outer_ = innermost;
    innermost = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(log_mutex);
    // Captures are scoped, so they end in reverse order; unlink defensively all the same.
    Capture** link = &innermost;
    while (*link && *link != this) link = &(*link)->outer_;
    if (*link) *link = outer_;
}

int Log::Capture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

bool Log::Capture::Contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vantrel
