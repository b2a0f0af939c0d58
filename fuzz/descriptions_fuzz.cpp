// Feeds arbitrary bytes to the descriptions reader: every line must go to an index at or before its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "missions/authoring/MissionText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const vantrel::DescriptionLine& d : vantrel::PlanDescriptions(text))
        if (d.index < 0 || d.index >= d.line) std::abort();
    (void)vantrel::IsBlankText(text);
    return 0;
}
