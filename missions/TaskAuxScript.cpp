/*
 * Moves one sphere trigger between the listed places. SetMission selects an entry by index, places
 * and sizes the trigger, and the trigger callbacks then keep correct_zone in step with the player
 * and raise OnZoneReached on entry. A radius of 0, which RadiusOf also gives for an index outside
 * the list, means that no zone is required.
 */
#include "missions/TaskAuxScript.h"

#include <cstdio>

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"

namespace vantrel {

VANTREL_COMPONENT(TaskAuxScript);

void TaskAuxScript::Visit(Fields& f) {
    f("arrow", arrow);
    f("correct_zone", correct_zone);
    f("positions", positions);
    f("radiuses", radiuses);
    f("special_names", special_names);
    f("tmpVect3", tmpVect3);
    f("ID", ID);
}

void TaskAuxScript::Messages(MessageTable& m) {
    m("SetMission", &TaskAuxScript::SetMission);
    m("DebugActivateTask", &TaskAuxScript::DebugActivateTask);
}

Transform* TaskAuxScript::PositionOf(int id) const {
    if (id < 0 || size_t(id) >= positions.size()) return nullptr;
    return positions[size_t(id)].get();
}

void TaskAuxScript::SetMission(int id) {
    ID = id;
    SphereCollider* zone = GetComponent<SphereCollider>();
    // With no zone to reach, the condition counts as met at once: the trigger goes off, the arrow
    // is hidden and correct_zone is true.
    if (RadiusOf(id) == 0) {
        if (zone) zone->SetEnabled(false);
        correct_zone = true;
        if (arrow) arrow->gameObject().SetActive(false);
        return;
    }
    if (zone) zone->SetEnabled(true);
    // An entry with a radius but no place leaves the trigger where it stands.
    if (Transform* at = PositionOf(id)) transform().SetPosition(at->position());
    if (zone) zone->SetRadius(RadiusOf(id));
    correct_zone = false;
}

// Logs the entry and moves the trigger to it without changing ID, so Update goes on judging the
// arrow by the entry chosen before.
void TaskAuxScript::DebugActivateTask(int id) {
    float radius = RadiusOf(id);
    std::string position = "-";
    std::string radius_text = "-";
    Transform* at = PositionOf(id);
    if (radius != 0) {
        glm::vec3 p = at ? at->position() : glm::vec3(0);
        char text[96];
        // snprintf cuts the text to the buffer, so huge coordinates cannot run past it.
        std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
        position = text;
        radius_text = Str(radius);
    }
    std::string special = id >= 0 && size_t(id) < special_names.size() ? special_names[size_t(id)] : std::string();
    Log::Info(Str("ID: ", id, ", Position: ", position, ", Radius: ", radius_text, ", Special: ", special));
    SphereCollider* zone = GetComponent<SphereCollider>();
    if (zone) zone->SetEnabled(true);
    if (at) transform().SetPosition(at->position());
    if (zone) zone->SetRadius(radius);
    correct_zone = false;
}

void TaskAuxScript::Update() {
    if (RadiusOf(ID) == 0 || !arrow) return;
    // Only the heading and roll of LookAt are kept; the pitch is fixed at 60 degrees whatever the
    // height difference.
    arrow->LookAt(transform().position(), glm::vec3(0, 1, 0));
    glm::vec3 e = arrow->eulerAngles();
    arrow->SetEulerAngles({60, e.y, e.z});
}

void TaskAuxScript::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    correct_zone = true;
    OnZoneReached.Invoke();
}

void TaskAuxScript::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Player")) correct_zone = false;
}

}  // namespace vantrel
