#pragma once
// A line of text the player types. A tap focuses it; typed text arrives from the platform while it has the
// focus; losing the focus (another field, Deselect, switching it off) ends the edit.
#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace vantrel {

class InputField : public Selectable, public IPointerClickHandler {
public:
    // Characters (not bytes); 0 is no limit.
    int character_limit = 0;
    // Shows the text; the placeholder shows while the text is empty.
    Ref<Text> text_component;
    Ref<Graphic> placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    void Visit(Fields& f) override;
    void Awake() override;

    const std::string& text() const { return text_; }
    // Cut to the limit; listeners hear it only when it changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool focused() const;
    static InputField* Focused();
    void Select();
    void Deselect();
    // UTF-8 from the keyboard; control characters are dropped.
    void Type(std::string_view utf8);
    void Backspace();

    bool OnPointerClick(const PointerEvent& e) override;

protected:
    void EngineDisable() override;

private:
    void Set(std::string_view text, bool notify);
    void Show();
    std::string text_;
};

}  // namespace vantrel
