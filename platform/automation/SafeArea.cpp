/*
 * Parses four comma-separated insets, refusing the whole text at the first part that does not fit.
 */
#include "platform/automation/SafeArea.h"

#include <cmath>
#include <cstdlib>

namespace vantrel {

std::optional<std::array<float, 4>> ParseInsets(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::array<float, 4> out{};
    const char* p = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // The finite test matters for "nan", which would pass both range comparisons.
        if (end == p || !std::isfinite(v) || v < 0 || v > 16384) return std::nullopt;
        out[size_t(i)] = float(v);
        p = end;
        if (i < 3) {
            if (*p != ',') return std::nullopt;
            ++p;
        }
    }
    // Trailing text fails: "0,0,0,0," is refused.
    if (*p) return std::nullopt;
    return out;
}

}  // namespace vantrel
