#pragma once
// The game scene's controller: boots the scene in order, pays kill and mission rewards into the progress
// store, runs the survival advert timer and offers the scene commands the UI buttons call.
#include <string_view>

#include <glm/vec3.hpp>

#include "core/MonoPull.h"
#include "core/PopupInfo.h"
#include "platform/base/Event.h"
#include "platform/content/Fields.h"
#include "platform/input/TouchControls.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class PlayerController;
class BotController;
class TaskController;
class AllyController;
class WinScreen;

class MainConroller : public Behaviour {
public:
    static inline Ref<MainConroller> Instance;

    // Survival asks for an advert every this many seconds of unpaused play.
    static constexpr float AdvertInterval = 240;
    static constexpr Color RewardColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    // Where the kill reward's floating text appears, in the player's own axes.
    static constexpr glm::vec3 RewardTextOffset{0, 4, 8};

    Ref<TouchControls> MCR;
    Ref<MonoPull> pull;
    Ref<PopupInfo> popup;
    Ref<Text> gold;
    Ref<GameObject> tutorialObj;
    Ref<GameObject> lose_screen;
    Ref<PlayerController> player;
    Ref<BotController> spawn_controller;
    // Filled from content once their classes exist; until then the scene boots without them.
    Ref<TaskController> task_controller;
    Ref<AllyController> ally_controller;
    Ref<WinScreen> win_screen;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    // The tutorial object must take the "Show" sent to it when the scene boots.
    void CheckMessages(MessageCheck& check) override;
    void Awake() override;
    void Start() override;

    void Pause();
    void Play(bool showStick);
    void Restart();
    void Menu();
    void NextLevel();
    void LoadLast();

    // The population's OnDeath handler, given the dead NPC's reward.
    void RewardForKill(int reward);
    // The mission controller's OnComplete handler, given the mission's reward. A mission pays once per
    // scene, however often its completion is reported.
    void MissionComplete(int reward);

    // The gold the current mission pays (0 in survival).
    int CurrentReward() const;

    // Shows GoldCurrent on the HUD.
    void RefreshGold();

    // Asks the ads manager for an interstitial advert, with no completion callback; the player's death asks
    // too. `moment` says why: "death", "mission", "level-up" or "interval".
    void ShowInterstitial(std::string_view moment);
    // Interstitials asked for so far in this scene, shown or not.
    int InterstitialRequests() const { return interstitial_requests; }

private:
    static constexpr const char* UnsavedNotice = "Progress cannot be saved";
    void TellIfUnsaved();
    Routine TimeAds();
    void ShowRewardText(int reward);
    Transform* PlayerTransform() const;

    // RewardForKill on the population's OnDeath.
    Subscription kill_reward;
    // MissionComplete on the mission controller's OnComplete.
    Subscription mission_complete;
    int interstitial_requests = 0;
    bool mission_paid = false;
};

}  // namespace vantrel
