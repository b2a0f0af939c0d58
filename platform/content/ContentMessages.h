#pragma once
// The loader's check of the messages a freshly built tree names (a button's click bindings, an animator's
// clip events): each one that no component of its receiver takes is an error naming the file, the object and
// the field, so a typo in content shows when the file loads rather than as a tap that does nothing.
#include <string>

namespace vantrel {

class GameObject;

// Checks every component under `root` (itself included) and returns the number of bad bindings, logged when
// `report` is set.
int CheckContentMessages(GameObject& root, const std::string& label, bool report);

}  // namespace vantrel
