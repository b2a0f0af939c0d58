/*
 * Update lists the animals each frame, measures their offsets from the player, and colours and
 * places one dot for each while dots last. Awake prepares this by finding the player, the animals
 * already in the scene and the dots' images. Place relies on the sine and cosine that Update sets
 * before its loop. Spawned animals are listed ahead of the scene's own, so they get dots first.
 */
#include "missions/Radar.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "creatures/BotController.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/RectTransform.h"

namespace vantrel {

VANTREL_COMPONENT(Radar);

void Radar::Visit(Fields& f) {
    f("pull", pull);
    f("pullAnimals", pullAnimals);
    f("radarObjects", radarObjects);
    f("questBots", questBots);
    f("calpha", calpha);
    f("x", x);
    f("y", y);
    f("a", a);
}

void Radar::Awake() {
    Instance = this;
    calpha = Color(1, 1, 1, 0);
    GameObject* player = GameObject::Find("Player");
    playerTransform = player ? &player->transform() : nullptr;
    questNPCes.clear();
    for (const auto& root : SceneManager::GetActiveScene().roots())
        for (NPCBehaviour* npc : root->GetComponentsInChildren<NPCBehaviour>()) questNPCes.push_back(npc);
    botColor.clear();
    // A dot without an image still adds a null entry, which keeps the indices equal to those of
    // radarObjects.
    for (const Ref<GameObject>& dot : radarObjects) botColor.push_back(dot ? dot->GetComponent<Image>() : nullptr);
    npces.reserve(64);
    dots_.assign(radarObjects.size(), Dot{});
}

RectTransform* Radar::DotRect(size_t dot, GameObject& object) {
    if (dots_.size() <= dot) dots_.resize(radarObjects.size());
    Dot& d = dots_[dot];
    // The stored rect is used only while it exists and the slot still holds the same object;
    // otherwise it is looked up again.
    if (RectTransform* rect = d.rect.get(); rect && d.object.get() == &object) return rect;
    d.object = &object;
    d.rect = object.GetComponent<RectTransform>();
    return d.rect.get();
}

void Radar::Place(size_t dot, float dx, float dz) {
    GameObject* object = radarObjects[dot].get();
    if (!object) return;
    object->transform().SetLocalPosition({dx, dz, 0});
    // The HUD draws no rotation, so the widget's turn is applied to where the dot is drawn.
    if (RectTransform* rect = DotRect(dot, *object)) {
        const float c = turn_cos_, s = turn_sin_;
        // With a heading of 90 degrees the cosine is 0 and the sine 1, so an offset of (10, 0) is
        // drawn at (0, 10).
        rect->anchored_position = {dx * c - dz * s, dx * s + dz * c};
    }
}

void Radar::Update() {
    if (!radarObjects.empty() && radarObjects[0]) radarObjects[0]->transform().SetLocalEulerAngles({0, 0, -90});
    if (!playerTransform) return;
    a = playerTransform->eulerAngles().y;
    transform().SetLocalEulerAngles({0, 0, a});
    // All dots are hidden first, so one left without an animal this frame does not keep its old
    // colour. Entry 0 is skipped.
    for (size_t i = 1; i < botColor.size(); ++i)
        if (botColor[i]) botColor[i]->color = calpha;
    // The loop over questNPCes below uses each reference without a test, so destroyed animals must
    // be dropped first.
    std::erase_if(questNPCes, [](const Ref<NPCBehaviour>& npc) { return !npc; });
    npces.clear();
    // The population's spawned animals, read in place rather than copied into a fresh list every frame.
    if (BotController* population = BotController::Instance.get())
        for (const BotController::NPCNode* node : population->objects_spawned)
            if (node->npc) npces.push_back(node->npc);
    for (const Ref<NPCBehaviour>& npc : questNPCes)
        // A mission's animals that its level switched off are not in the world.
        if (npc->gameObject().activeInHierarchy()) npces.push_back(npc);
    glm::vec3 at = playerTransform->position();
    const float turn = glm::radians(a);
    turn_cos_ = std::cos(turn);
    turn_sin_ = std::sin(turn);
    // Dot k shows animal k - 1, because dot 0 is the player's marker. Animals beyond the last dot
    // are not drawn, however near they are.
    for (size_t k = 1; k < radarObjects.size() && k - 1 < npces.size(); ++k) {
        NPCBehaviour& npc = *npces[k - 1];
        glm::vec3 d = npc.transform().position() - at;
        Color colour = calpha;
        // Height counts too. An offset of (50, 0, 49) gives 4901 and is shown, while (50, 0, 50)
        // gives 5000 and stays hidden but still uses up its dot. Damage below 1 makes an animal
        // harmless even if it is marked aggressive.
        if (d.x * d.x + d.y * d.y + d.z * d.z < RangeSqr)
            colour = npc.damage < 1 ? Harmless : npc.agressive ? Aggressive : Fighter;
        if (k < botColor.size() && botColor[k]) botColor[k]->color = colour;
        Place(k, d.x, d.z);
    }
}

}  // namespace vantrel
