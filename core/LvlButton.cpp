/*
 * Turns a copied template into the button of one mission: Set finds the parts, writes the number
 * and hooks up the press, while the position methods work on the rectangle that Awake looked up.
 */
#include "core/LvlButton.h"

#include <string>

#include "core/StaticData.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(LvlButton);

void LvlButton::Visit(Fields& f) {
    f("lvlText", lvlText);
    f("lvl", lvl);
    f("btn", btn);
}

void LvlButton::Awake() { myTransform = GetComponent<RectTransform>(); }

void LvlButton::Set(int level, std::function<void()> Loading) {
    lvl = level;
    btn = GetComponent<Button>();
    lvlText = GetComponentInChildren<Text>(true);
    std::string number = std::to_string(level);
    gameObject().SetName(number);
    if (lvlText) lvlText->text = number;
    if (!btn) return;
    click = btn->onClick.Subscribe([this, loading = std::move(Loading)] {
        // The mission is stored before the callback runs, because the load it starts relies on it.
        // The level is read from the member at the press, not captured.
        StaticData::MissionLevel = lvl;
        if (loading) loading();
    });
}

glm::vec3 LvlButton::position() const {
    if (!myTransform) return glm::vec3(0);
    // x and y come from the anchored position, z from the local one.
    return {myTransform->anchored_position, transform().localPosition().z};
}

void LvlButton::SetPosition(const glm::vec3& p) {
    if (!myTransform) return;
    myTransform->anchored_position = {p.x, p.y};
    glm::vec3 local = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, p.z});
}

float LvlButton::Width() const { return myTransform ? myTransform->LocalSize().x : 0; }
float LvlButton::Heigth() const { return myTransform ? myTransform->LocalSize().y : 0; }

}  // namespace vantrel
