#include "platform/system/Services.h"

#include <algorithm>

namespace vantrel {

std::vector<Services*>& Services::Live() {
    static std::vector<Services*> live;
    return live;
}

Services::Services() { Live().push_back(this); }

Services::~Services() {
    // Services stay reachable while they go: a service's teardown may read another (prefs saved on close).
    slots_.Clear();
    std::erase(Live(), this);
}

Services& Services::Current() {
    if (!Live().empty()) return *Live().back();
    static Services standalone{Standalone{}};
    return standalone;
}

}  // namespace vantrel
