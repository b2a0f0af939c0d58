#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace vantrel {
namespace {
std::mutex log_mutex;
bool echo = true;
Log::Capture* innermost = nullptr;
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
    if (echo) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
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
