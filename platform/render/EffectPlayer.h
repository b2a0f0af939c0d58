#pragma once
// One-shot effects by name: each child of the object carrying it is an effect (a particle system that
// simulates in world space, named after the effect, emitting its burst_count on demand). Play moves that
// emitter to the spot and emits: the particles stay where they were made, so one emitter serves every
// impact, puff and splash of its kind at once. The scene's live player answers the static Play.
#include <string_view>

#include <glm/vec3.hpp>

#include "platform/base/TrackedList.h"
#include "platform/scene/Component.h"

namespace vantrel {

class ParticleSystem;

class EffectPlayer : public Component {
public:
    void Visit(Fields& f) override;

    // Plays the effect at a world point, facing `up` (a cone, box or hemisphere opens along it); false when no
    // live player has that effect (nothing happens then).
    static bool Play(std::string_view effect, const glm::vec3& position, const glm::vec3& up = {0, 1, 0});
    // The effect's emitter on the live player, or null.
    static ParticleSystem* Find(std::string_view effect);

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;
};

}  // namespace vantrel
