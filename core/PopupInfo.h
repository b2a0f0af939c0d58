#pragma once
// The HUD message line: shows a text, holds it, fades it out and hides itself.
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class PopupInfo : public Behaviour {
public:
    Ref<Text> label;
    // Seconds the message is held, and also the length of the fading phase after it.
    float show_time = 2;
    // The message stays opaque until fewer than this many seconds of the fading phase remain.
    float flash_time = 1;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    // Shows the text from the start of its timing, replacing whatever was on the line.
    void Show(const std::string& text);

private:
    Routine cr_Show();
    void SetAlpha(float alpha);
};

}  // namespace vantrel
