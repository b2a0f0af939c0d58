/*
 * Builds small scenes as JSON text, loads them and gives the creature tests handles on the result.
 * Creature makes the text of one creature, which a test passes to LoadLevel among its objects or
 * inside a pool group. LoadLevel pastes such pieces between the ground, the pool, the sounder and
 * the player, loads the whole and keeps the player for later calls. The lookups and Place work on
 * the loaded world, so they come after LoadLevel.
 */
#include "tests/creatures/CreaturesFixture.h"

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

namespace {

// The result is a JSON array, so {-100, 0, 60} can stand as it is after a "position" key.
std::string Vec(glm::vec3 v) {
    return Str("[", v.x, ", ", v.y, ", ", v.z, "]");
}

}  // namespace

void CreaturesFixture::SetUp() {
    ShellFixture::SetUp();
    // The level's Sounder plays from the clip table.
    StaticData::Init();
}

// The ids of the children and the references to them all grow from `id`: "w1" gives w1_model,
// w1_head, w1_bar, w1_fill and w1_back. Two creatures in one level therefore need different ids.
// `name` is also the single task key. The strings go into the JSON unescaped.
std::string CreaturesFixture::Creature(const std::string& id, const std::string& name, glm::vec3 position,
                                       const std::string& fields, bool active) {
    // `fields` lands at the end of the NPCBehaviour object, after the defaults, so a key given
    // there stands later than its default, and overriding rests on the parser keeping the later of
    // two equal keys. The comma before it is added here, so `fields` must not begin with one.
    return Str(
        R"({"id": ")", id, R"(", "name": ")", name, R"(", "tag": "Enemy", "layer": 10, "active": )",
        active ? "true" : "false", R"(, "position": )", Vec(position), R"(, "components": [
    {"type": "Rigidbody", "mass": 40, "drag": 3, "use_gravity": false,
     "constraints": {"freeze_rotation_x": true, "freeze_rotation_y": true, "freeze_rotation_z": true}},
    {"type": "CapsuleCollider", "direction": "Z", "radius": 0.4, "height": 1.4, "center": [0, 0.4, 0]},
    {"type": "SphereCollider", "is_trigger": true, "radius": 1.2, "center": [0, 0.4, 0]},
    {"type": "NPCBehaviour", "obj_interractable_type": "Enemy", "type_of_food": "FoodSingle",
     "values": [{"type": "hunger", "value": 30}], "task_keys": [")",
        name, R"("], "npc_type": "Wolf",
     "reward": 25, "mobility": 0, "min_state_time": 2, "max_state_time": 5, "walk_speed": 1, "dash_speed": 5,
     "rotation_speed": 5, "attack_cd": 1, "attack_range": 2, "calm_down_distance": 30, "dead_timer": 5,
     "damage": 7, "max_hp": 30, "distanceAgressive": 0, "attack_snd": "wolf_attack", "hit_snd": "wolf_hit",
     "die_snd": "wolf_die", "anim": ")",
        id, R"(_model", "anim_ref": ")", id, R"(_model", "head": ")", id, R"(_head", "indicator": ")", id,
        R"(_bar", "InteractableTrigger": ")", id, R"(")", fields.empty() ? "" : ", ", fields, R"(}],
  "children": [
    {"id": ")",
        id, R"(_model", "name": "Model", "components": [
      {"type": "Animator", "controller": "npc_predator"}, {"type": "AnimationEventRef"}]},
    {"id": ")",
        id, R"(_head", "name": "HeadPoint", "position": [0, 0.8, 0.7]},
    {"id": ")",
        id, R"(_bar", "name": "HealthBar", "position": [0, 1.6, 0], "components": [
      {"type": "HealthIndicator", "sr_fill": ")",
        id, R"(_fill", "sr_back": ")", id, R"(_back", "anim_time": 0.5}],
     "children": [
      {"id": ")",
        id, R"(_back", "name": "Back", "components": [{"type": "SpriteRenderer", "sprite": "health_back",
        "color": [1, 1, 1, 0]}]},
      {"id": ")",
        id, R"(_fill", "name": "Fill", "position": [-0.64, 0, -0.01], "scale": [1, 1.5, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "health_fill", "color": [1, 1, 1, 0]}]}]}]})");
}

