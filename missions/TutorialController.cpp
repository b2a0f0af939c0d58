/*
 * Walks the player through a fixed row of steps while the world stands still. Show builds the
 * steps from Plan, Messages and the scene's lists, stops time and displays the current one; each
 * click undoes that step, advances and shows the next, until Finish saves the completion and hands
 * over to the game. ShowStep and ClosePreviousStep work as a pair around the step index: what the
 * first changes on the HUD, the second puts back, so the index may move only after closing.
 */
#include "missions/TutorialController.h"

#include <optional>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(TutorialController);

namespace {

// What each step shows: the arrow entry (-1 none), the popup position (-1 the centre, else an entry of
// popup_positions) and which HUD button it lifts.
enum class Lift { None, Menu, Upgrades };
struct StepPlan {
    int arrow;
    int popup;
    Lift lift;
};
// Row i belongs to text i in Messages, so a new step needs an entry in both and a matching
// StepCount. Step 9, for example, uses arrow entry 10 and popup position 1 and lifts the menu
// button.
constexpr StepPlan Plan[TutorialController::StepCount] = {
    {-1, -1, Lift::None}, {1, 0, Lift::None},   {2, 0, Lift::None},      {3, 0, Lift::None},
    {4, 0, Lift::None},   {6, 0, Lift::None},   {7, 0, Lift::None},      {8, 0, Lift::None},
    {-1, 1, Lift::None},  {10, 1, Lift::Menu},  {11, -1, Lift::None},    {12, 1, Lift::None},
    {-1, 1, Lift::None},  {-1, 1, Lift::None},  {15, 1, Lift::Upgrades}, {-1, 1, Lift::None},
};

// Where the pivot of a rectangle is on screen, so a lifted button can stay where it was drawn.
std::optional<glm::vec2> PivotOnScreen(const RectTransform& rect) {
    auto frame = rect.Frame();
    if (!frame) return std::nullopt;
    return frame->origin;
}

}  // namespace

const std::vector<std::string>& TutorialController::Messages() {
    static const std::vector<std::string> messages = {
        "Welcome to the Vantrel Simulator, now you are officially a vantrel. Enjoy!",
        "It\u2019s easy to control your vantrel. Use the left joystick to move it left/right or forward/backward.",
        "Use slider to fly. ",
        "Use attack button to attack",
        "You have health indicator, energy and hunger. ",
        "Health indicator is very important, if it\u2019s getting low your vantrel feels bad, and will die if "
        "indicator will get to zero. ",
        "Energy indicator is indicates how strong your vantrel now. If it gets low your vantrel will be weak and "
        "slow. Rest to refill it.",
        "Mind the thirst indicator. You need to find water and drink to refill it. ",
        "For completing missions you will get gold. You can spend gold to upgrade your vantrel.",
        "Tap the vantrel icon to access main menu",
        "Here you can check all of your parameters and your current mission.",
        "You can also check your babies and companions here.",
        "To make companions you must reach 5th level. To make babies you must reach 10th level.",
        "In order to make companion or baby you need to find another vantrel and hit appropriate button.",
        "Here you can also upgrade your vantrel. Earn gold and spend it for upgrades wisely.",
        "Good luck!",
    };
    return messages;
}

void TutorialController::Visit(Fields& f) {
    f("message", message);
    f("arrow", arrow);
    f("whale_menu", whale_menu);
    f("upgrages", upgrages);
    f("window", window);
    f("clicker", clicker);
    f("popup", popup);
    f("arrow_values", arrow_values);
    f("popup_positions", popup_positions);
    f("icons", icons);
}

void TutorialController::Messages(MessageTable& m) {
    m("Show", &TutorialController::Show);
    m("OnClick", &TutorialController::OnClick);
    m("Skip", &TutorialController::Skip);
}

// False before the first Show, while steps is still empty, and again after Finish; OnClick and
// Skip rely on this to ignore stray calls.
bool TutorialController::Running() const {
    return gameObject().activeInHierarchy() && step < int(steps.size());
}

void TutorialController::InitSteps() {
    steps.clear();
    const auto& texts = Messages();
    for (int i = 0; i < StepCount; ++i) {
        const StepPlan& plan = Plan[i];
        TutorialStep s;
        s.message = texts[size_t(i)];
        // An index beyond the scene's list costs the step its arrow, with a warning, instead of
        // reading past the end. A plain -1 hides the arrow silently.
        if (plan.arrow >= 0 && plan.arrow < int(arrow_values.size())) {
            s.arrow_value = arrow_values[size_t(plan.arrow)];
        } else {
            if (plan.arrow >= 0)
                Log::Warning(Str("TutorialController: no arrow entry ", plan.arrow, " for step ", i,
                                 "; the step shows no arrow"));
            s.show_arrow = false;
        }
        // Otherwise the step keeps its default popup position.
        if (plan.popup >= 0 && plan.popup < int(popup_positions.size()))
            s.popup_position = popup_positions[size_t(plan.popup)];
        if (plan.lift == Lift::Menu) s.refered_object = whale_menu;
        if (plan.lift == Lift::Upgrades) s.refered_object = upgrages;
        steps.push_back(std::move(s));
    }
}

