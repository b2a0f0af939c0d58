/*
 * Registers the empty LoseTrigger component so that content can use it.
 */
#include "core/LoseTrigger.h"

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(LoseTrigger);

}  // namespace vantrel
