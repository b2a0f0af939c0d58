/*
 * Answers what a food gives and plays out its being eaten. The eater has already added `values` to
 * its stats when it calls Eated, which reads the same list for the popup text and then tells the
 * subscribers of OnEat.
 */
#include "player/Food.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/InGamePopup.h"
#include "core/MonoPull.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

VANTREL_COMPONENT(Food);

void Food::Visit(Fields& f) {
    f("values", values);
    f("obj_interractable_type", obj_interractable_type);
    f("type_of_food", type_of_food);
    f("task_keys", task_keys);
    f("enable_to_eat", enable_to_eat);
}

int Food::AmountOf(StatType type) const {
    int amount = 0;
    // Later entries overwrite earlier ones: health 5 followed by health 8 gives 8, not 13.
    for (const StatValuePair& v : values)
        if (v.type == type) amount = v.value;
    return amount;
}

void Food::Eated() {
    int health = AmountOf(StatType::health);
    int hunger = AmountOf(StatType::hunger);
    if (MonoPull* pull = MonoPull::Instance.get()) {
        if (GameObject* obj = pull->Pop(InGamePopup::PoolKey)) {
            if (InGamePopup* popup = obj->GetComponent<InGamePopup>()) {
                // Written in place: a meal in the middle of play builds no string on the heap.
                char line[64];
                // snprintf returns the length it wanted, or a negative number on failure, so the
                // clamp to 0..63 below keeps the view inside `line`.
                const int length = std::snprintf(line, sizeof line, "Health +%d \n Food +%d", health, hunger);
                popup->Show(transform().position() + glm::vec3(0, PopupHeight, 0), Color::White(),
                            std::string_view(line, size_t(std::clamp(length, 0, int(sizeof line) - 1))),
                            PopupTime);
            } else {
                Log::Error(
                    Str("Food ", gameObject().Path(), ": pool object ", obj->Path(), " has no InGamePopup"));
                pull->Return(obj, InGamePopup::PoolKey);
            }
        }
    }
    // Raised last, since a subscriber may destroy this food; no member is touched afterwards.
    OnEat.Invoke(*this);
}

}  // namespace vantrel
