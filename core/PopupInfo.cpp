/*
 * Show restarts a routine that waits, then counts the same time down again while it sets the
 * label's alpha, and finally deactivates the object.
 */
#include "core/PopupInfo.h"

#include <algorithm>

#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(PopupInfo);

void PopupInfo::Visit(Fields& f) {
    f("label", label);
    f("show_time", show_time);
    f("flash_time", flash_time);
}

void PopupInfo::Messages(MessageTable& m) {
    m("Show", &PopupInfo::Show);
}

void PopupInfo::Show(const std::string& text) {
    gameObject().SetActive(true);
    // A countdown left running would go on fading the new text and hide it early.
    StopRoutines("cr_Show");
    if (label) label->text = text;
    StartRoutine("cr_Show", cr_Show());
}

void PopupInfo::SetAlpha(float alpha) {
    if (label) label->color = Color(1, 1, 1, alpha);
}

Routine PopupInfo::cr_Show() {
    SetAlpha(1);
    float t = show_time;
    co_await WaitForSeconds(show_time);
    while (t > 0) {
        // With show_time 2 and flash_time 1, t = 1.5 is still opaque and t = 0.5 gives alpha 0.5.
        t -= Time::deltaTime();
        // Without a flash time there is no fade: the line stays opaque until it hides.
        SetAlpha(flash_time > 0 ? std::clamp(t / flash_time, 0.0f, 1.0f) : 1.0f);
        if (t > 0) co_await NextFrame();
    }
    gameObject().SetActive(false);
}

}  // namespace vantrel
