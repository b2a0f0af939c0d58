#pragma once
// Marks solid scenery (a building, a tree, a boulder, a fence) that stands on the ground layers, so the player
// and every walker still stand on it and fireballs still stop on it, but the population never spawns a creature
// on top of it: a ground ray that meets it, or any of its children, is a rejected spot.
#include "platform/scene/Component.h"

namespace vantrel {

class GameObject;

class NoSpawnGround : public Component {
public:
    void Visit(Fields& f) override;
    // Whether the object or one of its parents carries the mark.
    static bool Marks(const GameObject& object);
};

}  // namespace vantrel
