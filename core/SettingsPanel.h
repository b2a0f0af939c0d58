#pragma once
// The settings panel of the menu and of the pause menu: three sliders, each shown with its value, that apply
// and save the player's settings as they move.
#include <string_view>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace vantrel {

class SettingsPanel : public Component {
public:
    // Music and effects 0 to 100, sensitivity 50 to 200 (percent).
    Ref<Slider> music;
    Ref<Slider> effects;
    Ref<Slider> sensitivity;
    Ref<Text> music_label;
    Ref<Text> effects_label;
    Ref<Text> sensitivity_label;

    void Visit(Fields& f) override;
    // "Open" and "Close" come from buttons.
    void Messages(MessageTable& m) override;
    void OnEnable() override;
    void OnDisable() override;

    void Open();
    void Close();

private:
    void Refresh();
    SubscriptionSet changes;
};

}  // namespace vantrel
