#pragma once
// State behaviour types by name, so controller files can attach them to states. A type must be copyable:
// the controller configures one prototype and every animator gets a copy of it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/animation/StateMachineBehaviour.h"

namespace vantrel {

struct StateMachineBehaviourType {
    std::string name;
    std::unique_ptr<StateMachineBehaviour> (*create)();
    std::unique_ptr<StateMachineBehaviour> (*clone)(const StateMachineBehaviour&);
};

class StateMachineBehaviourRegistry {
public:
    template <class T>
    static bool Register(std::string_view name) {
        static_assert(std::is_base_of_v<StateMachineBehaviour, T> && std::is_copy_constructible_v<T>);
        return Add({std::string(name), [] { return std::unique_ptr<StateMachineBehaviour>(new T()); },
                    [](const StateMachineBehaviour& prototype) {
                        return std::unique_ptr<StateMachineBehaviour>(new T(static_cast<const T&>(prototype)));
                    }});
    }
    static const StateMachineBehaviourType* Find(std::string_view name);

private:
    static bool Add(StateMachineBehaviourType type);
};

// Put in the behaviour's source file, inside namespace vantrel.
#define VANTREL_STATE_BEHAVIOUR(T)                             \
    [[maybe_unused]] static const bool vantrel_state_behaviour_##T = \
        ::vantrel::StateMachineBehaviourRegistry::Register<T>(#T)

}  // namespace vantrel
