#include "platform/animation/StateMachineBehaviourRegistry.h"

#include <deque>

#include "platform/base/Log.h"

namespace vantrel {

namespace {
// A deque keeps the entries in place as more register, so Find's pointers stay valid.
std::deque<StateMachineBehaviourType>& Types() {
    static std::deque<StateMachineBehaviourType> types;
    return types;
}
}  // namespace

const StateMachineBehaviourType* StateMachineBehaviourRegistry::Find(std::string_view name) {
    for (auto& t : Types())
        if (t.name == name) return &t;
    return nullptr;
}

bool StateMachineBehaviourRegistry::Add(StateMachineBehaviourType type) {
    if (Find(type.name)) {
        Log::Error(Str("State behaviour '", type.name, "' registered twice; the first stays"));
        return false;
    }
    Types().push_back(std::move(type));
    return true;
}

}  // namespace vantrel
