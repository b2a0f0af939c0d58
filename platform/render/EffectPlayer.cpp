#include "platform/render/EffectPlayer.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(EffectPlayer);

namespace {
// The systems of the effect being played, kept between plays.
std::vector<ParticleSystem*>& Family() {
    static thread_local std::vector<ParticleSystem*> family;
    return family;
}
}  // namespace

void EffectPlayer::Visit(Fields&) {}

ParticleSystem* EffectPlayer::Find(std::string_view effect) {
    const auto& players = RenderSystem::Get().effect_players;
    if (players.empty()) return nullptr;
    for (auto& child : players.back()->gameObject().children())
        if (child->name() == effect) return child->GetComponent<ParticleSystem>();
    return nullptr;
}

bool EffectPlayer::Play(std::string_view effect, const glm::vec3& position, const glm::vec3& up) {
    ParticleSystem* emitter = Find(effect);
    if (!emitter || !emitter->gameObject().activeInHierarchy()) return false;
    Transform& t = emitter->transform();
    glm::vec3 axis = glm::length(up) > 1e-4f ? glm::normalize(up) : glm::vec3(0, 1, 0);
    // A cone or box opens along its +Z, a hemisphere along its +Y: turn that onto `up`.
    const bool along_z = emitter->shape == ParticleShape::Cone || emitter->shape == ParticleShape::Box;
    t.SetPositionAndRotation(position, glm::rotation(along_z ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0), axis));
    // An effect may be several systems (sparks and smoke): each emits its own burst.
    std::vector<ParticleSystem*>& family = Family();
    emitter->gameObject().GetComponentsInChildren(family);
    for (ParticleSystem* p : family) p->Emit(p->burst_count > 0 ? p->burst_count : 1);
    return true;
}

void EffectPlayer::EngineEnable() {
    RenderSystem::Get().effect_players.Add(this, live_slot_);
    // As the scene comes up: room for every effect's particles and for the list of the systems an effect
    // plays, so the first impact in play takes no heap.
    std::vector<ParticleSystem*>& systems = Family();
    systems.reserve(16);
    gameObject().GetComponentsInChildren(systems, true);
    for (ParticleSystem* p : systems) p->ReserveParticles();
    systems.clear();
}
void EffectPlayer::EngineDisable() {
    live_slot_.Leave();
}

}  // namespace vantrel
