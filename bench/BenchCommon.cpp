/*
 * Measures peak memory and parses option text for the benchmarks, keeping no state between calls.
 * ReadOptions walks the arguments in pairs and leaves their meaning to the caller's callback, for
 * which the parsers are suited. The list parser passes its pieces through ParseInt, so both follow
 * the same rules.
 */
#include "bench/BenchCommon.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace vantrel {

double BenchCommon::PeakRssMb() {
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Stays -1 when the VmHWM line is absent, which leads to the fallback below. A reading of
        // 2048 kB returns 2.0.
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
        std::fclose(f);
        if (kb >= 0) return double(kb) / 1024.0;
    }
    // Without /proc: the kernel's own peak, also in KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool BenchCommon::ParseInt(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // An end still at the start means no digits were found; anything left after them, as in "12x",
    // is refused too.
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool BenchCommon::ParseNumber(const char* text, double min, double max, double& out) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // The negated test also turns away NaN.
    if (errno != 0 || end == text || *end != '\0' || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

bool BenchCommon::ParseIntList(const char* text, long min, long max, std::vector<int>& out) {
    // Collected aside, so a bad later piece leaves out as it was.
    std::vector<int> values;
    const std::string s(text);
    size_t start = 0;
    // The equality matters for a trailing comma: "1,2," has length 4, start reaches 4, and the
    // empty last piece is refused. After a proper last piece start is one past the size and the
    // loop ends.
    while (start <= s.size()) {
        const size_t comma = std::min(s.find(',', start), s.size());
        long v = 0;
        if (!ParseInt(s.substr(start, comma - start).c_str(), min, max, v)) return false;
        values.push_back(int(v));
        start = comma + 1;
    }
    if (values.empty()) return false;
    out = std::move(values);
    return true;
}

bool BenchCommon::ReadOptions(int argc, char** argv,
                              const std::function<bool(std::string_view name, const char* value)>& take) {
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || !take(argv[i], argv[i + 1])) return false;
    }
    return true;
}

}  // namespace vantrel
