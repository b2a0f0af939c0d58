#pragma once
// The hosts' --safe-area option: the insets a phone's notch, rounded corners and system bars would leave, so
// the layout inside the safe area can be checked on the desktop and headless.
#include <array>
#include <optional>
#include <string>

namespace vantrel {

// "L,T,R,B": left, top, right and bottom insets in pixels, each from 0 to 16384; nothing for anything else.
std::optional<std::array<float, 4>> ParseInsets(const std::string& text);

}  // namespace vantrel
