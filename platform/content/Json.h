#pragma once
// The JSON type used for content and state dumps, so that game code need not include the library directly.
#include <nlohmann/json.hpp>

namespace vantrel {
using Json = nlohmann::json;
}
