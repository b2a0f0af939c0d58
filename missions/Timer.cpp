/*
 * Counts down in one-second steps on its own level only. Start subscribes OnTimeRunOut before
 * starting the routine, so even a countdown that ends at once is heard, and the mission is then
 * completed through the TaskController.
 */
#include "missions/Timer.h"

#include <algorithm>
#include <charconv>

#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "missions/TaskController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(Timer);

void Timer::Visit(Fields& f) {
    f("levelNumber", levelNumber);
    f("seconds", seconds);
    f("timerText", timerText);
    f("residualTime", residualTime);
}

void Timer::Start() {
    if (timerText) timerText->gameObject().SetActive(false);
    if (levelNumber != StaticData::MissionLevel) return;
    if (timerText) timerText->gameObject().SetActive(true);
    run_out = TimeRunOut.Subscribe([this] { OnTimeRunOut(); });
    counting = true;
    StartCountDown();
}

void Timer::StartCountDown() {
    residualTime = seconds;
    ShowNumber(residualTime);
    StartRoutine("cr_CountDown", cr_CountDown());
}

Routine Timer::cr_CountDown() {
    for (;;) {
        // Tested before the first wait, so a start of 0 or less runs out immediately. From 2.5 the
        // values are 1.5, 0.5 and -0.5: three waits, with 0 shown at the end. AddTime takes effect
        // only while this loop runs.
        if (!(residualTime > 0)) {
            TimeRunOut.Invoke();
            co_return;
        }
        co_await WaitForSeconds(1);
        residualTime -= 1;
        UpdateText();
    }
}

void Timer::AddTime(float amountOfTime) { residualTime += amountOfTime; }

void Timer::UpdateText() { ShowNumber(std::max(0.0f, residualTime)); }

void Timer::ShowNumber(float value) {
    if (!timerText) return;
    // The shortest text that reads back as the value: whole seconds without a fraction part.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    timerText->text.assign(text, result.ptr);
}

void Timer::OnTimeRunOut() {
    MainConroller* game = MainConroller::Instance.get();
    // The game controller's own reference comes first, the global instance second.
    TaskController* missions = game && game->task_controller ? game->task_controller.get() : TaskController::Instance.get();
    if (missions) missions->CompleteMission();
}

}  // namespace vantrel
