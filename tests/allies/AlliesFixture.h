#pragma once
// The shipped game scene with a saved game of our choosing: a player level, a saved herd and its counts. The
// population is switched off, so that nothing but the test's own creatures comes near.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "allies/Ally.h"
#include "allies/AllyController.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {

struct SavedHerd {
    int level = 1;
    std::string tamed;
    int ally_count = 0;
    int child_count = 0;
};

class AlliesFixture : public ShellFixture {
protected:
    // Writes the saved game into the (in-memory) store, as an earlier play would have left it.
    static void Save(const SavedHerd& herd);
    // Starts the game scene as the menu would, for survival (0) or a mission, and lets it settle.
    void StartGame(int mission = 0);
    // The next start of the game: the process is new, the saved game is what is left.
    void Restart(int mission = 0);

    AllyController& Roster() { return *roster; }
    Ally& Entry(size_t i) { return *roster->allies.at(i); }
    PlayerController& Player() { return *player; }
    GameObject& AllyButton() { return player->btn_ally_image->gameObject(); }
    std::string AllyButtonSprite() const;
    // The HUD message line's text while it is on show, else empty.
    std::string Message() const;
    // A tap on the HUD's ally button, as a finger gives it.
    void TapAllyButton();
    // The indices of the roster's companions.
    std::vector<int> Tamed() const;

    // Brings the vantrel right up to the ally, facing it, on its ground, and waits until it is in reach.
    void Meet(Ally& a);
    // Takes the vantrel far from every ally, so that the next meeting is a fresh one.
    void LeaveAll();
    // A creature of a shipped template, readied, `ahead` units in front of the vantrel.
    NPCBehaviour& SpawnCreature(const std::string& template_name, float ahead);

    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int frames = int(seconds * world->fps()); frames > 0; --frames) {
            if (done()) return true;
            world->RunFrame();
        }
        return done();
    }

    Ref<AllyController> roster;
    Ref<PlayerController> player;
};

}  // namespace vantrel
