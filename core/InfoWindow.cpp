/*
 * Registers the empty InfoWindow component so that content can use it.
 */
#include "core/InfoWindow.h"

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(InfoWindow);

}  // namespace vantrel
