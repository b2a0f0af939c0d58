#pragma once
// Opens addresses through SDL's URL service: on a phone an intent to the system's browser or store app, on a
// Linux desktop xdg-open, started with the address as its one argument (no shell ever sees it).
#include <string>

#include "platform/system/UrlOpener.h"

namespace vantrel {

class SdlUrlOpener : public UrlOpener {
public:
    // Does not wait for the address to show; false, with a warning, when the system took nothing.
    bool Open(const std::string& url) override;
};

}  // namespace vantrel
