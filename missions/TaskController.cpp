/*
 * Runs one mission at a time. Init connects the population's death and meal events and finds the
 * level switcher; SetTask copies the chosen entry into current_task, resolves its target and sets
 * up the zone. From then on events lower the pair counts of that copy, and Progress compares what
 * is left with total_req, the sum taken at the start. RaiseComplete is the single way to
 * OnComplete, reached by counts, by entering the zone or from outside through CompleteMission.
 * Init has to come before SetTask, which needs SOAL for Save missions.
 */
#include "missions/TaskController.h"

#include <algorithm>
#include <limits>

#include "creatures/BotController.h"
#include "creatures/NPCBehaviour.h"
#include "missions/SetObjActiveOnLevel.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"
#include "player/Food.h"

namespace vantrel {

VANTREL_COMPONENT(TaskController);

void TaskController::Visit(Fields& f) {
    f("current_task", current_task);
    f("tasks", tasks);
    f("popup", popup);
    f("task_box", task_box);
    f("arrow", arrow);
    f("MP", MP);
    f("lvlFiled", lvlFiled);
    f("TaskText", TaskText);
    f("WaterPoint", WaterPoint);
    f("SOAL", SOAL);
    f("tmpVect3", tmpVect3);
    f("total_req", total_req);
    f("correct_zone", correct_zone);
    f("mission", mission);
    f("Mission", Mission);
}

void TaskController::Awake() { Instance = this; }

void TaskController::Init() {
    Instance = this;
    // Dropping the old subscriptions first keeps a repeated Init from counting each death or meal
    // twice.
    subscriptions.Clear();
    if (BotController* population = BotController::Instance.get()) {
        subscriptions += population->OnDeath.Subscribe([this](NPCBehaviour& npc) { OnNPCDeath(npc); });
        subscriptions += population->OnEated.Subscribe([this](NPCBehaviour& npc) { OnNPCEated(npc); });
    } else {
        Log::Warning("TaskController.Init: no NPC population in the scene; kills and meals are not counted");
    }
    // The stored reference is replaced by the first switcher found under the active scene's roots,
    // or by null if there is none.
    SOAL = nullptr;
    for (const auto& root : SceneManager::GetActiveScene().roots())
        if (auto* found = root->GetComponentInChildren<SetObjActiveOnLevel>()) {
            SOAL = found;
            break;
        }
}

SphereCollider* TaskController::Zone() { return GetComponent<SphereCollider>(); }

// Makes the animal the place the zone follows and marks it dontDestroy; OnNPCEated takes the mark
// off again. A null animal leaves the earlier target in place, so callers can pass a failed search
// straight in.
void TaskController::TargetAnimal(NPCBehaviour* npc) {
    if (!npc) return;
    current_task.point = &npc->transform();
    npc->dontDestroy = true;
}

void TaskController::SetTask(int ID) {
    if (ID < 0 || size_t(ID) >= tasks.size()) {
        // The list lacks the mission asked for: survival is played rather than reading past the list. A list
        // without any mission is a scene without a campaign, not a broken one.
        std::string why = Str("TaskController.SetTask: the stored mission list holds ", tasks.size(),
                              " entries (0 to ", int(tasks.size()) - 1, "); mission ", ID,
                              " is not among them, so survival is played");
        if (tasks.size() <= 1)
            Log::Info(why + " (the scene has no campaign)");
        else
            Log::Error(why);
        // The nested call goes one level deep at most: with a list that is not empty, index 0 is
        // valid. An empty list falls through to the built-in survival entry.
        if (ID != 0 && !tasks.empty()) {
            SetTask(0);
            return;
        }
        set_id = 0;
        current_task = Task::Survival().Copy();
        total_req = current_task.TotalReq();
        if (task_box) task_box->SetText(current_task.description);
        if (popup) popup->Show(current_task.description);
        return;
    }
    set_id = ID;
    current_task = tasks[size_t(ID)].Copy();
    // Taken before any count drops, as Progress measures against it.
    total_req = current_task.TotalReq();
    if (task_box) task_box->SetText(current_task.description);
    if (popup) popup->Show(current_task.description);
    // Survival ends here: it gets no progress display, target or zone.
    if (ID == 0) return;

    TaskAction action = current_task.action_req;
    if (action == TaskAction::Reach || action == TaskAction::Bring) {
        if (task_box) task_box->HideProgress();
    } else {
        Progress();
    }
    // Done before the target is replaced below, so it is the authored place that gets switched on.
    if (current_task.point) current_task.point->gameObject().SetActive(true);

    if (!current_task.task_keys_values.empty()) {
        const std::string key = current_task.task_keys_values.front().task_key;
        BotController* population = BotController::Instance.get();
        // Each action may override the authored point and radius, and a failed search keeps them.
        // Mission 3 is left out, so its Eat or Kill task always starts from the authored values.
        if ((action == TaskAction::Eat || action == TaskAction::Kill) && ID != 3) {
            if (NPCBehaviour* npc = population ? population->FindWithKey(key) : nullptr) {
                TargetAnimal(npc);
                // An animal without an interactable trigger gives radius 0, so ZoneReq is false
                // and neither zone nor arrow is set up.
                current_task.radius = npc->InteractableTrigger ? npc->InteractableTrigger->radius() : 0;
            }
        } else if (action == TaskAction::Save) {
            if (Transform* found = SOAL ? SOAL->FindInMissiongOjectsNPCWithKey(key) : nullptr) {
                current_task.point = found;
                current_task.radius = 5;
            }
        } else if (action == TaskAction::Bring) {
            current_task.radius = 20;
        } else if (action == TaskAction::Bite) {
            if (NPCBehaviour* npc = population ? population->Spawn(key) : nullptr)
                current_task.point = &npc->transform();
        }
    }
    if (ID == 2 && action == TaskAction::Reach) current_task.radius = 10;

    // Checked only after all overrides, since they decide whether a zone exists. The trigger sits
    // on this object, so moving the object moves the zone.
    if (current_task.ZoneReq()) {
        if (SphereCollider* zone = Zone())
            zone->SetRadius(current_task.radius);
        else
            Log::Error(Str("TaskController ", gameObject().Path(), ": no sphere trigger; the zone cannot be entered"));
        transform().SetPosition(current_task.point->position());
        StartRoutine("cr_FollowDestination", cr_FollowDestination());
        if (arrow) arrow->gameObject().SetActive(true);
    }
    if (popup) popup->Show(current_task.description);
}

// Once a second the zone catches up with a target that may move, and the arrow is shown only while
// the player is outside. If the point disappears, the zone stays at its last position.
Routine TaskController::cr_FollowDestination() {
    co_await WaitForSeconds(1);
    for (;;) {
        if (current_task.point) {
            transform().SetPosition(current_task.point->position());
            if (arrow) arrow->gameObject().SetActive(current_task.ZoneReq() && !correct_zone);
        }
        co_await WaitForSeconds(1);
    }
}

void TaskController::Update() {
    if (!arrow || !current_task.ZoneReq()) return;
    arrow->LookAt(transform().position(), glm::vec3(0, 1, 0));
    glm::vec3 e = arrow->eulerAngles();
    // LookAt gives the direction and the pitch is then turned 90 degrees further: 10 becomes 110 -
    // 10 = 100.
    arrow->SetEulerAngles({e.x + 90, e.y, e.z});
}

void TaskController::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    correct_zone = true;
    // A Reach task with counts still open is not finished by arriving; Bring finishes on entry
    // whatever its counts are.
    if (current_task.action_req == TaskAction::Reach && current_task.TotalReq() <= 0) RaiseComplete();
    if (current_task.action_req == TaskAction::Bring) RaiseComplete();
}

