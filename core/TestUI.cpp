#include "core/TestUI.h"

#include "allies/AllyController.h"
#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "core/WinScreen.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(TestUI);

void TestUI::Messages(MessageTable& m) {
    m("GetLvl", &TestUI::GetLvl);
    m("GetGold", &TestUI::GetGold);
    m("Win", &TestUI::Win);
    m("ClearData", &TestUI::ClearData);
    m("RefreshPlayer", &TestUI::RefreshPlayer);
}

void TestUI::Awake() {
    if (Application::isDevelopmentBuild()) return;
    gameObject().SetActive(false);
    Destroy(&gameObject());
}

void TestUI::GetLvl() {
    StaticData::PlayerLevel += 1;
    StaticData::Save();
}

void TestUI::GetGold() {
    StaticData::AddGold(1000);
}

void TestUI::Win() {
    // A look at the screen only: nothing is credited or unlocked.
    MainConroller* controller = MainConroller::Instance.get();
    if (!controller || !controller->win_screen) {
        Log::Info("TestUI.Win: this scene has no win screen");
        return;
    }
    controller->win_screen->Show(controller->CurrentReward());
}

void TestUI::ClearData() {
    // A fresh start at level 1 has no herd either; LoadDefault's save writes it with the rest.
    AllyController::ForgetHerd();
    StaticData::LoadDefault();
    if (MainConroller::Instance) MainConroller::Instance->Menu();
}

void TestUI::RefreshPlayer() {
    PlayerController* player = PlayerController::OfScene();
    if (!player) {
        Log::Info("TestUI.RefreshPlayer: this scene has no player");
        return;
    }
    // Through SetCurrentValue, so every need's bar follows.
    PlayerStats& stats = player->Stats();
    for (const auto& entry : StaticData::StatLevels)
        stats.SetCurrentValue(entry.first, stats.GetMaxValue(entry.first));
}

}  // namespace vantrel
