#pragma once
// A countdown for one mission level: it shows the seconds left and, when they are used up, completes the
// mission. In every other level it stays hidden and idle.
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class Timer : public Behaviour {
public:
    int levelNumber = 0;
    float seconds = 60;
    Ref<Text> timerText;
    float residualTime = 0;
    Event<> TimeRunOut;

    void Visit(Fields& f) override;
    void Start() override;

    void StartCountDown();
    void AddTime(float amountOfTime);
    void UpdateText();
    void OnTimeRunOut();

    // Whether this timer counts in the current scene.
    bool Counting() const { return counting; }

private:
    Routine cr_CountDown();
    void ShowNumber(float value);

    Subscription run_out;
    bool counting = false;
};

}  // namespace vantrel
