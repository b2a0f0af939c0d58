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

bool GameScreens::OnMessage(std::string_view message) {
    static constexpr std::string_view Relayed[] = {"Restart", "Menu", "NextLevel", "LoadLast"};
    bool relay = false;
    for (std::string_view r : Relayed) relay |= message == r;
    bool handled = true;
    if (relay) {
        if (MainConroller::Instance)
            MainConroller::Instance->OnMessage(message);
        else
            Log::Warning(Str("GameScreens: no game controller for ", message));
    } else if (message == "OpenPause") {
        OpenPause();
    } else if (message == "Resume") {
        Resume();
    } else if (message == "OpenSettings") {
        OpenSettings();
    } else if (message == "OpenGameMenu") {
        OpenGameMenu();
    } else if (message == "CloseGameMenu") {
        CloseGameMenu();
    } else if (message == "OpenUpgrades") {
        OpenUpgrades();
    } else if (message == "CloseUpgrades") {
        CloseUpgrades();
    } else {
        handled = false;
    }
    if (handled && Sounder::Instance) Sounder::Instance->PlayButtonSound();
    return handled;
}

void GameScreens::Awake() {
    Instance = this;
    GameSettings::Load();
}

bool GameScreens::LoseOpen() const {
    MainConroller* c = MainConroller::Instance.get();
    return c && IsOpen(c->lose_screen.get());
}

bool GameScreens::TutorialRunning() const { return tutorial && tutorial->Running(); }

void GameScreens::ResumeIfFree() {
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
    if (mission_label)
        mission_label->text = StaticData::MissionLevel == 0 ? std::string("Survival")
                                                            : Str("Mission ", StaticData::MissionLevel);
    if (MainConroller::Instance) MainConroller::Instance->Pause();
}

void GameScreens::CloseGameMenu() {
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
    if (TutorialRunning()) return;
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
