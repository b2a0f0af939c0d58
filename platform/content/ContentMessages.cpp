#include "platform/content/ContentMessages.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Messages.h"

namespace vantrel {

int CheckContentMessages(GameObject& root, const std::string& label, bool report) {
    int errors = 0;
    // By index: a check may drop a binding but never adds or removes components or children.
    for (size_t i = 0; i < root.components().size(); ++i) {
        Component& component = *root.components()[i];
        MessageCheck check;
        component.CheckMessages(check);
        for (const MessageCheck::Problem& p : check.problems()) {
            if (report) Log::Error(Str(label, ": ", root.Path(), " .", p.field, ": ", p.text));
            ++errors;
        }
    }
    for (size_t i = 0; i < root.children().size(); ++i) errors += CheckContentMessages(*root.children()[i], label, report);
    return errors;
}

}  // namespace vantrel
