/*
 * Percent-encodes values and extracts schemes byte by byte, with ASCII tests that no locale can
 * change.
 */
#include "platform/system/Uri.h"

namespace vantrel {
namespace {
bool Alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

std::string Uri::EscapeDataString(std::string_view value) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        if (Alpha(ch) || Digit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            // Where char is signed, a byte above 127 would give a negative index into Hex. As
            // unsigned, 0xE9 gives 14 and 9, so "%E9".
            auto b = static_cast<unsigned char>(ch);
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        }
    }
    return out;
}

std::optional<std::string> Uri::Scheme(std::string_view address) {
    size_t colon = address.find(':');
    // An empty address has no colon, so address[0] is never read from it.
    if (colon == 0 || colon == std::string_view::npos || !Alpha(address[0])) return std::nullopt;
    std::string scheme;
    for (char c : address.substr(0, colon)) {
        if (!Alpha(c) && !Digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return scheme;
}

}  // namespace vantrel
