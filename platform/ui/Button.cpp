#include "platform/ui/Button.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

VANTREL_ENUM_NAMES(vantrel::ClickArg, "None", "Int", "Float", "Bool", "String");

namespace vantrel {

VANTREL_COMPONENT(Button);

void ClickMessage::Visit(Fields& f) {
    f("target", target);
    f("message", message);
    f("arg", arg);
    f("int_arg", int_arg);
    f("float_arg", float_arg);
    f("bool_arg", bool_arg);
    f("string_arg", string_arg);
}

MessageArg ClickMessage::Argument() const {
    MessageArg a;
    a.kind = arg == ClickArg::Int      ? MessageArg::Kind::Int
             : arg == ClickArg::Float  ? MessageArg::Kind::Float
             : arg == ClickArg::Bool   ? MessageArg::Kind::Bool
             : arg == ClickArg::String ? MessageArg::Kind::String
                                       : MessageArg::Kind::None;
    a.int_value = int_arg;
    a.float_value = float_arg;
    a.bool_value = bool_arg;
    // Only a string argument is worth a copy (which takes heap once it is longer than a few characters).
    if (a.kind == MessageArg::Kind::String) a.string_value = string_arg;
    return a;
}

void Button::Visit(Fields& f) {
    Selectable::Visit(f);
    f("click_messages", click_messages);
}

void Button::CheckMessages(MessageCheck& check) {
    std::vector<ClickMessage> kept;
    for (size_t i = 0; i < click_messages.size(); ++i) {
        ClickMessage& m = click_messages[i];
        if (check.Expect(m.target.get(), m.message, m.Argument().kind, Str("click_messages[", i, "]"),
                         "the binding is dropped"))
            kept.push_back(std::move(m));
    }
    click_messages = std::move(kept);
}

bool Button::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return false;
    // An accepted click runs to the end even if a message hides the button; only destroying it cuts it short.
    Ref<Button> self = this;
    for (size_t i = 0; i < click_messages.size(); ++i) {
        // Delivered in place, not copied (a copy of a long name takes heap on every tap): the bound messages
        // come from content and no handler edits them.
        const ClickMessage& m = click_messages[i];
        const bool handled = m.target && m.target->SendMessage(m.message, m.Argument());
        if (!self) return true;
        if (!handled)
            Log::Warning(Str("Button ", gameObject().Path(), ": click message '", m.message, "' reaches ",
                             m.target ? "no component of " + m.target->Path() : std::string("no object")));
    }
    onClick.Invoke();
    return true;
}

}  // namespace vantrel
