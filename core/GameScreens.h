#pragma once
// The panels of the game scene around play: the pause menu (on the back key), the settings, the game menu
// behind the HUD's vantrel icon (statistics, mission, upgrades), and the way the back key walks back through
// them. Its buttons' scene commands (restart, menu, next mission) go on to the game controller.
#include <string_view>

#include "core/SettingsPanel.h"
#include "core/StatisticBox.h"
#include "core/UpgradeBox.h"
#include "core/WinScreen.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class TutorialController;

class GameScreens : public Behaviour {
public:
    static inline Ref<GameScreens> Instance;

    Ref<GameObject> pause;
    Ref<SettingsPanel> settings;
    Ref<GameObject> game_menu;
    Ref<UpgradeBox> upgrade;
    Ref<StatisticBox> statistics;
    Ref<WinScreen> win;
    Ref<TutorialController> tutorial;
    // The game menu's line naming what is being played.
    Ref<Text> mission_label;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Awake() override;
    void Update() override;

    void OpenPause();
    void Resume();
    void OpenSettings();
    void OpenGameMenu();
    void CloseGameMenu();
    void OpenUpgrades();
    void CloseUpgrades();
    // What the back key does now.
    void Back();

    static bool IsOpen(const GameObject* panel) { return panel && panel->activeSelf(); }
    bool LoseOpen() const;
    bool TutorialRunning() const;

private:
    // Play goes on only when no panel that holds it is left open.
    void ResumeIfFree();
};

}  // namespace vantrel
