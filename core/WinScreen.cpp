#include "core/WinScreen.h"

#include <cstdlib>
#include <string>

#include "core/MainConroller.h"
#include "core/Sounder.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(WinScreen);

void WinScreen::Visit(Fields& f) {
    f("Next", Next);
    f("money", money);
    f("anim", anim);
}

void WinScreen::Messages(MessageTable& m) {
    m("AE_ShowMoney", &WinScreen::AE_ShowMoney);
}

void WinScreen::Show(int value) {
    if (MainConroller::Instance) MainConroller::Instance->Pause();
    gameObject().SetActive(true);
    if (Sounder::Instance) Sounder::Instance->Play("event");
    reward = value;
    if (money) money->text = std::to_string(0);  // a literal here trips a false -Wrestrict in GCC 12
    if (anim)
        anim->Play("WinScreen");
    else
        // Without its animation nothing would ever start the counter.
        AE_ShowMoney();
    if (StaticData::MissionLevel == StaticData::MissionCount && Next) Next->SetActive(false);
}

void WinScreen::AE_ShowMoney() {
    StopRoutines("cr_MoneyTick");
    StartRoutine("cr_MoneyTick", cr_MoneyTick());
}

int WinScreen::ShownMoney() const {
    return money ? std::atoi(money->text.c_str()) : 0;
}

Routine WinScreen::cr_MoneyTick() {
    // Unscaled: the game is paused while the screen is open.
    float t = 0;
    while (t < money_anim_time) {
        if (money) money->text = std::to_string(int(t / money_anim_time * float(reward)));
        t += Time::unscaledDeltaTime();
        co_await NextFrame();
    }
    if (money) money->text = std::to_string(reward);
    // The HUD's purse behind the screen catches up once the count is done.
    if (MainConroller::Instance) MainConroller::Instance->RefreshGold();
}

}  // namespace vantrel
