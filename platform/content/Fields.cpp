/*
 * Looks up declared fields by name, finds the object a reference should really point at, and
 * blends colours.
 */
#include "platform/content/Fields.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace vantrel {

const FieldRef* Fields::Find(std::string_view name) const {
    for (auto& f : list_)
        if (name == f.name) return &f;
    return nullptr;
}

// A target that already fits wins over a search. Otherwise a component stands for its game object,
// and the first fitting component in that object's order is taken, so a sibling component's id
// works too.
Object* ResolveRefTarget(Object* target, bool want_game_object, bool (*accepts)(Object*)) {
    if (!target) return nullptr;
    if (accepts(target)) return target;
    if (want_game_object) {
        if (auto* c = dynamic_cast<Component*>(target)) return &c->gameObject();
        return nullptr;
    }
    auto* object = dynamic_cast<GameObject*>(target);
    if (auto* c = dynamic_cast<Component*>(target)) object = &c->gameObject();
    if (!object) return nullptr;
    for (auto& c : object->components())
        if (accepts(c.get())) return c.get();
    return nullptr;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace vantrel
