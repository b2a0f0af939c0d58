#pragma once
// A small level for the creatures: two kinds of flat ground (layer 12 west of x = 0, layer 23 east of it), a
// bare vantrel, the game-scene controller with its pool and, when asked, the population; stepped frame by
// frame on a fresh save.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {

class CreaturesFixture : public ShellFixture {
protected:
    void SetUp() override;
    // The vantrel at `player`; `objects` more objects and `groups` more pool groups, each a comma-separated
    // list of JSON values; `population` the BotController's fields (the inside of a JSON object), none when
    // empty.
    void LoadLevel(glm::vec3 player, const std::string& objects = "", const std::string& population = "",
                   const std::string& groups = "");

    // A creature object on the shipped predator controller, with a health bar. `fields` adds to or overrides
    // its NPCBehaviour's (a JSON fragment such as "\"coward\": true"). A template (inactive) when `active` is
    // false.
    static std::string Creature(const std::string& id, const std::string& name, glm::vec3 position,
                                const std::string& fields = "", bool active = true);

    static NPCBehaviour& Npc(const std::string& name);
    PlayerController& Player() { return *player; }
    int PlayerHealth() const { return player->Stats().GetCurrentValue(StatType::health); }
    BotController& Population() { return *BotController::Instance; }
    // Texts of the floating popups now on show.
    static std::vector<std::string> ShownTexts();
    // Moves an object to a point and lets physics see it there.
    void Place(Component& c, glm::vec3 position);
    // Runs physics steps until the predicate holds or the time runs out; returns whether it held.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int frames = int(seconds * world->fps()); frames > 0; --frames) {
            if (done()) return true;
            world->RunFrame();
        }
        return done();
    }

    Ref<PlayerController> player;
};

}  // namespace vantrel
