#pragma once
// Where text (or a block of cells) sits inside its rectangle: rows upper, middle, lower; columns left,
// centre, right. The value is row * 3 + column.
#include "platform/content/Fields.h"

namespace vantrel {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                   "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
