#include "creatures/AnimationEventRef.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(AnimationEventRef);

void AnimationEventRef::Init(std::vector<Callback> callbacks) {
    MethodsToCall.clear();
    _methods.clear();
    for (Callback& c : callbacks) {
        MethodsToCall.push_back(std::move(c.call));
        _methods.push_back(std::move(c.method));
    }
}

bool AnimationEventRef::OnMessage(std::string_view message) {
    constexpr std::string_view Prefix = "Method";
    if (message.size() != Prefix.size() + 1 || message.substr(0, Prefix.size()) != Prefix) return false;
    int n = message.back() - '0';
    if (n < 1 || n > MethodCount) return false;
    Call(n);
    return true;
}

void AnimationEventRef::Call(int n) {
    if (n < 1 || size_t(n) > MethodsToCall.size()) return;
    // A copy: the callback may register new ones while it runs.
    std::function<void()> call = MethodsToCall[size_t(n - 1)];
    if (call) call();
}

}  // namespace vantrel
