#pragma once
// Marks an information window of the HUD in content; it has no fields and does nothing.
#include "platform/scene/Component.h"

namespace vantrel {

class InfoWindow : public Component {};

}  // namespace vantrel
