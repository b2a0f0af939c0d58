// The runner's dump sections of the missions: the current task as the player sees it.
#include "missions/MissionsDump.h"

#include <string>

#include "missions/TaskController.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

// Null outside a scene with a mission controller.
static void WriteTask(Json& section) {
    TaskController* controller = TaskController::Instance.get();
    if (!controller) return;
    const Task& task = controller->Current_task();
    Json pairs = Json::array();
    for (const TaskKeyValuePair& pair : task.task_keys_values) pairs.push_back(Json::array({pair.task_key, pair.value}));
    Json zone = nullptr;
    if (task.ZoneReq()) {
        glm::vec3 c = controller->transform().position();
        zone = Json{{"radius", task.radius}, {"centre", {c.x, c.y, c.z}}};
    }
    Json point = nullptr;
    if (task.point) {
        glm::vec3 p = task.point->position();
        point = Json{{"name", task.point->gameObject().name()}, {"position", {p.x, p.y, p.z}}};
    }
    std::string progress;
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

void AddMissionsDumpSections(DumpSections& dumps) { dumps.Add("task", WriteTask); }

}  // namespace vantrel
