/*
 * Opens and closes the panels of the game scene and decides when play may go on. Button messages
 * enter through Messages: panel actions run here, scene commands are relayed to MainConroller, and
 * both end with the button sound. Opening the pause menu, game menu or upgrades pauses the
 * controller, and their closing methods end in ResumeIfFree, which restarts play only if nothing
 * else holds it. Update polls the back key, and Back closes one panel per press through the same
 * methods.
 */
#include "core/GameScreens.h"

#include "core/GameSettings.h"
#include "core/MainConroller.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "missions/TutorialController.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(GameScreens);

void GameScreens::Visit(Fields& f) {
    f("pause", pause);
    f("settings", settings);
    f("game_menu", game_menu);
    f("upgrade", upgrade);
    f("statistics", statistics);
    f("win", win);
    f("tutorial", tutorial);
    f("mission_label", mission_label);
}

namespace {
// Every message here is a button's, so each one sounds once it has done its work.
void ButtonSound() {
    if (Sounder::Instance) Sounder::Instance->PlayButtonSound();
}

// The sound lives in this wrapper and not in the actions, so Back can call the same methods
// without adding a click.
template <void (GameScreens::*Action)()>
void Own(GameScreens& screens) {
    (screens.*Action)();
    ButtonSound();
}

// The game controller's own buttons shown on these screens.
void Relay(std::string_view message, void (*action)(MainConroller&)) {
    if (MainConroller::Instance)
        action(*MainConroller::Instance);
    else
        Log::Warning(Str("GameScreens: no game controller for ", message));
    ButtonSound();
}
}  // namespace

void GameScreens::Messages(MessageTable& m) {
    // The unary plus turns a captureless lambda into a plain function pointer, the same kind of
    // handler that Own provides.
    m("Restart", +[](GameScreens&) { Relay("Restart", [](MainConroller& c) { c.Restart(); }); });
    m("Menu", +[](GameScreens&) { Relay("Menu", [](MainConroller& c) { c.Menu(); }); });
    m("NextLevel", +[](GameScreens&) { Relay("NextLevel", [](MainConroller& c) { c.NextLevel(); }); });
    m("LoadLast", +[](GameScreens&) { Relay("LoadLast", [](MainConroller& c) { c.LoadLast(); }); });
    m("OpenPause", &Own<&GameScreens::OpenPause>);
    m("Resume", &Own<&GameScreens::Resume>);
    m("OpenSettings", &Own<&GameScreens::OpenSettings>);
    m("OpenGameMenu", &Own<&GameScreens::OpenGameMenu>);
    m("CloseGameMenu", &Own<&GameScreens::CloseGameMenu>);
    m("OpenUpgrades", &Own<&GameScreens::OpenUpgrades>);
    m("CloseUpgrades", &Own<&GameScreens::CloseUpgrades>);
}

void GameScreens::Awake() {
    Instance = this;
    // Brings the saved volumes and stick sensitivity into effect as the scene wakes.
    GameSettings::Load();
}

bool GameScreens::LoseOpen() const {
    MainConroller* c = MainConroller::Instance.get();
    return c && IsOpen(c->lose_screen.get());
}

bool GameScreens::TutorialRunning() const { return tutorial && tutorial->Running(); }

void GameScreens::ResumeIfFree() {
    // Panels can overlap, so each one is tested: closing the upgrades while the game menu is still
    // up must not restart play. A new panel that pauses the game has to be added here.
    bool held = IsOpen(pause.get()) || (settings && IsOpen(&settings->gameObject())) || IsOpen(game_menu.get()) ||
                (upgrade && IsOpen(&upgrade->gameObject())) || (win && IsOpen(&win->gameObject())) || LoseOpen() ||
                TutorialRunning();
    if (!held && MainConroller::Instance) MainConroller::Instance->Play(true);
}

void GameScreens::OpenPause() {
    if (pause) pause->SetActive(true);
    if (MainConroller::Instance) MainConroller::Instance->Pause();
}

void GameScreens::Resume() {
    // The settings count as holding play, so they are closed before the check at the end.
    if (settings) settings->Close();
    if (pause) pause->SetActive(false);
    ResumeIfFree();
}

void GameScreens::OpenSettings() {
    if (settings) settings->Open();
}

void GameScreens::OpenGameMenu() {
    if (game_menu) game_menu->SetActive(true);
    if (statistics) statistics->Show();
    // Mission level 0 is survival; another value is shown as its number, so 3 reads "Mission 3".
    if (mission_label)
        mission_label->text = StaticData::MissionLevel == 0 ? std::string("Survival")
                                                            : Str("Mission ", StaticData::MissionLevel);
    if (MainConroller::Instance) MainConroller::Instance->Pause();
}

void GameScreens::CloseGameMenu() {
    // The upgrades go down with the menu, since left active they would keep play held. They are
    // hidden directly because CloseUpgrades would refresh the gold and run the resume check a
    // second time.
    if (upgrade) upgrade->gameObject().SetActive(false);
    if (game_menu) game_menu->SetActive(false);
    if (MainConroller::Instance) MainConroller::Instance->RefreshGold();
    ResumeIfFree();
}

void GameScreens::OpenUpgrades() {
    if (upgrade) upgrade->Show();
    if (MainConroller::Instance) MainConroller::Instance->Pause();
}

void GameScreens::CloseUpgrades() {
    if (upgrade) upgrade->gameObject().SetActive(false);
    // Purchases spend gold without touching the HUD; it shows the new sum once the panel is gone.
    if (MainConroller::Instance) MainConroller::Instance->RefreshGold();
    ResumeIfFree();
}

void GameScreens::Back() {
    // The tutorial holds play itself, so the key does nothing until it has finished.
    if (TutorialRunning()) return;
    // The order decides which panel a press closes: with the settings open over the pause menu,
    // the first press closes the settings and the second resumes play.
    if (settings && IsOpen(&settings->gameObject())) {
        settings->Close();
    } else if (upgrade && IsOpen(&upgrade->gameObject())) {
        CloseUpgrades();
    } else if (IsOpen(game_menu.get())) {
        CloseGameMenu();
    } else if (IsOpen(pause.get())) {
        Resume();
    } else if ((win && IsOpen(&win->gameObject())) || LoseOpen()) {
        // These screens end the scene through their own buttons.
    } else {
        OpenPause();
    }
}

void GameScreens::Update() {
    if (Input::BackPressed()) Back();
}

}  // namespace vantrel
