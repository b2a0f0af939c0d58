#pragma once
// Anything the vantrel can eat or drink: what one bite or sip gives, whether it is water or food and whether
// it lasts. Every creature derives from it, so a corpse can be eaten.
#include <string>
#include <vector>

#include "core/PlayerStats.h"
#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"
#include "player/IInterractable.h"

namespace vantrel {

enum class FoodType : int { WaterSingle = 0, WaterEndless = 1, FoodSingle = 2, FoodEndless = 3 };

class Food : public Behaviour, public IInterractable {
public:
    static constexpr float PopupHeight = 3;
    static constexpr float PopupTime = 1;

    // What one bite or sip gives, need by need, in order.
    std::vector<StatValuePair> values;
    InterractableType obj_interractable_type = InterractableType::Food;
    FoodType type_of_food = FoodType::WaterSingle;
    // Mission keys of this object.
    std::vector<std::string> task_keys;
    // Whether the eat button may be offered for it.
    bool enable_to_eat = true;
    // Raised when a single-use food has been eaten; its subscribers take the object out of the world.
    Event<Food&> OnEat;

    void Visit(Fields& f) override;

    Component* GetMB() override { return this; }
    // Shows what the meal gave above the food, then raises OnEat.
    virtual void Eated();
    InterractableType interractale_type() const override { return obj_interractable_type; }

    FoodType TypeOfFood() const { return type_of_food; }
    static bool IsWater(FoodType type) {
        return type == FoodType::WaterSingle || type == FoodType::WaterEndless;
    }

    // The amount `values` gives for a need: the last entry of that need counts, none counts 0.
    int AmountOf(StatType type) const;
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::FoodType, "WaterSingle", "WaterEndless", "FoodSingle", "FoodEndless");
