#pragma once
// A small level for the vantrel: flat ground on layer 12, the shipped Player template with a minimal HUD
// (slider, eat and ally buttons, attack button, four need bars, hit flash, lose screen) and a game-scene
// controller, stepped frame by frame on a fresh save.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "player/Food.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {

class PlayerFixture : public ShellFixture {
protected:
    void SetUp() override;

    // Loads the level, with the vantrel at `start` (the ground is at height 0), and lets it settle.
    void LoadLevel(glm::vec3 start = {0, 0.05f, 0});

    PlayerController& Player() { return *player; }
    Transform& PlayerTransform() { return player->transform(); }
    Rigidbody& Body() { return *player->GetComponent<Rigidbody>(); }
    HeightSlider& Height() { return *player->playerHeight; }
    GameObject& EatButton() { return player->btn_eat_image->gameObject(); }
    std::string EatSprite() const;
    int Stat(StatType type) const { return player->Stats().GetCurrentValue(type); }

    // Holds the vantrel still in the air: no gravity, no drag, at `height`.
    void Hover(float height);
    // A food object `distance` ahead of the vantrel with a small solid collider.
    Food& SpawnFood(const std::string& name, FoodType type, std::vector<StatValuePair> values,
                    float distance = 1.5f, const std::string& tag = "Untagged");
    // Names of the entries of a list, in order.
    static std::vector<std::string> ListNames(const InterractableList& list);

    void Stick(float horizontal, float vertical);
    float Heading() const;

    Ref<PlayerController> player;
};

}  // namespace vantrel
