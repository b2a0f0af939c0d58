#pragma once
// A widget that runs its click listeners when tapped: a press and a release on it while it is interactable
// and active. Content binds clicks as messages to objects; code subscribes to onClick.
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/ui/Selectable.h"

namespace vantrel {

class GameObject;

enum class ClickArg { None, Int, Float, Bool, String };

// A click bound in content: the message, with its one optional argument, goes to every component of the
// target that handles it. {"target": "ctl", "message": "Play", "arg": "Bool", "bool_arg": true}
struct ClickMessage {
    Ref<GameObject> target;
    std::string message;
    ClickArg arg = ClickArg::None;
    int int_arg = 0;
    float float_arg = 0;
    bool bool_arg = false;
    std::string string_arg;
    void Visit(Fields& f);
    MessageArg Argument() const;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    // Run first, in order, then the onClick listeners.
    std::vector<ClickMessage> click_messages;
    Event<> onClick;

    void Visit(Fields& f) override;
    // Each binding whose target takes no such message (with that argument) is refused at load.
    void CheckMessages(MessageCheck& check) override;

    bool OnPointerClick(const PointerEvent& e) override;
};

}  // namespace vantrel
