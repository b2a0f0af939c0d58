/*
 * Asks the player for a rating in a panel over the dimmed screen and hands the choice to a
 * callback. Present() stores that callback, and holding one is what makes the dialog active and
 * drawn. Draw() and both pointer handlers compute the same layout from the screen size, so what is
 * seen and what is hit agree. A press and release on one button, or the back key, ends in
 * Answer(), which clears the state before it calls back.
 */
#include "platform/desktop/DesktopRateDialog.h"

#include <algorithm>
#include <utility>

#include "platform/desktop/UiRenderer.h"

namespace vantrel {

namespace {
// Same order as Labels and Buttons(), since PointerUp() looks up the choice by button index.
constexpr RateChoice Choices[3] = {RateChoice::Rate, RateChoice::Later, RateChoice::Never};
const char* const Labels[3] = {"Rate now", "Later", "No, thanks"};

UiRect Panel(glm::vec2 screen) {
    // Both screen sides limit both panel sides, so a narrow screen fits too: 1280x720 gives
    // min(1024, 936) by min(432, 640), a 936x432 panel.
    glm::vec2 size(std::min(screen.x * 0.8f, screen.y * 1.3f), std::min(screen.y * 0.6f, screen.x * 0.5f));
    glm::vec2 c = screen * 0.5f;
    return {c - size * 0.5f, c + size * 0.5f};
}
}  // namespace

void DesktopRateDialog::Present(std::function<void(RateChoice)> answer) {
    // A callback still waiting is replaced without being called.
    answer_ = std::move(answer);
    pressed_ = -1;
}

void DesktopRateDialog::Buttons(glm::vec2 screen, UiRect out[3]) {
    UiRect panel = Panel(screen);
    float pad = panel.size().y * 0.08f;
    float w = (panel.size().x - pad * 4) / 3, h = panel.size().y * 0.22f;
    for (int i = 0; i < 3; ++i) {
        float x = panel.min.x + pad + float(i) * (w + pad);
        out[i] = {{x, panel.min.y + pad}, {x + w, panel.min.y + pad + h}};
    }
}

void DesktopRateDialog::Draw(UiRenderer& ui, glm::vec2 screen) {
    if (!answer_) return;
    ui.FillRect({{0, 0}, screen}, {0.0f, 0.0f, 0.0f, 0.55f});
    UiRect panel = Panel(screen);
    ui.FillRect(panel, {0.97f, 0.97f, 0.95f, 1.0f});
    float unit = panel.size().y / 10.0f;
    ui.Label("Enjoying Vantrel Simulator?",
             {{panel.min.x, panel.max.y - unit * 3}, {panel.max.x, panel.max.y - unit * 0.5f}}, unit * 0.9f,
             TextAnchor::MiddleCenter, {0.15f, 0.15f, 0.2f, 1.0f}, "DejaVuSans-Bold");
    // The question between the title and the buttons; the contact line, when there is one, just above them.
    const float body_bottom = contact_email.empty() ? 3.0f : 4.0f;
    // The buttons end at 0.08 + 0.22 of the panel's height, which is 3 units; the text starts
    // there, or at 4 when the contact line takes 3.1 to 3.9.
    ui.Label("Would you rate it in the store? It only takes a moment.",
             {{panel.min.x + unit, panel.min.y + unit * body_bottom}, {panel.max.x - unit, panel.max.y - unit * 3}},
             unit * 0.6f, TextAnchor::MiddleCenter, {0.25f, 0.25f, 0.3f, 1.0f});
    if (!contact_email.empty())
        ui.Label("Questions or ideas? Write to " + contact_email,
                 {{panel.min.x + unit, panel.min.y + unit * 3.1f}, {panel.max.x - unit, panel.min.y + unit * 3.9f}},
                 unit * 0.45f, TextAnchor::MiddleCenter, {0.35f, 0.35f, 0.4f, 1.0f});
    UiRect buttons[3];
    Buttons(screen, buttons);
    for (int i = 0; i < 3; ++i) {
        Color fill = i == 0 ? Color{0.2f, 0.55f, 0.9f, 1.0f} : Color{0.8f, 0.8f, 0.82f, 1.0f};
        if (pressed_ == i) fill = Color{fill.r * 0.78f, fill.g * 0.78f, fill.b * 0.78f, 1.0f};
        ui.FillRect(buttons[i], fill);
        ui.Label(Labels[i], buttons[i], buttons[i].size().y * 0.38f, TextAnchor::MiddleCenter,
                 i == 0 ? Color::White() : Color{0.15f, 0.15f, 0.2f, 1.0f});
    }
}

void DesktopRateDialog::PointerDown(glm::vec2 point, glm::vec2 screen) {
    UiRect buttons[3];
    Buttons(screen, buttons);
    pressed_ = -1;
    for (int i = 0; i < 3; ++i)
        if (buttons[i].Contains(point)) pressed_ = i;
}

void DesktopRateDialog::PointerUp(glm::vec2 point, glm::vec2 screen) {
    UiRect buttons[3];
    Buttons(screen, buttons);
    // Any release clears the press, so sliding off the button before letting go cancels it.
    int pressed = std::exchange(pressed_, -1);
    if (pressed >= 0 && buttons[pressed].Contains(point)) Answer(Choices[pressed]);
}

void DesktopRateDialog::Answer(RateChoice choice) {
    if (!answer_) return;
    // The answer may put the dialog up again.
    auto answer = std::move(answer_);
    // A moved-from std::function may still hold a target. Clearing after the call instead would
    // wipe a callback just presented by the answer.
    answer_ = nullptr;
    pressed_ = -1;
    answer(choice);
}

}  // namespace vantrel
