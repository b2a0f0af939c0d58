#include "platform/scene/SceneManager.h"

#include <future>
#include <vector>

#include "platform/content/SceneBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace vantrel {

// Watches background loads each frame and asks for the switch once a load is parsed and allowed.
class SceneManagerSystem : public EngineSystem {
public:
    struct Load {
        std::shared_ptr<AsyncOperation> op;
        std::future<std::shared_ptr<SceneBuilder::Parsed>> parsed;
    };
    std::vector<Load> loads;
    Engine* engine = nullptr;

    void BeginFrame(float) override {
        for (auto it = loads.begin(); it != loads.end();) {
            AsyncOperation& op = *it->op;
            if (it->parsed.valid() && it->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                op.parsed_ = it->parsed.get();
                op.progress_ = 0.9f;
            }
            if (op.parsed_ && op.allowSceneActivation && !op.switch_requested_) {
                op.switch_requested_ = true;
                std::shared_ptr<AsyncOperation> keep = it->op;
                Engine::Get().RequestSceneSwitch(op.name_, [keep](Scene& scene) {
                    SceneBuilder::BuildParsed(scene, *std::static_pointer_cast<SceneBuilder::Parsed>(keep->parsed_));
                    keep->progress_ = 1.0f;
                    keep->done_ = true;
                    keep->parsed_.reset();
                });
                it = loads.erase(it);
                continue;
            }
            ++it;
        }
    }
};

namespace {
SceneManagerSystem& System() {
    static SceneManagerSystem system;
    Engine& e = Engine::Get();
    if (system.engine != &e) {
        system.loads.clear();
        system.engine = &e;
    }
    e.AddSystem(&system);
    return system;
}
}  // namespace

void SceneManager::LoadScene(std::string_view name) {
    std::string n(name);
    Engine::Get().RequestSceneSwitch(n, [n](Scene& scene) { SceneBuilder::LoadScene(scene, n); });
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = std::string(name);
    SceneManagerSystem& system = System();
    std::string n(name);
    system.loads.push_back({op, std::async(std::launch::async, [n] { return SceneBuilder::ParseScene(n); })});
    return op;
}

Scene& SceneManager::GetActiveScene() { return Engine::Get().activeScene(); }

}  // namespace vantrel
