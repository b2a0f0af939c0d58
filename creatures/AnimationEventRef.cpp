/*
 * Keeps an ordered list of callbacks and runs the one whose number the message name carries, so
 * "Method1" runs the first. Each Init replaces the whole list, so only the latest registration
 * receives messages.
 */
#include "creatures/AnimationEventRef.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(AnimationEventRef);

void AnimationEventRef::Init(std::vector<Callback> callbacks) {
    ++inits_;
    MethodsToCall.clear();
    _methods.clear();
    for (Callback& c : callbacks) {
        // Both lists grow together, so _methods[i] names the callback in MethodsToCall[i].
        MethodsToCall.push_back(std::move(c.call));
        _methods.push_back(std::move(c.method));
    }
}

void AnimationEventRef::Messages(MessageTable& m) {
    m("Method1", &AnimationEventRef::Method1);
    m("Method2", &AnimationEventRef::Method2);
    m("Method3", &AnimationEventRef::Method3);
    m("Method4", &AnimationEventRef::Method4);
    m("Method5", &AnimationEventRef::Method5);
    m("Method6", &AnimationEventRef::Method6);
}

void AnimationEventRef::Call(int n) {
    // With two callbacks registered, "Method3" arrives as n = 3 and does nothing.
    if (n < 1 || size_t(n) > MethodsToCall.size()) return;
    // A copy: the callback may register new ones while it runs.
    std::function<void()> call = MethodsToCall[size_t(n - 1)];
    if (call) call();
}

}  // namespace vantrel