void TaskController::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Player")) correct_zone = false;
}

void TaskController::RaiseComplete() {
    // Counted before the event, so listeners already see the new CompletedCount.
    ++completed;
    OnComplete.Invoke();
}

// With counts 2 and 1, total_req is 3, and after one kill the box gets 1 of 3. Completion needs a
// remainder of exactly 0, so a sum that has gone below zero does not raise it again.
void TaskController::Progress() {
    int remaining = current_task.TotalReq();
    if (task_box) task_box->SetProgress(total_req - remaining, total_req);
    if (remaining == 0) RaiseComplete();
}

void TaskController::CompleteMission() { RaiseComplete(); }

// Deaths lower the counts of Save tasks as well as Kill tasks. The animal is booked on the first
// pair whose key it carries; a pair already at 0 ignores further deaths.
void TaskController::OnNPCDeath(NPCBehaviour& npc) {
    TaskAction action = current_task.action_req;
    if (action != TaskAction::Kill && action != TaskAction::Save) return;
    const std::string* first_key = nullptr;
    for (const TaskKeyValuePair& pair : current_task.task_keys_values)
        if (std::find(npc.task_keys.begin(), npc.task_keys.end(), pair.task_key) != npc.task_keys.end()) {
            first_key = &pair.task_key;
            break;
        }
    if (!first_key) return;
    auto& pairs = current_task.task_keys_values;
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const TaskKeyValuePair& p) { return p.task_key == *first_key; });
    if (it->value <= 0) return;
    Log::Info(Str(it->value));
    --it->value;
    // Kept as an index, because listeners of OnComplete may replace current_task and leave the
    // iterator dangling.
    size_t index = size_t(it - pairs.begin());
    Progress();
    // Progress may have completed the mission; the pair is looked up again in case the list moved.
    if (index >= current_task.task_keys_values.size()) return;
    TaskKeyValuePair& pair = current_task.task_keys_values[index];
    if (pair.value <= 0) return;
    if (action == TaskAction::Kill) {
        // More of this kind are needed, so the zone moves on to another animal with the same key;
        // Save looks for it in the mission's container instead.
        if (BotController* population = BotController::Instance.get()) TargetAnimal(population->FindWithKey(pair.task_key));
    } else if (Transform* found = SOAL ? SOAL->FindInMissiongOjectsNPCWithKey(pair.task_key) : nullptr) {
        current_task.point = found;
    }
}

