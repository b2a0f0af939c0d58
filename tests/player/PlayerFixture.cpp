/*
 * Builds a small playable level around one player and gives tests helpers to drive and inspect it.
 * SetUp prepares the shell and static data, then LoadLevel turns the JSON scene into live objects
 * and stores the player pointer. EatSprite, Hover, SpawnFood and Heading work on that loaded
 * player, so a test calls LoadLevel before them. Hover and LoadLevel advance the world themselves,
 * while SpawnFood and Stick only change state and leave stepping to the test.
 */
#include "tests/player/PlayerFixture.h"

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

namespace {

// Component fields point at other objects through their "id", so renaming an id means changing
// each reference to it: "attack" is named by the player's attack_button, by a click message and by
// CD_Button. START is a bare token, so the text is not valid JSON until LoadLevel fills it in. The
// player entry sets no "name", yet LoadLevel looks the object up as "Player".
constexpr const char* LevelTemplate = R"({"objects": [
  {"id": "controller", "name": "MainConroller", "components": [
    {"type": "MainConroller", "MCR": "touch", "pull": "pool", "lose_screen": "lose",
     "spawn_controller": "population", "player": "player"}]},
  {"id": "population", "name": "BotController", "components": [
    {"type": "BotController", "max_objects": 0}]},
  {"id": "pool", "name": "MonoPull", "components": [{"type": "MonoPull"}], "children": [
    {"name": "Popup", "children": [
      {"template": "InGamePopup", "name": "PopupTemplate", "active": false},
      {"template": "InGamePopup", "name": "Popup1", "active": false}]}]},
  {"name": "Sounder", "components": [{"type": "Sounder"}]},
  {"name": "Ground", "layer": 12, "position": [-200, 0, -200], "components": [
    {"type": "TerrainCollider", "width": 2, "depth": 2, "cell_size": 200, "heights": [0, 0, 0, 0, 0, 0, 0, 0, 0]}]},
  {"id": "player", "template": "Player", "position": START, "components": [
    {"type": "PlayerController", "playerHeight": "height", "btn_eat_image": "eat", "btn_ally_image": "ally",
     "attack_button": "attack", "damage_popup": "flash", "hp_indicator": "hp", "enrg_indicator": "energy",
     "hunger_indicator": "hunger", "water_indicator": "water"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "touch", "name": "TouchControls", "components": [
      {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]},
      {"type": "TouchControls"}], "children": [
      {"id": "height", "name": "HeightSlider", "components": [
        {"type": "RectTransform", "size_delta": [80, 400]}, {"type": "Image"},
        {"type": "Slider", "direction": "BottomToTop", "value": 0.5}, {"type": "HeightSlider", "slider": "height"}]},
      {"id": "eat", "name": "Eat", "active": false, "components": [
        {"type": "RectTransform", "anchored_position": [300, 0], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "Button", "click_messages": [{"target": "player", "message": "Eat"}]}]},
      {"id": "ally", "name": "Ally", "active": false, "components": [
        {"type": "RectTransform", "anchored_position": [300, 200], "size_delta": [100, 100]}, {"type": "Image"}]},
      {"id": "attack", "name": "Attack", "components": [
        {"type": "RectTransform", "anchored_position": [500, 0], "size_delta": [100, 100]}, {"type": "Image"},
        {"type": "Button", "click_messages": [{"target": "player", "message": "AttackTail"},
                                              {"target": "attack", "message": "StartCD"}]},
        {"type": "CD_Button", "button": "attack"}]},
      {"id": "hp", "name": "Health", "components": [
        {"type": "Image", "raycast_target": false}, {"type": "Indicator", "fill": "hp"}]},
      {"id": "energy", "name": "Energy", "components": [
        {"type": "Image", "raycast_target": false}, {"type": "Indicator", "fill": "energy"}]},
      {"id": "hunger", "name": "Hunger", "components": [
        {"type": "Image", "raycast_target": false}, {"type": "Animator", "controller": "need_indicator"},
        {"type": "Indicator", "fill": "hunger", "anim": "hunger"}]},
      {"id": "water", "name": "Water", "components": [
        {"type": "Image", "raycast_target": false}, {"type": "Animator", "controller": "need_indicator"},
        {"type": "Indicator", "fill": "water", "anim": "water"}]}]},
    {"id": "flash", "name": "HitFlash", "active": false, "components": [
      {"type": "Image", "raycast_target": false}, {"type": "Animator", "controller": "hit_flash"},
      {"type": "DamagePopup", "anim": "flash"}]},
    {"id": "lose", "name": "LooseScrin", "active": false, "components": [{"type": "Image"}]}]}
]})";

}  // namespace

