#pragma once
// Command line of vantrel-headless: options, the script and the JSON state dumps.
#include <array>
#include <optional>
#include <string>

namespace vantrel {

int RunHeadless(int argc, char** argv);

// "L,T,R,B": safe-area insets in pixels, each from 0 to 16384; nothing for anything else. Both hosts take it.
std::optional<std::array<float, 4>> ParseInsets(const std::string& text);

}  // namespace vantrel
