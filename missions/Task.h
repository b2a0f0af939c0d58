#pragma once
// One entry of the mission list: what to do, to which kinds of target and how many, where, and for how much
// gold. The stored list keeps them as authored; play works on a copy.
#include <string>
#include <string_view>
#include <vector>

#include "missions/TaskAction.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"

namespace vantrel {

class Task {
public:
    // A target kind (a pool key or a task key of animals, food and breakables) and how many are still needed.
    struct TaskKeyValuePair {
        std::string task_key;
        int value = 0;

        TaskKeyValuePair() = default;
        TaskKeyValuePair(std::string key, int count) : task_key(std::move(key)), value(count) {}
        static TaskKeyValuePair Copy(std::string key, int count) { return {std::move(key), count}; }
        void Visit(Fields& f) {
            f("task_key", task_key);
            f("value", value);
        }
        bool operator==(const TaskKeyValuePair&) const = default;
    };

    std::string description;
    TaskAction action_req = TaskAction::Eat;
    std::vector<TaskKeyValuePair> task_keys_values;
    Ref<Transform> point;
    float radius = 0;
    std::string shortDescription;
    int reward = 0;
    bool anywhere = false;
    bool DrinkWater = false;

    Task() = default;
    Task(std::string description_, TaskAction action, Transform* point_, const TaskKeyValuePair* pair);

    void Visit(Fields& f);

    // The play copy: its own pair list, and the description with every backslash + n made a line break.
    Task Copy() const;
    // A zone exists when the point is still there and the radius is positive.
    bool ZoneReq() const { return point && radius > 0; }
    int TotalReq() const;

    // The survival entry at index 0 of every parsed list.
    static Task Survival();
    static constexpr std::string_view SurvivalDescription = "[0] Survive!";
};

using TaskKeyValuePair = Task::TaskKeyValuePair;

// Backslash + n pairs become line feeds.
std::string ResolveLineBreaks(std::string_view text);

}  // namespace vantrel
