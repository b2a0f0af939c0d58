/*
 * Start switches on the linked object, if there is one, which lets it stay inactive until then.
 */
#include "missions/SetActiveItem.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"

namespace vantrel {

VANTREL_COMPONENT(SetActiveItem);

void SetActiveItem::Visit(Fields& f) { f("item", item); }

void SetActiveItem::Start() {
    if (item) item->SetActive(true);
}

}  // namespace vantrel
