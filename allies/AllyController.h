#pragma once
// The scene's roster of vantrels that can become companions. A vantrel's place in the list is its identity in
// the saved game ("TamedAllies"); at scene start the roster tames the saved companions, makes the saved number
// of babies and sets them all down behind the player, then saves the list again at every taming.
#include <array>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/base/Event.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class Ally;

class AllyController : public Behaviour {
public:
    static constexpr const char* TamedAlliesKey = "TamedAllies";
    // Restored companions stand in a row this far behind the player, this far apart; babies in a row behind.
    static constexpr float CompanionRowBack = 25, CompanionSpacing = 15, CompanionRowCentre = 2;
    static constexpr float BabyRowBack = 50, BabySpacing = 10;

    // Every vantrel that can join, in a fixed order: the saved game names them by position.
    std::vector<Ref<Ally>> allies;
    static constexpr std::array<char, 1> separator{','};

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;

    // Restores the herd; the game-scene controller calls it once while the scene boots, after the player.
    void Init();
    // Once before the first frame is drawn: the player may have been moved to its spawn point after Init, and
    // the herd's rows follow it there.
    void LateUpdate() override;
    // The saved positions that name an entry of the list, each once, in stored order; empty when none. A
    // piece that is not a decimal int, repeats, or names no entry is skipped with a warning.
    std::vector<int> GetTamedAlliesID() const;
    // Stores the positions of every companion in the list.
    void SaveTamedAlliedID();

    // Developer operations: they write the preference store only.
    static void ClearAllyData();
    static void MaxAllies();
    // A fresh start for the herd: no companion, no baby, in memory and in the store.
    static void ForgetHerd();

    // The saved form of a list of companion flags, as SaveTamedAlliedID writes it.
    static std::string Format(const std::vector<int>& positions);
    // Reads a saved value against a list of `count` entries; every piece skipped is one warning line.
    static std::vector<int> Parse(const std::string& text, size_t count);

    // The babies in the scene: every ally that is not in the list.
    std::vector<Ally*> Babies() const;
    // The nicknames of the companions in list order, and of the babies: what the herd is called.
    std::vector<std::string> CompanionNames() const;
    std::vector<std::string> BabyNames() const;
    bool Initialised() const { return initialised; }

private:
    // A saved count the list cannot hold comes down to its size, with a line.
    void ClampCounts() const;
    // Sets the restored companions and babies down in their rows behind the player as it stands now.
    void PlaceHerd();

    struct Placement {
        Ref<Ally> ally;
        // Along the player's right, and behind it.
        float lateral = 0, back = 0;
    };
    std::vector<Placement> placements;
    glm::vec3 placed_from{0.0f};
    glm::quat placed_facing{1, 0, 0, 0};
    bool placed_after_start = false;

    SubscriptionSet subscriptions;
    bool initialised = false;
};

}  // namespace vantrel
