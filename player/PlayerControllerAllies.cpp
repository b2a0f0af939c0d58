// The vantrel's side of the herd: offering the ally button, recruiting and breeding.
#include <string>

#include "allies/Ally.h"
#include "core/MainConroller.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "player/PlayerController.h"

namespace vantrel {

namespace {
// The world's right, not the vantrel's: where a new baby appears.
constexpr glm::vec3 BabyOffset{5, 0, 0};
constexpr float BabyScale = 0.75f;

bool Contains(const InterractableList& list, const IInterractable& x) {
    for (const InterractableRef& r : list)
        if (r.Is(x)) return true;
    return false;
}
}  // namespace

void PlayerController::FoundAlly(IInterractable& x) {
    if (auto* a = dynamic_cast<Ally*>(&x)) AllyFound(*a);
}

const Asset<Sprite>* PlayerController::AllyOffer(const Ally& a) const {
    const AllyInfo& info = StaticData::ally_info;
    if (!a.ally) return info.AllyAllowed() ? &ally_spr : nullptr;
    return !a.child_flag && info.ChildAllowed() ? &baby_spr : nullptr;
}

void PlayerController::ShowAllyButton(Ally& a, const Asset<Sprite>& picture) {
    offered_ally = &a;
    if (!btn_ally_image) return;
    btn_ally_image->sprite = picture;
    btn_ally_image->gameObject().SetActive(true);
}

void PlayerController::AllyLost() {
    if (offered_ally && Contains(NearObjects(), *offered_ally)) return;
    offered_ally = Ref<Ally>();
    // Another vantrel still in reach keeps the button, showing what a press would do for it.
    for (const InterractableRef& r : NearObjects()) {
        auto* a = dynamic_cast<Ally*>(r.get());
        if (!a) continue;
        if (const Asset<Sprite>* picture = AllyOffer(*a)) {
            ShowAllyButton(*a, *picture);
            return;
        }
    }
    HideAllyButton();
}

void PlayerController::AllyInfoPopup(const std::string& text) {
    if (!ally_info_popup_enable) return;
    MainConroller* controller = MainConroller::Instance.get();
    if (controller && controller->popup) controller->popup->Show(text);
    StopRoutines("cr_AllyPopupInfoTimer");
    StartRoutine("cr_AllyPopupInfoTimer", cr_AllyPopupInfoTimer());
}

Routine PlayerController::cr_AllyPopupInfoTimer() {
    ally_info_popup_enable = false;
    co_await WaitForSeconds(ally_info_popup_delay);
    ally_info_popup_enable = true;
}

void PlayerController::AllyFound(Ally& a) {
    const AllyInfo& info = StaticData::ally_info;
    if (const Asset<Sprite>* picture = AllyOffer(a)) {
        ShowAllyButton(a, *picture);
        return;
    }
    // A baby, or a companion that had its baby, says nothing; with every place open and taken there is no
    // level to name.
    if (a.ally && a.child_flag) return;
    if (a.ally && info.NextChildLevel() > 0)
        AllyInfoPopup(Str("You must be at lest level ", info.NextChildLevel(), " to breed"));
    else if (!a.ally && info.NextAllyLevel() > 0)
        AllyInfoPopup(Str("You must be at lest level ", info.NextAllyLevel(), " to get a new ally"));
}

void PlayerController::AddAlly() {
    if (!initialised) return;
    // The vantrel the button was offered for, while it is in reach and still may be; else the first in reach
    // that may. A companion trailing behind must not be bred from when the button shows a wild one.
    Ally* a = offered_ally && Contains(NearObjects(), *offered_ally) && AllyOffer(*offered_ally)
                  ? offered_ally.get()
                  : nullptr;
    for (const InterractableRef& r : NearObjects()) {
        if (a) break;
        auto* candidate = dynamic_cast<Ally*>(r.get());
        if (candidate && AllyOffer(*candidate)) a = candidate;
    }
    if (!a) return;
    AllyInfo& info = StaticData::ally_info;
    if (a->ally) {
        // A baby that could not be made is not counted.
        if (MakeBaby(*a)) {
            PlaySound(baby_snd);
            info.SetChildCount(info.ChildCount() + 1);
        }
    } else {
        a->AddToHerd();
        PlaySound(tame_snd);
        info.SetAllyCount(info.AllyCount() + 1);
    }
    offered_ally = Ref<Ally>();
    HideAllyButton();
}

Ally* PlayerController::MakeBaby(Ally& parent) {
    parent.child_flag = true;
    if (!parent.baby) {
        Log::Warning(Str("Ally ", parent.gameObject().Path(), ": no baby template; no baby is made"));
        return nullptr;
    }
    GameObject* made = Instantiate(parent.baby, position() + BabyOffset, glm::quat(1, 0, 0, 0));
    Ally* child = made ? made->GetComponent<Ally>() : nullptr;
    if (!child) {
        Log::Warning(Str("Ally ", parent.gameObject().Path(), ": its baby template has no Ally; no baby is made"));
        if (made) Destroy(made);
        return nullptr;
    }
    made->transform().SetParent(parent.transform().parent(), true);
    made->transform().SetLocalScale(made->transform().localScale() * BabyScale);
    made->SetName("Child");
    if (!parent.nickname.empty()) child->nickname = parent.nickname + "'s chick";
    child->KeepOutOfGround();
    child->AddToHerd();
    child->child_flag = true;
    return child;
}

}  // namespace vantrel
