#include "core/CD_Button.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(CD_Button);

void CD_Button::Visit(Fields& f) {
    f("button", button);
    f("fill", fill);
}

bool CD_Button::OnMessage(std::string_view message) {
    if (message != "StartCD") return false;
    StartCD();
    return true;
}

bool CD_Button::OnMessageWith(std::string_view message, const MessageArg& arg) {
    if (message == "Init" && arg.kind == MessageArg::Kind::Float) {
        Init(arg.float_value);
        return true;
    }
    return Behaviour::OnMessageWith(message, arg);
}

void CD_Button::StartCD() {
    if (button) button->interactable = false;
    if (fill) {
        fill->SetEnabled(true);
        fill->SetFillAmount(1);
    }
    left = time;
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
    if (TimerTimeout) TimerTimeout();
}

}  // namespace vantrel
