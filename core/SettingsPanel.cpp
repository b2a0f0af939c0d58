/*
 * Ties three sliders to GameSettings while the panel is enabled. OnEnable fills in the sliders and
 * labels and subscribes to the sliders; a moved slider passes its rounded value to its setter,
 * then everything is redrawn from GameSettings, so the labels show what the settings hold.
 * OnDisable drops the subscriptions.
 */
#include "core/SettingsPanel.h"

#include <cmath>

#include "core/GameSettings.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(SettingsPanel);

void SettingsPanel::Visit(Fields& f) {
    f("music", music);
    f("effects", effects);
    f("sensitivity", sensitivity);
    f("music_label", music_label);
    f("effects_label", effects_label);
    f("sensitivity_label", sensitivity_label);
}

void SettingsPanel::Messages(MessageTable& m) {
    m("Open", &SettingsPanel::Open);
    m("Close", &SettingsPanel::Close);
}

void SettingsPanel::Open() { gameObject().SetActive(true); }
void SettingsPanel::Close() { gameObject().SetActive(false); }

void SettingsPanel::Refresh() {
    // Refresh also runs inside the change handlers, so a write that notified would call them
    // again.
    if (music) music->SetValueWithoutNotify(float(GameSettings::Music()));
    if (effects) effects->SetValueWithoutNotify(float(GameSettings::Effects()));
    if (sensitivity) sensitivity->SetValueWithoutNotify(float(GameSettings::Sensitivity()));
    if (music_label) music_label->text = Str("Music ", GameSettings::Music(), "%");
    if (effects_label) effects_label->text = Str("Effects ", GameSettings::Effects(), "%");
    if (sensitivity_label) sensitivity_label->text = Str("Stick sensitivity ", GameSettings::Sensitivity(), "%");
}

void SettingsPanel::OnEnable() {
    Refresh();
    auto follow = [this](Slider* slider, void (*set)(int)) {
        if (!slider) return;
        // Kept in `changes` for OnDisable to drop; otherwise each reopening would add one more
        // handler. The value is rounded to the nearest integer: 49.6 is set as 50.
        changes.Add(slider->onValueChanged.Subscribe([this, set](float v) {
            set(int(std::lround(v)));
            Refresh();
        }));
    };
    follow(music.get(), &GameSettings::SetMusic);
    follow(effects.get(), &GameSettings::SetEffects);
    follow(sensitivity.get(), &GameSettings::SetSensitivity);
}

void SettingsPanel::OnDisable() { changes.Clear(); }

}  // namespace vantrel
