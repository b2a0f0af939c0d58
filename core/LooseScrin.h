#pragma once
// Marks the lose screen's root object; the player shows the screen and its buttons call the scene commands.
#include "platform/scene/Component.h"

namespace vantrel {

class LooseScrin : public Component {};

}  // namespace vantrel
