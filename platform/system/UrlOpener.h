#pragma once
// Hands an address that passed the allow-list to the system. Headless runs have none (the address is only
// recorded); the desktop and a phone use SdlUrlOpener.
#include <string>

namespace vantrel {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed over (not whether anything could show it).
    virtual bool Open(const std::string& url) = 0;
};

}  // namespace vantrel
