#pragma once
// State that belongs to the current engine: made on first use, plugged into that engine's frame hooks, and
// made afresh once another engine is current, so every test's World starts clean.
#include <memory>

#include "platform/base/Event.h"
#include "platform/scene/Engine.h"

namespace vantrel {

// T is an EngineSystem. Keep one EngineLocal per T as a function-local static.
template <class T>
class EngineLocal {
public:
    EngineLocal() = default;
    EngineLocal(const EngineLocal&) = delete;
    EngineLocal& operator=(const EngineLocal&) = delete;
    ~EngineLocal() { Drop(); }

    // Without an engine (start-up, shutdown) a stand-alone instance answers, joined to no frame.
    T& Get() {
        Engine* engine = Engine::Current();
        if (!engine) {
            if (!loose_) loose_ = std::make_unique<T>();
            return *loose_;
        }
        // An engine's address can be reused by the next one; the token expires with the engine itself.
        if (!value_ || engine_ != engine || !alive_.active()) Bind(*engine);
        return *value_;
    }

private:
    void Bind(Engine& engine) {
        Drop();
        value_ = std::make_unique<T>();
        engine_ = &engine;
        alive_ = engine.OnFrameEnd.Subscribe([] {});
        engine.AddSystem(value_.get());
    }
    void Drop() {
        if (value_ && alive_.active()) engine_->RemoveSystem(value_.get());
        alive_.Reset();
        value_.reset();
        engine_ = nullptr;
    }

    std::unique_ptr<T> value_;
    std::unique_ptr<T> loose_;
    Engine* engine_ = nullptr;
    Subscription alive_;
};

}  // namespace vantrel