void TutorialController::Show() {
    // The steps are rebuilt but the step index is not reset. After a finished or skipped tutorial
    // it is still at the end, so another Show goes straight to Finish.
    InitSteps();
    gameObject().SetActive(true);
    if (window) window->gameObject().SetActive(true);
    // The HUD stays on screen for the arrows to point at; the clicker over it keeps it from being worked
    // and the world waits until the last step.
    Time::SetTimeScale(0);
    if (step >= int(steps.size())) {
        Finish();
        return;
    }
    ShowStep();
}

void TutorialController::ShowStep() {
    if (step < 0 || step >= int(steps.size())) return;
    TutorialStep& s = steps[size_t(step)];
    Log::Info(Str("Tutorial step ", step, ": arrow (", s.arrow_value.x, ", ", s.arrow_value.y, ", ",
                  s.arrow_value.z, ")"));
    if (message) message->text = s.message;
    if (popup) popup->anchored_position = s.popup_position;
    if (arrow) {
        arrow->gameObject().SetActive(s.show_arrow);
        arrow->anchored_position = s.ArrowPosition();
        arrow->transform().SetLocalEulerAngles(s.ArrowRotation());
    }
    if (s.icons_parent) s.icons_parent->SetActive(true);
    if (RectTransform* lifted = s.refered_object.get()) {
        Transform& t = lifted->transform();
        // Parent, place among the siblings and position are recorded before the move, as
        // ClosePreviousStep has no other source for them.
        previous_parent = t.parent();
        previous_sibling_index = t.GetSiblingIndex();
        previous_anchored_position = lifted->anchored_position;
        // Measured on both sides of the parent change, because the new parent can shift the button
        // on screen. The difference is in screen units and is divided by the frame's scale: drawn
        // at 300 before and 260 after with scale 2, the button moves by 20. Without a frame, or
        // with a zero scale, it is left uncorrected.
        auto before = PivotOnScreen(*lifted);
        t.SetParent(&transform(), false);
        t.SetAsLastSibling();
        auto after = PivotOnScreen(*lifted);
        auto frame = lifted->Frame();
        // Drawn above the overlay, and exactly where it was.
        if (before && after && frame && frame->scale.x != 0 && frame->scale.y != 0)
            lifted->anchored_position += (*before - *after) / frame->scale;
        if (Button* button = lifted->GetComponent<Button>())
            lifted_click = button->onClick.Subscribe([this] { OnClick(); });
        // The overlay's clicker goes off while a button is lifted, so the button's own click
        // carries the tutorial on.
        if (clicker) clicker->SetEnabled(false);
    }
}

// Must run while step still names the step on display. It does nothing when the index is out of
// range.
void TutorialController::ClosePreviousStep() {
    if (step < 0 || step >= int(steps.size())) return;
    TutorialStep& s = steps[size_t(step)];
    if (s.icons_parent) s.icons_parent->SetActive(false);
    if (RectTransform* lifted = s.refered_object.get()) {
        Transform& t = lifted->transform();
        if (previous_parent) {
            // The parent comes first, since the sibling index counts within it. The recorded
            // position then replaces the corrected one, which only fitted under the overlay.
            t.SetParent(previous_parent.get(), false);
            t.SetSiblingIndex(previous_sibling_index);
        }
        lifted->anchored_position = previous_anchored_position;
        lifted_click.Reset();
        if (clicker) clicker->SetEnabled(true);
    }
}

void TutorialController::OnClick() {
    if (!Running()) return;
    ClosePreviousStep();
    // After step 15 of 16 the index equals the list's size, which leads to Finish.
    ++step;
    if (step < int(steps.size()))
        ShowStep();
    else
        Finish();
}

void TutorialController::Skip() {
    if (!Running()) return;
    ClosePreviousStep();
    // Closing comes first, so a lifted button is back in the HUD before the index jumps to the
    // end.
    step = int(steps.size());
    Finish();
}

// The completion is stored before the game resumes. Without a MainConroller, the time scale that
// Show set to 0 is put back here.
void TutorialController::Finish() {
    StaticData::TutorialCompleted = true;
    StaticData::Save();
    gameObject().SetActive(false);
    if (window) window->gameObject().SetActive(false);
    if (MainConroller::Instance)
        MainConroller::Instance->Play(true);
    else
        Time::SetTimeScale(1);
}

}  // namespace vantrel
