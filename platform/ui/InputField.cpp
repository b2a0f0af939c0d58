/*
 * Keeps the text of an input field within its limit, mirrors it to the text and placeholder
 * graphics, and tracks which field has the focus. Every text change goes through Set, which cuts,
 * stores, shows and then notifies. The focus is a single reference in UiSystem, so one field at
 * most holds it.
 */
#include "platform/ui/InputField.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/ui/UiSystem.h"

namespace vantrel {

VANTREL_COMPONENT(InputField);

namespace {
bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Bytes of the first `limit` characters, never cutting one in half.
size_t PrefixBytes(std::string_view s, int limit) {
    if (limit <= 0) return s.size();
    int chars = 0;
    // Stops at the first byte of the character past the limit: a two-byte letter followed by "a"
    // with limit 1 gives 2.
    for (size_t i = 0; i < s.size(); ++i)
        if (!Continuation(s[i]) && chars++ == limit) return i;
    return s.size();
}
}  // namespace

void InputField::Visit(Fields& f) {
    Selectable::Visit(f);
    f("text", text_);
    f("character_limit", character_limit);
    f("text_component", text_component);
    f("placeholder", placeholder);
}

void InputField::Awake() {
    Set(text_, false);
}

void InputField::Set(std::string_view text, bool notify) {
    std::string cut(text.substr(0, PrefixBytes(text, character_limit)));
    bool changed = cut != text_;
    text_ = std::move(cut);
    // Shown even when unchanged, so text loaded from content reaches the graphics on Awake.
    Show();
    if (notify && changed) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view text) {
    Set(text, true);
}
void InputField::SetTextWithoutNotify(std::string_view text) {
    Set(text, false);
}

void InputField::Show() {
    if (Text* t = text_component.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::focused() const {
    return UiSystem::Get().focused == this;
}
InputField* InputField::Focused() {
    return UiSystem::Get().focused.get();
}

void InputField::Select() {
    if (!IsInteractable() || focused()) return;
    // The old field ends its edit before this one takes the focus.
    if (InputField* other = Focused()) other->Deselect();
    UiSystem::Get().focused = this;
}

void InputField::Deselect() {
    if (!focused()) return;
    // Cleared before the listeners run, so a listener that calls Deselect again doesn't end the
    // edit twice.
    UiSystem::Get().focused = nullptr;
    onEndEdit.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
    if (!focused()) return;
    std::string typed;
    for (char c : utf8) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass the test below where char is signed.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) typed += c;
    }
    if (!typed.empty()) SetText(text_ + typed);
}

void InputField::Backspace() {
    if (!focused() || text_.empty()) return;
    size_t end = text_.size() - 1;
    while (end > 0 && Continuation(text_[end])) --end;
    SetText(std::string_view(text_).substr(0, end));
}

bool InputField::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return false;
    Select();
    return true;
}

void InputField::EngineDisable() {
    // A field being switched off gives up the focus first, and its listeners still get the final
    // text.
    Deselect();
    Selectable::EngineDisable();
}

}  // namespace vantrel
