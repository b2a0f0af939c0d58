// Address helpers: an escaped value holds only unreserved bytes and %XX, and decodes back to the input; a
// scheme is lower case and well formed. The store address built from a list entry is escaped the same way.
#include <cctype>

#include "fuzz/FuzzSupport.h"
#include "platform/system/Uri.h"
#include "services/CrossPromoBanner.h"

using namespace vantrel;

namespace {
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::Text(data, size);
    const std::string escaped = Uri::EscapeDataString(input);
    std::string decoded;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        if (c == '%') {
            fuzz::Require(i + 2 < escaped.size());
            const int hi = Hex(escaped[i + 1]), lo = Hex(escaped[i + 2]);
            fuzz::Require(hi >= 0 && lo >= 0);
            decoded.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            fuzz::Require(Unreserved(c));
            decoded.push_back(char(c));
        }
    }
    fuzz::Require(decoded == input);

    if (auto scheme = Uri::Scheme(input)) {
        fuzz::Require(!scheme->empty() && std::isalpha(static_cast<unsigned char>((*scheme)[0])));
        fuzz::Require(input.size() > scheme->size() && input[scheme->size()] == ':');
        for (char c : *scheme) fuzz::Require(!std::isupper(static_cast<unsigned char>(c)));
    }

    CrossPromoBanner::CrossGame game{"", std::string(input), ""};
    const std::string url = game.GetUrl();
    fuzz::Require(url == "market://details?id=" + escaped);
    return 0;
}
