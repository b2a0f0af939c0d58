#pragma once
// A button that locks itself for a cooldown after use, showing the time left as the fill of an overlay image.
#include <functional>
#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace vantrel {

class CD_Button : public Behaviour {
public:
    Ref<Button> button;
    // Enabled only while cooling down.
    Ref<Image> fill;
    // Runs when a cooldown ends, if set.
    std::function<void()> TimerTimeout;

    void Visit(Fields& f) override;
    // "StartCD" comes from the button's own click binding in content; "Init" takes the cooldown.
    void Messages(MessageTable& m) override;

    // The cooldown length in seconds.
    void Init(float cd) { time = cd; }
    void StartCD();

    float CooldownLength() const { return time; }
    bool CoolingDown() const { return left > 0; }

    // Hiding the button (the controls hide with the pause) stops its routine; showing it again carries on
    // with the time that was left, so the button never stays locked.
    void OnEnable() override;

private:
    // Counts down on scaled time, so a paused game holds the cooldown.
    Routine cr_Timer();

    float time = 0;
    // Seconds of the current cooldown still to run; 0 when ready.
    float left = 0;
};

}  // namespace vantrel
