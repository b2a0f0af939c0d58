#pragma once
// The statistics screen: the player level, the four needs as they are now, and the herd as one icon per
// companion and per baby.
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace vantrel {

class StatisticBox : public Behaviour {
public:
    Ref<Text> level;
    Ref<Text> health;
    Ref<Text> energy;
    Ref<Text> hunger;
    Ref<Text> water;
    // One icon per ally place and per baby place; they are only ever switched on.
    std::vector<Ref<GameObject>> herd;
    std::vector<Ref<GameObject>> breed;
    // The row of ally icons, as wide as the allies it shows.
    Ref<RectTransform> herd_parent;
    float herd_width_base = 100;
    Ref<Text> message_herd;
    Ref<Text> message_breed;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Start() override;

    void Show();
};

}  // namespace vantrel
