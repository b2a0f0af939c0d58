// The runner's dump sections of the missions: the current task as the player sees it.
#include "missions/MissionsDump.h"

#include <string>

#include "missions/Radar.h"
#include "missions/TaskController.h"
#include "missions/Timer.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace vantrel {

// Null outside a scene with a mission controller.
static void WriteTask(Json& section) {
    // Returning early leaves the section as the caller passed it.
    TaskController* controller = TaskController::Instance.get();
    if (!controller) return;
    const Task& task = controller->Current_task();
    Json pairs = Json::array();
    for (const TaskKeyValuePair& pair : task.task_keys_values) pairs.push_back(Json::array({pair.task_key, pair.value}));
    Json zone = nullptr;
    if (task.ZoneReq()) {
        // The zone is centred on the controller's own transform, not on the task's point, so the
        // two can be reported at different places.
        glm::vec3 c = controller->transform().position();
        zone = Json{{"radius", task.radius}, {"centre", {c.x, c.y, c.z}}};
    }
    Json point = nullptr;
    if (task.point) {
        glm::vec3 p = task.point->position();
        point = Json{{"name", task.point->gameObject().name()}, {"position", {p.x, p.y, p.z}}};
    }
    std::string progress;
    // Read from the HUD widget rather than worked out again, so it is empty while the box hides
    // its progress or has no such widget.
    if (controller->task_box && controller->task_box->progress) progress = controller->task_box->progress->text;
    section = Json{{"level", controller->SetId()},
                   {"action", std::string(EnumNames<TaskAction>::names[size_t(task.action_req)])},
                   {"description", task.description},
                   {"pairs", pairs},
                   {"reward", task.reward},
                   {"progress", progress},
                   {"zone", zone},
                   {"point", point},
                   {"in_zone", controller->correct_zone},
                   {"arrow", controller->ArrowActive()},
                   {"completed", controller->CompletedCount()}};
}

namespace {
// The names match because Radar::Update copies these constants into the dots unchanged; a colour
// added to the radar would read as "other" until it is named here.
const char* ColourName(const Color& c) {
    if (c == Radar::Harmless) return "green";
    if (c == Radar::Aggressive) return "red";
    if (c == Radar::Fighter) return "yellow";
    return "other";
}
}  // namespace

// The dots the radar shows (entry 0, the player's marker, is not one). Null without a radar.
static void WriteRadar(Json& section) {
    Radar* radar = Radar::Instance.get();
    if (!radar) return;
    Json dots = Json::array();
    // Both lists use the same index for the same dot, and the loop stops at the shorter one.
    for (size_t i = 1; i < radar->radarObjects.size() && i < radar->botColor.size(); ++i) {
        Image* image = radar->botColor[i].get();
        GameObject* dot = radar->radarObjects[i].get();
        // The radar hides a dot by giving it zero alpha and leaves the object itself in place, so
        // alpha decides whether the dot counts as shown.
        if (!image || !dot || image->color.a <= 0) continue;
        // This is the offset from the player along world x and z, before the widget's turn; the
        // heading reported below is needed to find where the dot is drawn.
        glm::vec3 p = dot->transform().localPosition();
        dots.push_back({{"colour", ColourName(image->color)}, {"position", {p.x, p.y}}});
    }
    section = Json{{"heading", radar->a}, {"dots", dots}};
}

// The countdown of the current mission: visible and the seconds left; both empty when no timer serves it.
// Null outside the game scene.
static void WriteTimer(Json& section) {
    if (!TaskController::Instance) return;
    // Set before the search, so a game scene with no counting timer still reports these two
    // values, and the text key is present only when a timer is found.
    section = Json{{"visible", false}, {"seconds_left", nullptr}};
    for (const auto& root : SceneManager::GetActiveScene().roots())
        for (Timer* timer : root->GetComponentsInChildren<Timer>(true))
            if (timer->Counting()) {
                // A counting timer whose text is missing or switched off, directly or through a
                // parent, reports false here but still gives its seconds.
                section["visible"] = timer->timerText && timer->timerText->gameObject().activeInHierarchy();
                section["seconds_left"] = timer->residualTime;
                section["text"] = timer->timerText ? Json(timer->timerText->text) : Json();
                return;
            }
}

// Only functions are handed over. Each one looks up its controller, radar or timer when it is
// called, so none of them holds on to an object from an earlier scene.
void AddMissionsDumpSections(DumpSections& dumps) {
    dumps.Add("task", WriteTask);
    dumps.Add("radar", WriteRadar);
    dumps.Add("timer", WriteTimer);
}

}  // namespace vantrel