namespace {
// The first pair whose key the item carries.
TaskKeyValuePair* PairFor(Task& task, const std::vector<std::string>& keys) {
    for (TaskKeyValuePair& pair : task.task_keys_values)
        if (std::find(keys.begin(), keys.end(), pair.task_key) != keys.end()) return &pair;
    return nullptr;
}
}  // namespace

void TaskController::OnNPCEated(NPCBehaviour& npc) {
    if (current_task.action_req != TaskAction::Eat) return;
    TaskKeyValuePair* pair = PairFor(current_task, npc.task_keys);
    if (!pair || pair->value <= 0) return;
    npc.dontDestroy = false;
    --pair->value;
    // Key and count are copied before Progress, as a listener that starts another mission would
    // invalidate the pair pointer.
    std::string key = pair->task_key;
    int left = pair->value;
    Progress();
    if (left > 0)
        if (BotController* population = BotController::Instance.get()) TargetAnimal(population->FindWithKey(key));
}

void TaskController::ItemEated(Food& obj) {
    Log::Info(Str("ItemEated ", gameObject().name()));
    if (current_task.action_req != TaskAction::Eat) return;
    TaskKeyValuePair* pair = PairFor(current_task, obj.task_keys);
    if (!pair || pair->value <= 0) return;
    // Food counts only inside the zone when the task has one; eaten animals in OnNPCEated have no
    // such condition.
    bool counts = !current_task.ZoneReq() || correct_zone;
    Log::Info(counts ? "true" : "false");
    if (!counts) return;
    --pair->value;
    Progress();
}

// Only the first pair is looked at. True means the bite was counted, which stays so below zero:
// with one pair at 1, the first bite gives 0 and completes, the second gives -1 and does not.
bool TaskController::IsBit(const std::string& key) {
    if (current_task.action_req != TaskAction::Bite || current_task.task_keys_values.empty()) return false;
    TaskKeyValuePair& pair = current_task.task_keys_values.front();
    if (pair.task_key != key) return false;
    // No lower bound: further bites keep counting down, short of wrapping around.
    if (pair.value > std::numeric_limits<int>::min()) --pair.value;
    Progress();
    return true;
}

bool TaskController::ArrowActive() const { return arrow && arrow->gameObject().activeSelf(); }

TaskAction TaskController::GetTaskActionInDescription(std::string_view description) {
    // The search compares bytes, so case and encoding have to match. The tests run in order and
    // the first hit decides when a text holds several of the words; a text with none of them
    // becomes Eat.
    auto has = [description](std::string_view word) { return description.find(word) != std::string_view::npos; };
    if (has("\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C") || has("\xD0\x92\xD1\x8B\xD0\xBF\xD0\xB5\xD0\xB9"))
        return TaskAction::Eat;
    if (has("\xD0\x9D\xD0\xB0\xD0\xB9\xD0\xB4\xD0\xB8")) return TaskAction::Reach;
    if (has("\xD0\xA3\xD0\xB1\xD0\xB5\xD0\xB9")) return TaskAction::Kill;
    if (has("\xD0\xA1\xD0\xBF\xD0\xB0\xD1\x81\xD0\xB8")) return TaskAction::Save;
    if (has("\xD0\x94\xD0\xBE\xD0\xB2\xD0\xB5\xD0\xB4\xD0\xB8")) return TaskAction::Bring;
    if (has("\xD0\xA3\xD0\xB4\xD0\xB0\xD1\x80\xD1\x8C")) return TaskAction::Bite;
    return TaskAction::Eat;
}

}  // namespace vantrel
