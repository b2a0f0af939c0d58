#pragma once
// What is in play, found by walking the engine's scenes instead of by lists kept beside them.
#include <algorithm>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

// Every component of type T (subclasses included) on the objects of the engine's scenes, the active one and
// the one kept across loads, inactive objects included, in the order they woke. Ones that never woke (pool
// templates, objects never active) are left out.
template <class T>
std::vector<T*> WokenComponents(Engine& engine = Engine::Get()) {
    std::vector<T*> found;
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (const auto& root : scene->roots())
            for (T* c : root->template GetComponentsInChildren<T>(true))
                if (c->wakeOrder() != 0) found.push_back(c);
    std::sort(found.begin(), found.end(), [](const T* a, const T* b) { return a->wakeOrder() < b->wakeOrder(); });
    return found;
}

}  // namespace vantrel
