/*
 * Drives the game scene for the ally tests. A test writes a saved game, starts the scene, moves
 * the player to and from allies, and reads the result from the button, the message line and the
 * roster. StartGame fills `roster` and `player`, which the other helpers dereference, so a start
 * has to come first, and Save has to come before the start that is to read it.
 */
#include "tests/allies/AlliesFixture.h"

#include <glm/geometric.hpp>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "platform/content/SceneBuilder.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vantrel {

// The counts are stored as given and not derived from `tamed`, so a test can save counts that
// disagree with the list.
void AlliesFixture::Save(const SavedHerd& herd) {
    PlayerPrefs::SetInt("GoldCurrent", 0);
    PlayerPrefs::SetInt("PlayerLevel", herd.level);
    PlayerPrefs::SetInt("HigestLevel", 1);
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    PlayerPrefs::SetInt("AllyCount", herd.ally_count);
    PlayerPrefs::SetInt("ChildCount", herd.child_count);
    for (const char* key : {"HealthLevel", "EnergyLevel", "HungerLevel", "WaterLevel"}) PlayerPrefs::SetInt(key, 1);
    PlayerPrefs::SetString(AllyController::TamedAlliesKey, herd.tamed);
}

void AlliesFixture::StartGame(int mission) {
    StaticData::MissionLevel = mission;
    TutorialDone();
    ASSERT_TRUE(world->LoadScene("game"));
    ASSERT_TRUE(MainConroller::Instance && MainConroller::Instance->ally_controller);
    roster = MainConroller::Instance->ally_controller;
    player = MainConroller::Instance->player;
    if (BotController::Instance) BotController::Instance->gameObject().SetActive(false);
    world->RunFrames(5);
}

void AlliesFixture::Restart(int mission) {
    // Statics outlive a world, so they are reset before the new one is built.
    StaticData::ResetForTests();
    NewWorld(WorldOptions{});
    StartGame(mission);
}

std::string AlliesFixture::AllyButtonSprite() const {
    const Image& image = *player->btn_ally_image;
    return image.sprite ? image.sprite->AssetName() : std::string();
}

std::string AlliesFixture::Message() const {
    PopupInfo* line = MainConroller::Instance->popup.get();
    if (!line || !line->gameObject().activeInHierarchy() || !line->label) return "";
    return line->label->text;
}

void AlliesFixture::TapAllyButton() {
    Button* button = AllyButton().GetComponent<Button>();
    ASSERT_TRUE(button);
    // A hidden button gets no click, but the frame still runs, so tapping it does not fail the
    // test by itself.
    if (AllyButton().activeInHierarchy()) button->OnPointerClick(PointerEvent{});
    world->RunFrame();
}

std::vector<int> AlliesFixture::Tamed() const {
    std::vector<int> tamed;
    for (size_t i = 0; i < roster->allies.size(); ++i)
        if (roster->allies[i]->ally) tamed.push_back(int(i));
    return tamed;
}

void AlliesFixture::Meet(Ally& a) {
    const glm::vec3 at = a.transform().position();
    Transform& p = player->transform();
    // glm::quat takes w first, so this is the identity rotation: the ally is 2.2 units ahead along
    // +z.
    p.SetPositionAndRotation(at + glm::vec3(0, 0.05f, -2.2f), glm::quat(1, 0, 0, 0));
    if (Rigidbody* rb = player->GetComponent<Rigidbody>()) rb->SetVelocity(glm::vec3(0));
    Physics::SyncTransforms();
    const bool near = RunUntil(
        [&] {
            // Looks for this very ally, so another one in reach does not end the wait.
            for (const InterractableRef& r : player->NearObjects())
                if (r.get() == &a) return true;
            return false;
        },
        1);
    ASSERT_TRUE(near) << a.gameObject().name() << " never came in reach";
}

void AlliesFixture::LeaveAll() {
    Transform& p = player->transform();
    // Straight up by 60 units; the frames below let the loss of reach be noticed.
    p.SetPosition(p.position() + glm::vec3(0, 60, 0));
    if (Rigidbody* rb = player->GetComponent<Rigidbody>()) rb->SetVelocity(glm::vec3(0));
    Physics::SyncTransforms();
    world->RunFrames(3);
}

NPCBehaviour& AlliesFixture::SpawnCreature(const std::string& template_name, float ahead) {
    Transform& p = player->transform();
    // The half turn about y makes the creature face the player. No frame is run here, so the
    // caller runs some before expecting it in reach.
    GameObject* made = Instantiate(Asset<Prefab>(Prefab::LoadAsset(template_name)),
                                   p.position() + p.forward() * ahead, p.rotation() * Euler(0, 180, 0));
    EXPECT_TRUE(made);
    NPCBehaviour* npc = made->GetComponent<NPCBehaviour>();
    EXPECT_TRUE(npc);
    npc->Init();
    Physics::SyncTransforms();
    return *npc;
}

}  // namespace vantrel
