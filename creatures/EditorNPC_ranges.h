#pragma once
// A debugging aid for level design: outlines a creature's attack, calm-down and battle ranges as diamonds of
// lines around the point one unit above it. Nothing in the game calls it.
#include <array>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/Fields.h"
#include "platform/scene/Behaviour.h"

namespace vantrel {

class NPCBehaviour;
class NPCAutoBattleRange;

class EditorNPC_ranges : public Behaviour {
public:
    struct Line {
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        Color color;
    };

    Ref<NPCBehaviour> npc_behaviour;
    Ref<NPCAutoBattleRange> battle_range;

    void Visit(Fields& f) override;

    void DrawAttack();
    void DrawCalmDown();
    void DrawBattleSerch();

    // The lines of the last draws, for a debug view to show for one frame.
    const std::vector<Line>& Drawn() const { return drawn; }
    void ClearDrawn() { drawn.clear(); }

    // Left to forward, right to back, forward to right, back to left, around `center`.
    static std::array<Line, 4> Diamond(const glm::vec3& center, float radius, const Color& color);

private:
    void Draw(float radius, const Color& color);

    std::vector<Line> drawn;
};

}  // namespace vantrel
