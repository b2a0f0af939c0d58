#pragma once
// A trigger volume content may place where a later rule could end the game; for now entering it, player or
// not, changes nothing.
#include "platform/scene/Component.h"

namespace vantrel {

class LoseTrigger : public Component {};

}  // namespace vantrel
