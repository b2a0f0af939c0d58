#pragma once
// A creature that fights from a distance: its attack casts a fireball at the player, which hurts only if it
// reaches the player. Everything else it does as any creature.
#include "creatures/NPCBehaviour.h"
#include "platform/content/SceneBuilder.h"

namespace vantrel {

class Fireball;

class Wizard : public NPCBehaviour {
public:
    // What each cast throws.
    Asset<Prefab> fireball;

    void Visit(Fields& f) override;
    // One cast at the player, on the casting clip's cue.
    void Attack() override;
    void OnEnable() override;

private:
    bool reported_no_fireball = false;
    // Cast fireballs hide rather than go, and are cast again.
    std::vector<Ref<Fireball>> fireballs;
};

}  // namespace vantrel
