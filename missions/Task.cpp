/*
 * Builds, copies and sums mission entries. The stored entry keeps its text as authored; Copy
 * resolves the line breaks for the version that is played and counted down, so the stored counts
 * survive a replay.
 */
#include "missions/Task.h"

#include <algorithm>
#include <limits>

namespace vantrel {

Task::Task(std::string description_, TaskAction action, Transform* point_, const TaskKeyValuePair* pair)
    : description(std::move(description_)), action_req(action), point(point_) {
    if (pair) task_keys_values.push_back(*pair);
}

void Task::Visit(Fields& f) {
    f("description", description);
    f("action_req", action_req);
    f("task_keys_values", task_keys_values);
    f("point", point);
    f("radius", radius);
    f("shortDescription", shortDescription);
    f("reward", reward);
    f("anywhere", anywhere);
    f("DrinkWater", DrinkWater);
}

Task Task::Copy() const {
    Task copy = *this;
    copy.description = ResolveLineBreaks(description);
    return copy;
}

// Pairs below zero lower the sum: 3 and -1 give 2.
int Task::TotalReq() const {
    // Hand-edited counts can be anything; their sum must not overflow.
    long long total = 0;
    for (const TaskKeyValuePair& pair : task_keys_values) total += pair.value;
    return int(std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Task Task::Survival() { return Task(std::string(SurvivalDescription), TaskAction::Kill, nullptr, nullptr); }

std::string ResolveLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both characters are consumed, so the four characters a, backslash, n, b become three. A
        // backslash at the very end has no partner and is kept.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace vantrel
