#pragma once
// The mission controller: makes the selected entry of the stored mission list the current task, shows it,
// points the player at its place with the arrow, counts kills, bites and eaten items against its pairs,
// notices the player in the task zone (the sphere trigger on its own object) and raises OnComplete.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/PopupInfo.h"
#include "missions/MissionBox.h"
#include "missions/MissionPoints.h"
#include "missions/Task.h"
#include "platform/base/Event.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/InputField.h"

namespace vantrel {

class Food;
class NPCBehaviour;
class SetObjActiveOnLevel;

class TaskController : public Behaviour {
public:
    static inline Ref<TaskController> Instance;

    Event<> OnComplete;
    Task current_task;
    std::vector<Task> tasks;
    Ref<PopupInfo> popup;
    Ref<MissionBox> task_box;
    Ref<Transform> arrow;
    Ref<MissionPoints> MP;
    Ref<InputField> lvlFiled;
    // Content file of the descriptions text; read by the authoring tool only.
    std::string TaskText;
    Ref<Transform> WaterPoint;
    Ref<SetObjActiveOnLevel> SOAL;
    glm::vec3 tmpVect3{0.0f};
    int total_req = 0;
    bool correct_zone = false;
    int mission = 16;
    // Content file of the mission list text; read by the authoring tool only.
    std::string Mission;

    void Visit(Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    const Task& Current_task() const { return current_task; }

    void Init();
    void SetTask(int ID);
    void Progress();
    void CompleteMission();
    void ItemEated(Food& obj);
    bool IsBit(const std::string& key);

    static TaskAction GetTaskActionInDescription(std::string_view description);

    // What the runner's dump reports.
    int SetId() const { return set_id; }
    int CompletedCount() const { return completed; }
    bool ArrowActive() const;

private:
    Routine cr_FollowDestination();
    void OnNPCDeath(NPCBehaviour& npc);
    void OnNPCEated(NPCBehaviour& npc);
    void RaiseComplete();
    void TargetAnimal(NPCBehaviour* npc);
    SphereCollider* Zone();

    SubscriptionSet subscriptions;
    int set_id = -1;
    int completed = 0;
};

}  // namespace vantrel