// `objects` and `groups` are pasted in as bare lists, without brackets or a trailing comma. The
// level has already run two frames when this returns.
void CreaturesFixture::LoadLevel(glm::vec3 player_at, const std::string& objects,
                                 const std::string& population_fields, const std::string& groups) {
    // A table of cases loads one level per case, each into a world of its own.
    if (player) NewWorld();
    // The reference and the object it names hang on the same condition, so the controller does not
    // point at a population that is absent.
    std::string controller_fields = population_fields.empty() ? "" : R"(, "spawn_controller": "population")";
    // This piece carries its own trailing comma because the player always follows it. `objects`
    // comes last, so there the comma goes in front.
    std::string population =
        population_fields.empty()
            ? ""
            : Str(R"({"id": "population", "name": "BotController", "components": [{"type": "BotController", )",
                  population_fields, "}]},");
    // Both ground boxes are centred at y = -1 and 2 high, so their tops lie at y = 0. They are 500
    // wide around x = -250 and x = 250 and so meet at x = 0. Along z they reach from -500 to 500,
    // and beyond that there is no ground.
    std::string text = Str(R"({"objects": [
  {"id": "controller", "name": "MainConroller", "components": [
    {"type": "MainConroller", "pull": "pool")",
                           controller_fields, R"(}]},
  {"id": "pool", "name": "MonoPull", "components": [{"type": "MonoPull", "groups": [)",
                           groups,
                           R"(]}], "children": [
    {"name": "Popup", "children": [
      {"template": "InGamePopup", "name": "PopupTemplate", "active": false},
      {"template": "InGamePopup", "name": "Popup1", "active": false}]}]},
  {"name": "Sounder", "components": [{"type": "Sounder"}]},
  {"id": "meadow", "name": "Meadow", "layer": 12, "position": [-250, -1, 0], "components": [
    {"type": "BoxCollider", "size": [500, 2, 1000]}]},
  {"id": "rocks", "name": "Rocks", "layer": 23, "position": [250, -1, 0], "components": [
    {"type": "BoxCollider", "size": [500, 2, 1000]}]},
  )",
                           population, R"(
  {"id": "player", "name": "Player", "tag": "Player", "layer": 8, "position": )",
                           Vec(player_at),
                           R"(, "components": [
    {"type": "Rigidbody", "is_kinematic": true, "use_gravity": false},
    {"type": "SphereCollider", "radius": 0.5, "center": [0, 0.5, 0]},
    {"type": "PlayerController", "base_speed": 8}]})",
                           objects.empty() ? "" : ",\n", objects, "\n]}");
    Load(text);
    // Setting `player` also marks this world as used: the next LoadLevel sees it and begins with a
    // new world.
    player = GameObject::Find("Player")->GetComponent<PlayerController>();
    world->RunFrames(2);
}

// The lookup goes by the object's name, not its JSON id, and the NPCBehaviour must sit on that
// object itself.
NPCBehaviour& CreaturesFixture::Npc(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    NPCBehaviour* npc = go ? go->GetComponent<NPCBehaviour>() : nullptr;
    EXPECT_NE(npc, nullptr) << name;
    return *npc;
}

// The level keeps its popups under the pool's object, so the search starts from there. It needs a
// loaded level, since the pool's Instance comes with it.
std::vector<std::string> CreaturesFixture::ShownTexts() {
    std::vector<std::string> texts;
    for (InGamePopup* popup : MonoPull::Instance->gameObject().GetComponentsInChildren<InGamePopup>())
        if (popup->text) texts.push_back(popup->text->text);
    return texts;
}

// Without the sync, a ray or an overlap test made before the next physics step could still meet
// the collider at its old place.
void CreaturesFixture::Place(Component& c, glm::vec3 position) {
    c.transform().SetPosition(position);
    Physics::SyncTransforms();
}

}  // namespace vantrel
