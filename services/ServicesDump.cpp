#include "services/ServicesDump.h"

#include <string>
#include <vector>

#include "platform/automation/DumpSections.h"
#include "services/CrossPromoBanner.h"

namespace vantrel {

namespace {
// The scene's cross-promotion banner (the first, should there be more): its state and the game it picked.
void WriteBanner(Json& section) {
    const std::vector<CrossPromoBanner*> all = CrossPromoBanner::All();
    const CrossPromoBanner* b = all.empty() ? nullptr : all.front();
    const auto state = b ? b->state() : CrossPromoBanner::State::hidden;
    section = {{"state", std::string(EnumNames<CrossPromoBanner::State>::names[size_t(state)])},
               {"bundle", b ? b->picked() : std::string()},
               {"count", all.size()}};
}
}  // namespace

void AddServicesDumpSections(DumpSections& dumps) {
    dumps.Add("banner", WriteBanner);
}

}  // namespace vantrel
