/*
 * Runs a cooldown as a routine: StartCD locks the button and fills the overlay, and cr_Timer
 * drains it frame by frame before unlocking. Init has to set the length first, as it starts at 0.
 */
#include "core/CD_Button.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(CD_Button);

void CD_Button::Visit(Fields& f) {
    f("button", button);
    f("fill", fill);
}

void CD_Button::Messages(MessageTable& m) {
    m("StartCD", &CD_Button::StartCD);
    m("Init", &CD_Button::Init);
}

void CD_Button::StartCD() {
    if (button) button->interactable = false;
    if (fill) {
        fill->SetEnabled(true);
        fill->SetFillAmount(1);
    }
    left = time;
    // Two routines at once would both subtract from left and halve the cooldown.
    StopRoutines("cr_Timer");
    StartRoutine("cr_Timer", cr_Timer());
}

void CD_Button::OnEnable() {
    if (left > 0 && !IsRunning("cr_Timer")) StartRoutine("cr_Timer", cr_Timer());
}

Routine CD_Button::cr_Timer() {
    while (left > 0) {
        co_await NextFrame();
        left -= Time::deltaTime();
        if (fill) fill->SetFillAmount(time > 0 ? left / time : 0);
    }
    left = 0;
    if (button) button->interactable = true;
    if (fill) fill->SetEnabled(false);
    // Called last, so the callback already finds CoolingDown() false.
    if (TimerTimeout) TimerTimeout();
}

}  // namespace vantrel