void PlayerFixture::SetUp() {
    ShellFixture::SetUp();
    // The level's Sounder plays from the clip table.
    StaticData::Init();
}

void PlayerFixture::LoadLevel(glm::vec3 start) {
    std::string text = LevelTemplate;
    // Writes the vector as a JSON array. Only the first START is replaced, and if the token were
    // gone, find would return npos and replace would throw std::out_of_range.
    text.replace(text.find("START"), 5, Str("[", start.x, ", ", start.y, ", ", start.z, "]"));
    Load(text);
    player = GameObject::Find("Player")->GetComponent<PlayerController>();
    // Half a second of simulation passes before the test gets control, so the state it sees is not
    // that of the very first frame.
    world->RunSeconds(0.5);
}

// An empty result means the image has no sprite assigned.
std::string PlayerFixture::EatSprite() const {
    const Image& image = *player->btn_eat_image;
    return image.sprite ? image.sprite->AssetName() : std::string();
}

// Turns off gravity and drag and clears the velocity, so nothing left over from earlier movement
// carries the body away from the new height. x and z are kept. The gravity and drag settings stay
// changed after the call.
void PlayerFixture::Hover(float height) {
    Rigidbody& body = Body();
    body.SetUseGravity(false);
    body.SetDrag(0);
    body.SetVelocity(glm::vec3(0));
    glm::vec3 p = PlayerTransform().position();
    PlayerTransform().SetPosition({p.x, height, p.z});
    world->RunFrames(3);
}

Food& PlayerFixture::SpawnFood(const std::string& name, FoodType type, std::vector<StatValuePair> values,
                               float distance, const std::string& tag) {
    GameObject& go = GameObject::Create(name);
    go.SetTag(tag);
    Transform& t = PlayerTransform();
    // Placed along the player's current facing, so turn the player first if direction matters.
    // With the player at (0, 0, 0), forward (0, 0, 1) and distance 2, the food lands at (0, 0.3,
    // 2).
    go.transform().SetPosition(t.position() + t.forward() * distance + glm::vec3(0, 0.3f, 0));
    go.AddComponent<SphereCollider>().SetRadius(0.25f);
    Food& food = go.AddComponent<Food>();
    // Type and values are filled in after AddComponent returns, so code run during that call sees
    // the component's defaults.
    food.type_of_food = type;
    food.values = std::move(values);
    return food;
}

std::vector<std::string> PlayerFixture::ListNames(const InterractableList& list) {
    std::vector<std::string> names;
    // References that resolve to null are skipped, so the result can be shorter than the list.
    // Order and duplicates are kept.
    for (const InterractableRef& r : list)
        if (IInterractable* x = r.get()) names.push_back(InterractableName(*x));
    return names;
}

void PlayerFixture::Stick(float horizontal, float vertical) {
    Input::SetAxis("Horizontal", horizontal);
    Input::SetAxis("Vertical", vertical);
}

float PlayerFixture::Heading() const {
    float y = player->transform().eulerAngles().y;
    // Folds angles above 180 to negative ones, so a small left or right turn compares around zero:
    // 350 becomes -10, while 180 stays 180.
    return y > 180 ? y - 360 : y;
}

}  // namespace vantrel
