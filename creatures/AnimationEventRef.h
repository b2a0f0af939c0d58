#pragma once
// Sits on the object that carries an animator and relays its messages "Method1" to "Method6" (clip events,
// attack states) to the callbacks its owner registered, so the owner may live on another object.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace vantrel {

class AnimationEventRef : public Component {
public:
    static constexpr int MethodCount = 6;

    struct Callback {
        // The method's name, kept for inspection.
        std::string method;
        std::function<void()> call;
    };

    std::vector<std::function<void()>> MethodsToCall;
    std::vector<std::string> _methods;

    // Replaces the registered callbacks with these, in order.
    void Init(std::vector<Callback> callbacks);
    // Counts the Inits: an owner that finds the count where its own Init left it still has its callbacks in.
    uint64_t inits() const { return inits_; }

    void Method1() { Call(1); }
    void Method2() { Call(2); }
    void Method3() { Call(3); }
    void Method4() { Call(4); }
    void Method5() { Call(5); }
    void Method6() { Call(6); }

    void Messages(MessageTable& m) override;

private:
    uint64_t inits_ = 0;
    // The n-th callback (from 1), when at least n are registered.
    void Call(int n);
};

}  // namespace vantrel
