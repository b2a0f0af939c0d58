/*
 * Registers the empty LooseScrin component so that content can use it.
 */
#include "core/LooseScrin.h"

#include "platform/content/ComponentRegistry.h"

namespace vantrel {

VANTREL_COMPONENT(LooseScrin);

}  // namespace vantrel
