/*
 * Boots the game scene and turns what happens in it into progress. Awake loads the store and
 * initialises the pool, population, player, allies and mission controller in that order,
 * subscribing to deaths and mission completion on the way; those two events drive the gold, the
 * level-up notice, the win screen and adverts. StaticData carries the mission, the gold and the
 * highest level across scene loads, and the scene commands choose what comes next through it.
 */
#include "core/MainConroller.h"

#include <algorithm>
#include <string>

#include "core/InGamePopup.h"
#include "allies/AllyController.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "core/WinScreen.h"
#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "missions/TaskController.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Content.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/rate/RatePrompt.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"
#include "services/OrboAdsManager.h"

namespace vantrel {

VANTREL_COMPONENT(MainConroller);

void MainConroller::Visit(Fields& f) {
    f("MCR", MCR);
    f("pull", pull);
    f("popup", popup);
    f("gold", gold);
    f("tutorialObj", tutorialObj);
    f("lose_screen", lose_screen);
    f("spawn_controller", spawn_controller);
    f("player", player);
    f("ally_controller", ally_controller);
    f("task_controller", task_controller);
    f("win_screen", win_screen);
}

void MainConroller::Messages(MessageTable& m) {
    m("Pause", &MainConroller::Pause);
    m("Restart", &MainConroller::Restart);
    m("Menu", &MainConroller::Menu);
    m("NextLevel", &MainConroller::NextLevel);
    m("LoadLast", &MainConroller::LoadLast);
    m("Play", &MainConroller::Play);
}

void MainConroller::CheckMessages(MessageCheck& check) {
    if (tutorialObj)
        check.Expect(tutorialObj.get(), "Show", MessageArg::Kind::None, "tutorialObj", "the tutorial never shows");
}

void MainConroller::Awake() {
    // Set before the Init calls below, so code they run already finds the controller through
    // Instance.
    Instance = this;
    StaticData::Init();
    if (pull)
        pull->Init();
    else
        Log::Error(Str("MainConroller ", gameObject().Path(), ": no pool; floating texts will not show"));
    if (spawn_controller) {
        spawn_controller->Init();
        kill_reward =
            spawn_controller->OnDeath.Subscribe([this](NPCBehaviour& npc) { RewardForKill(npc.reward); });
    }
    // The player needs the pool and the population; the ally roster needs the player.
    if (player) player->Init();
    if (ally_controller) ally_controller->Init();

    if (task_controller) {
        task_controller->Init();
        task_controller->SetTask(StaticData::MissionLevel);
        // Subscribed only after SetTask, so a completion raised while the task is being set is not
        // paid. The reward is read when the event arrives.
        mission_complete = task_controller->OnComplete.Subscribe([this] {
            if (task_controller) MissionComplete(task_controller->Current_task().reward);
        });
    }
    std::string absent;
    // Joins the names with commas: a scene without a player and an ally roster logs "player, ally
    // roster".
    auto note = [&absent](const RefBase& part, const char* what) {
        if (part.Empty()) absent += absent.empty() ? what : Str(", ", what);
    };
    note(spawn_controller, "NPC population");
    note(player, "player");
    note(ally_controller, "ally roster");
    note(task_controller, "mission controller");
    if (!absent.empty()) Log::Info(Str("MainConroller: the scene boots without: ", absent));

    RefreshGold();
    // Sent last, once everything above is set up, and again on each boot while the preference
    // reads 0.
    if (PlayerPrefs::GetInt("TutorialCompleted") == 0 && tutorialObj) tutorialObj->SendMessage("Show");
}

// The store keeps trying to save; the player learns once per session that nothing reaches the device.
void MainConroller::TellIfUnsaved() {
    // The flag lives in StaticData rather than in this object, so reloading the scene does not
    // repeat the notice. It is set before the popup is looked for, so without a popup the log line
    // is the only sign.
    if (StaticData::UnsavedNoticeShown || !PlayerPrefs::CannotSave()) return;
    StaticData::UnsavedNoticeShown = true;
    Log::Warning(Str("MainConroller: showing \"", UnsavedNotice, "\""));
    if (popup) popup->Show(UnsavedNotice);
}

void MainConroller::Start() {
    TellIfUnsaved();
    if (StaticData::MissionLevel == 0) StartRoutine("TimeAds", TimeAds());
}

Routine MainConroller::TimeAds() {
    // Scaled time: pauses, the win and lose screens and adverts on screen do not count.
    for (;;) {
        // The wait comes first: requests fall at 240 seconds of play, then 480, and so on.
        co_await WaitForSeconds(AdvertInterval);
        ShowInterstitial("interval");
    }
}

void MainConroller::ShowInterstitial(std::string_view moment) {
    // Counted before the manager is looked for, so a request that finds none still counts.
    ++interstitial_requests;
    if (OrboAdsManager::Instance)
        OrboAdsManager::Instance->ShowInterstitial(nullptr, moment);
    else
        Log::Info(Str("MainConroller: no ads manager for the ", moment, " advert"));
}

// Freezes scaled time until Play sets it back to 1, which is why the commands that load a scene
// call Play(true) first.
void MainConroller::Pause() {
    if (MCR) MCR->Show(false);
    Time::SetTimeScale(0);
}

// With false the touch controls stay as they are rather than being hidden; time runs again either
// way.
void MainConroller::Play(bool showStick) {
    if (showStick && MCR) MCR->Show(true);
    Time::SetTimeScale(1);
}

// MissionLevel is left alone, so the same mission, or survival, starts over.
void MainConroller::Restart() {
    Play(true);
    SceneManager::LoadScene("game");
}

void MainConroller::Menu() {
    Play(true);
    // Until the content has a menu scene, the menu button starts survival again rather than leaving the
    // player on a lose screen that does nothing.
    if (!Content::Exists("scenes/menu.json")) {
        Log::Info("MainConroller.Menu: the content has no menu scene; starting survival again");
        StaticData::MissionLevel = 0;
        SceneManager::LoadScene("game");
        return;
    }
    SceneManager::LoadScene("menu");
}

// With 40 missions, 39 leads to 40 and 40 to itself; from survival, 0 leads to 1.
void MainConroller::NextLevel() {
    Play(true);
    // The last mission has no next one: it is played again rather than asking for a mission that is not
    // there.
    StaticData::MissionLevel = std::min(StaticData::MissionLevel + 1, StaticData::MissionCount);
    StaticData::Save();
    SceneManager::LoadScene("game");
}

void MainConroller::LoadLast() {
    // Called from the lose screen, which paused the game: the new scene must not start frozen.
    Play(true);
    // The highest mission reached, not the one just played: losing a replay of 3 with 7 open loads
    // 7.
    StaticData::MissionLevel = StaticData::HigestLevel;
    SceneManager::LoadScene("game");
}

int MainConroller::CurrentReward() const {
    return task_controller ? task_controller->Current_task().reward : 0;
}

void MainConroller::RefreshGold() {
    if (gold) gold->text = std::to_string(StaticData::GoldCurrent);
    TellIfUnsaved();
}

// The tag is the fallback for a scene with no player wired in; callers must be ready for null.
Transform* MainConroller::PlayerTransform() const {
    if (player) return &player->transform();
    GameObject* tagged = GameObject::FindWithTag("Player");
    return tagged ? &tagged->transform() : nullptr;
}

void MainConroller::RewardForKill(int reward) {
    // Adding gold can raise the level, so it is read before and compared after. Several levels
    // gained at once still give one notice and one advert request.
    int level_before = StaticData::PlayerLevel;
    StaticData::AddGold(reward);
    if (StaticData::PlayerLevel > level_before) {
        if (popup) popup->Show("Level UP!");
        if (StaticData::MissionLevel == 0) ShowInterstitial("level-up");
    }
    if (Sounder::Instance) Sounder::Instance->Play("event", 1);
    RefreshGold();
    ShowRewardText(reward);
}

// The gold is already paid when this runs, so each early return below costs only the text.
void MainConroller::ShowRewardText(int reward) {
    if (!pull) return;
    GameObject* obj = pull->Pop(InGamePopup::PoolKey);
    if (!obj) return;
    InGamePopup* text = obj->GetComponent<InGamePopup>();
    if (!text) {
        Log::Error(Str("MainConroller: pool object ", obj->Path(), " has no InGamePopup"));
        // Pop has marked the object as in use; without this it would stay taken for good.
        pull->Return(obj, InGamePopup::PoolKey);
        return;
    }
    Transform* anchor = PlayerTransform();
    glm::vec3 point = anchor ? anchor->position() : glm::vec3(0);
    glm::quat turn = anchor ? anchor->rotation() : glm::quat(1, 0, 0, 0);
    text->Show(point, RewardColor, Str("+", reward), 0);
    // Added after Show has placed the text, and turned with the player: unrotated the offset is
    // (0, 4, 8), after a quarter turn about y it is (8, 4, 0).
    obj->transform().SetPosition(obj->transform().position() + turn * RewardTextOffset);
}

void MainConroller::MissionComplete(int reward) {
    if (mission_paid) {
        Log::Info(
            Str("MainConroller: mission ", StaticData::MissionLevel, " reported complete again; paid once"));
        return;
    }
    mission_paid = true;
    int mission = StaticData::MissionLevel;
    if (mission == 1 || mission == 3 || mission == 5) RatePrompt::Show();
    // Only winning the highest open mission opens the next: with 7 as the highest, winning 7 gives
    // 8 and winning 3 changes nothing.
    if (mission == StaticData::HigestLevel && mission < StaticData::MissionCount)
        StaticData::HigestLevel += 1;
    if (win_screen)
        win_screen->Show(reward);
    else
        Log::Info("MainConroller: no win screen to show the reward on");
    StaticData::AddGold(reward);
    // Saved once, after both the unlocked mission and the gold have been changed.
    StaticData::Save();
    ShowInterstitial("mission");
}

}  // namespace vantrel
