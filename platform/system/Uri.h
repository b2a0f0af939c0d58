#pragma once
// Pieces of address handling: the scheme of an address and percent-encoding of values put into one.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class Uri {
public:
    // Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") becomes %XX (upper-case
    // hex, UTF-8 bytes one by one), so the result can go into any part of an address.
    static std::string EscapeDataString(std::string_view value);
    // The scheme in lower case ("HTTPS://x" gives "https"), or nothing when the address does not start with
    // a well-formed one (a letter, then letters, digits, "+", "-" or ".", then ":").
    static std::optional<std::string> Scheme(std::string_view address);
};

}  // namespace vantrel
