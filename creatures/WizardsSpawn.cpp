/*
 * Keeps a list of timers, one per death, and revives each wizard when its timer runs out. Awake
 * records positions and subscribes to the deaths, WizardDie adds a node, Update advances the
 * nodes, and a node that completes calls Respawn, which removes it. Separately, a count of the
 * player's colliders in the trigger shows or hides the group.
 */
#include "creatures/WizardsSpawn.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(WizardsSpawn);

void WizardsSpawn::RespawnNode::SetTime(float value) {
    time = value;
    // The comparison is strict: with max_time 10 and steps of 0.5, the node completes at 10.5, not
    // at 10.
    if (time > max_time) OnComplete.Invoke(*this);
}

void WizardsSpawn::Visit(Fields& f) {
    f("wizards", wizards);
    f("respawn_time", respawn_time);
    f("parent", parent);
}

void WizardsSpawn::Awake() {
    if (respawn_time < 0) {
        Log::Warning(Str("WizardsSpawn ", gameObject().Path(), ": respawn_time ", respawn_time,
                         " is negative; 0 is used"));
        respawn_time = 0;
    }
    resp_list.clear();
    positions.clear();
    for (const Ref<NPCBehaviour>& wizard : wizards) {
        // An empty slot still gets a position, so the indices of positions and wizards keep
        // matching.
        positions.push_back(wizard ? wizard->transform().position() : glm::vec3(0.0f));
        if (!wizard) continue;
        deaths.Add(wizard->OnDeath.Subscribe([this](NPCBehaviour& dead) { WizardDie(dead); }));
    }
}

void WizardsSpawn::WizardDie(NPCBehaviour& wizard) {
    auto node = std::make_shared<RespawnNode>();
    node->obj = &wizard;
    node->max_time = respawn_time;
    // max_time must be set before this call, which compares against it. As respawn_time is at
    // least 0, time 0 never completes the node before its handler is subscribed.
    node->SetTime(0);
    node_subscriptions.push_back(node->OnComplete.Subscribe([this](RespawnNode& done) { Respawn(done); }));
    resp_list.push_back(std::move(node));
}

void WizardsSpawn::Update() {
    if (resp_list.empty()) return;
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < resp_list.size();) {
        // Held here: completing takes the node out of the list inside its own event.
        std::shared_ptr<RespawnNode> node = resp_list[i];
        node->SetTime(node->Time() + dt);
        // If the node was removed, the next one has moved into slot i, so the index stays and no
        // timer misses this frame.
        if (i < resp_list.size() && resp_list[i] == node) ++i;
    }
    // Tokens of nodes that are gone unsubscribe from nothing.
    std::erase_if(node_subscriptions, [](const Subscription& s) { return !s.active(); });
}

void WizardsSpawn::Respawn(RespawnNode& obj) {
    auto it = std::find_if(resp_list.begin(), resp_list.end(),
                           [&](const std::shared_ptr<RespawnNode>& n) { return n.get() == &obj; });
    if (it == resp_list.end()) return;
    resp_list.erase(it);
    NPCBehaviour* wizard = obj.obj.get();
    if (!wizard) return;
    // A corpse that was eaten or left the world comes back with the wizard.
    if (!wizard->gameObject().activeSelf()) wizard->gameObject().SetActive(true);
    // Activation comes before Init, which starts routines, because switching an object off stops
    // them.
    wizard->Init();
    for (size_t i = 0; i < wizards.size() && i < positions.size(); ++i)
        if (wizards[i].get() == wizard) {
            wizard->transform().SetPosition(positions[i]);
            break;
        }
    Physics::SyncTransforms();
}

void WizardsSpawn::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // With two player colliders the count goes 0, 1, 2 and back; the group appears at the first
    // entry and hides at the last exit.
    if (player_colliders++ == 0 && parent) parent->SetActive(true);
}

void WizardsSpawn::OnTriggerExit(Collider& other) {
    // An exit without a counted entry is ignored, so the count never falls below zero.
    if (!other.gameObject().CompareTag("Player") || player_colliders == 0) return;
    if (--player_colliders == 0 && parent) parent->SetActive(false);
}

}  // namespace vantrel
