#include "platform/scene/SceneManager.h"

#include <future>
#include <vector>

#include "platform/base/Log.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Engine.h"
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

    void BeginFrame(float) override {
        for (auto it = loads.begin(); it != loads.end();) {
            AsyncOperation& op = *it->op;
            if (it->parsed.valid() && SceneManager::WaitForLoads) it->parsed.wait();
            if (it->parsed.valid() && it->parsed.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                std::shared_ptr<SceneBuilder::Parsed> parsed = it->parsed.get();
                // A scene that cannot be built must not tear down the one being played.
                if (std::string problem = SceneBuilder::ParseProblem(*parsed); !problem.empty()) {
                    Log::Error(Str("Scene '", op.name_, "' not loaded: ", problem, "; staying in '",
                                   Engine::Get().activeScene().name(), "'"));
                    op.failed_ = true;
                    op.done_ = true;
                    it = loads.erase(it);
                    continue;
                }
                op.parsed_ = std::move(parsed);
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
// One per engine: loads still running when a world ends go with its engine and never switch the next one's
// scene.
SceneManagerSystem& System() {
    return Engine::CurrentSystem<SceneManagerSystem>();
}
}  // namespace

void SceneManager::LoadScene(std::string_view name) {
    std::string n(name);
    // Read now, so that a missing or broken scene is refused before the current one is torn down.
    std::shared_ptr<SceneBuilder::Parsed> parsed = SceneBuilder::ParseScene(n);
    if (std::string problem = SceneBuilder::ParseProblem(*parsed); !problem.empty()) {
        Log::Error(
            Str("Scene '", n, "' not loaded: ", problem, "; staying in '", GetActiveScene().name(), "'"));
        return;
    }
    Engine::Get().RequestSceneSwitch(n,
                                     [parsed](Scene& scene) { SceneBuilder::BuildParsed(scene, *parsed); });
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
