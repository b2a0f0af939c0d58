#pragma once
// The radar: a round HUD widget turned with the player's heading, with a dot for each animal around the
// player, green for harmless ones, red for aggressive fighters and yellow for the others. It recolours and
// moves a fixed set of dots made in the scene; entry 0 is the player's own marker.
#include <vector>

#include "creatures/NPCBehaviour.h"
#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Image.h"

namespace vantrel {

class RectTransform;

class Radar : public Behaviour {
public:
    static inline Ref<Radar> Instance;

    // Animals are drawn while their squared distance is below this (a range of about 70 units).
    static constexpr float RangeSqr = 4950;
    static constexpr Color Harmless{0, 1, 0, 1};
    static constexpr Color Aggressive{1, 0, 0, 1};
    static constexpr Color Fighter{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

    Ref<GameObject> pull;
    std::vector<Ref<Transform>> pullAnimals;
    std::vector<Ref<NPCBehaviour>> npces;
    std::vector<Ref<NPCBehaviour>> questNPCes;
    std::vector<Ref<GameObject>> radarObjects;
    Ref<GameObject> questBots;
    Ref<Transform> playerTransform;
    Color calpha{1, 1, 1, 0};
    float x = 0;
    float y = 0;
    float a = 0;
    std::vector<Ref<Image>> botColor;

    void Visit(Fields& f) override;
    void Awake() override;
    void Update() override;

private:
    void Place(size_t dot, float dx, float dz);
    RectTransform* DotRect(size_t dot, GameObject& object);

    // Each dot's rect, looked up once for the object that is the dot now.
    struct Dot {
        Ref<GameObject> object;
        Ref<RectTransform> rect;
    };
    std::vector<Dot> dots_;
    // The widget's turn this frame, the same for every dot.
    float turn_cos_ = 1, turn_sin_ = 0;
};

}  // namespace vantrel
