#pragma once
// Diagnostic log: information, warning and error lines, with a capture hook for tests and the runner.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Lines are also echoed to stderr unless quiet (tests and the runner keep stderr clean).
    static void SetEcho(bool echo);
    static const char* LevelName(LogLevel level);
    // Whether a line of the level would reach anyone (the echo or a capture): a frequent line can skip
    // building its text, and the heap that takes, when no one would read it.
    static bool Wanted(LogLevel level);

    // Every line of at least the given level written since construction, until destruction. Captures nest.
    class Capture {
    public:
        explicit Capture(LogLevel least = LogLevel::Info);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<LogLine>& lines() const { return lines_; }
        int Count(LogLevel level) const;
        bool Contains(std::string_view fragment) const;
        void Clear() { lines_.clear(); }

    private:
        friend class Log;
        std::vector<LogLine> lines_;
        LogLevel least_;
        Capture* outer_;
    };
};

// Builds a message from pieces: Str("npc ", name, " hp ", hp).
template <class... Parts>
std::string Str(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

}  // namespace vantrel
