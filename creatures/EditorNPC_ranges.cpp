/*
 * Turns a creature's ranges into line segments: each public draw method reads one range from a
 * referenced component, skips it when that reference is unset, and passes it to Draw. Segments
 * pile up in drawn until ClearDrawn empties it.
 */
#include "creatures/EditorNPC_ranges.h"

#include <cmath>

#include "creatures/NPCAutoBattleRange.h"
#include "creatures/NPCBehaviour.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(EditorNPC_ranges);

void EditorNPC_ranges::Visit(Fields& f) {
    f("npc_behaviour", npc_behaviour);
    f("battle_range", battle_range);
}

// Only the four corners lie at the full radius; the middle of an edge is about 0.71 of it from the
// center.
std::array<EditorNPC_ranges::Line, 4> EditorNPC_ranges::Diamond(const glm::vec3& center, float radius,
                                                                const Color& color) {
    glm::vec3 left = center + glm::vec3(-radius, 0, 0), right = center + glm::vec3(radius, 0, 0);
    glm::vec3 forward = center + glm::vec3(0, 0, radius), back = center + glm::vec3(0, 0, -radius);
    return {Line{left, forward, color}, Line{right, back, color}, Line{forward, right, color},
            Line{back, left, color}};
}

void EditorNPC_ranges::Draw(float radius, const Color& color) {
    for (const Line& line : Diamond(transform().position() + glm::vec3(0, 1, 0), radius, color))
        drawn.push_back(line);
}

void EditorNPC_ranges::DrawAttack() {
    if (npc_behaviour) Draw(npc_behaviour->attack_range, Color::Red());
}

void EditorNPC_ranges::DrawCalmDown() {
    if (npc_behaviour) Draw(npc_behaviour->calm_down_distance, Color::Green());
}

void EditorNPC_ranges::DrawBattleSerch() {
    // The range is stored squared, so 400 draws at 20; a negative value is clamped to 0 because
    // its root would be NaN.
    if (battle_range) Draw(std::sqrt(std::max(0.0f, battle_range->agrro_range_sqr)), Color::Yellow());
}

}  // namespace vantrel
