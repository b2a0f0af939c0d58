/*
 * Carries out single script commands on the running game. Apply switches on the command's kind:
 * axis and key commands go straight to Input, while widget commands first find their target with
 * FindAny and then act through EventSystem or the Slider component. A missing widget or one that
 * is not a slider fails the command, but a widget that does not react only gets a log line, so the
 * script goes on.
 */
#include "platform/automation/RunnerControls.h"

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/system/Application.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"

namespace vantrel {

namespace {
// Depth first, a parent before its children, so when several objects share a name the first in
// tree order is returned.
GameObject* Search(const std::vector<std::unique_ptr<GameObject>>& list, const std::string& name) {
    for (auto& o : list) {
        if (o->name() == name) return o.get();
        if (GameObject* found = Search(o->children(), name)) return found;
    }
    return nullptr;
}

// The first segment may match at any depth and Transform::Find resolves the rest from there:
// "Canvas/Jump" looks for "Jump" from each "Canvas". If that fails the search goes on, so a later
// "Canvas" can still match. Expects a slash in `path`, which FindAny checks.
GameObject* SearchPath(const std::vector<std::unique_ptr<GameObject>>& list, const std::string& path) {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& o : list) {
        if (o->name() == head) {
            if (Transform* t = o->transform().Find(std::string_view(path).substr(slash + 1))) return &t->gameObject();
        }
        if (GameObject* found = SearchPath(o->children(), path)) return found;
    }
    return nullptr;
}

void Unreached(const char* verb, const std::string& name) {
    // Scripts press hidden widgets all the time; build the line only for someone who reads it.
    if (!Log::Wanted(LogLevel::Info)) return;
    Log::Info(Str(verb, " ", name, ": nothing reacted (the widget is hidden, covered or not interactable)"));
}
}  // namespace

void RunnerControls::Configure(std::optional<bool> development_build) {
    Application::OverrideDevelopmentBuild(development_build);
}

bool RunnerControls::QuitRequested() { return Application::quitRequested(); }

GameObject* RunnerControls::FindAny(const std::string& name) {
    Engine& e = Engine::Get();
    bool path = name.find('/') != std::string::npos;
    // The active scene goes first, so it wins when both scenes hold the name.
    for (Scene* scene : {&e.activeScene(), &e.persistentScene()}) {
        GameObject* found = path ? SearchPath(scene->roots(), name) : Search(scene->roots(), name);
        if (found) return found;
    }
    return nullptr;
}

bool RunnerControls::Apply(const ScriptCommand& c, std::string& error) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Axis:
            Input::SetAxis(c.name, c.value);
            return true;
        case Kind::Key:
            Input::PressBack();
            return true;
        case Kind::Press:
        case Kind::Down:
        case Kind::Up:
        case Kind::Slider: {
            GameObject* widget = FindAny(c.name);
            if (!widget) {
                error = "unknown widget '" + c.name + "'";
                return false;
            }
            if (c.kind == Kind::Press) {
                if (!EventSystem::Click(*widget)) Unreached("press", c.name);
            } else if (c.kind == Kind::Down) {
                if (!EventSystem::PointerDownOn(*widget)) Unreached("down", c.name);
            } else if (c.kind == Kind::Up) {
                if (!EventSystem::PointerUpOn(*widget)) Unreached("up", c.name);
            } else {
                auto* slider = widget->GetComponent<Slider>();
                if (!slider) {
                    error = "'" + c.name + "' is not a slider";
                    return false;
                }
                // SetValue is called directly, not through EventSystem, so hidden and
                // non-interactable sliders are filtered out here.
                if (!widget->activeInHierarchy() || !slider->IsInteractable()) {
                    Unreached("slider", c.name);
                } else {
                    slider->SetValue(c.value);
                }
            }
            return true;
        }
        // ScriptPlayer handles these two itself before it would call Apply.
        case Kind::Wait:
        case Kind::Dump:
            return true;
    }
    return true;
}

}  // namespace vantrel
