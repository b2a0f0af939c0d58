/*
 * Writes the mission's text and progress count into two linked text widgets, skipping whichever
 * link is empty.
 */
#include "missions/MissionBox.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"

namespace vantrel {

VANTREL_COMPONENT(MissionBox);

void MissionBox::Visit(Fields& f) {
    f("task", task);
    f("progress", progress);
}

void MissionBox::SetText(const std::string& text) {
    if (task) task->text = text;
}

void MissionBox::SetProgress(int now, int req) {
    if (progress) progress->text = Str("Completed: ", now, "/", req);
}

// Only the text is emptied, so the next SetProgress shows the count again.
void MissionBox::HideProgress() {
    if (progress) progress->text.clear();
}

}  // namespace vantrel
