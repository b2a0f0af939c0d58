#pragma once
// The first game's walk-through: sixteen steps, each a message in a popup box, maybe an arrow pointing at
// part of the HUD, and maybe one real HUD button lifted above the overlay so that only pressing it goes on.
// The last step (or the skip button) records completion and resumes play.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace vantrel {

class TutorialController : public Component {
public:
    struct TutorialStep {
        std::string message;
        // x and y: the arrow's anchored position; z: its rotation about the screen axis, in degrees.
        glm::vec3 arrow_value{0.0f};
        Ref<RectTransform> refered_object;
        Ref<GameObject> icons_parent;
        bool show_arrow = true;
        glm::vec2 popup_position{0.0f};

        glm::vec2 ArrowPosition() const { return {arrow_value.x, arrow_value.y}; }
        glm::vec3 ArrowRotation() const { return {0.0f, 0.0f, arrow_value.z}; }
    };

    static constexpr int StepCount = 16;

    Ref<Text> message;
    Ref<RectTransform> arrow;
    // The HUD's vantrel icon, which opens the game menu.
    Ref<RectTransform> whale_menu;
    // The game menu's button to the upgrades.
    Ref<RectTransform> upgrages;
    Ref<RectTransform> window;
    // Full-screen: a tap anywhere advances, except while a step has lifted a button.
    Ref<Button> clicker;
    Ref<RectTransform> popup;
    // Per arrow entry: x, y and the rotation in degrees; the steps use entries up to 15.
    std::vector<glm::vec3> arrow_values;
    // Entries 0 and 1 are used.
    std::vector<glm::vec2> popup_positions;
    std::vector<Ref<GameObject>> icons;

    std::vector<TutorialStep> steps;
    int step = 0;

    void Visit(Fields& f) override;
    // "Show", "OnClick" and "Skip" come from the game controller and the overlay's buttons.
    void Messages(MessageTable& m) override;

    void Show();
    void OnClick();
    // Ends the tutorial at once, as its last step would.
    void Skip();
    void ShowStep();
    void ClosePreviousStep();
    void InitSteps();

    // The overlay is up.
    bool Running() const;
    static const std::vector<std::string>& Messages();

private:
    void Finish();
    Ref<Transform> previous_parent;
    int previous_sibling_index = 0;
    glm::vec2 previous_anchored_position{0.0f};
    Subscription lifted_click;
};

}  // namespace vantrel
