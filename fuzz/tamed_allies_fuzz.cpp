// Any saved "TamedAllies" value against a roster of 0 to 255 entries (the first byte): what is restored names
// real entries, each once, and saving it again reads back the same.
#include <set>

#include "allies/AllyController.h"
#include "fuzz/FuzzSupport.h"

using namespace vantrel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t count = data[0];
    const std::string text(fuzz::Text(data + 1, size - 1));
    const std::vector<int> ids = AllyController::Parse(text, count);
    std::set<int> seen;
    for (int id : ids) {
        fuzz::Require(id >= 0 && size_t(id) < count);
        fuzz::Require(seen.insert(id).second);
    }
    fuzz::Require(AllyController::Parse(AllyController::Format(ids), count) == ids);
    return 0;
}
