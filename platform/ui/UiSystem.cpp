#include "platform/ui/UiSystem.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Selectable.h"

namespace vantrel {

UiSystem& UiSystem::Get() {
    return Engine::CurrentSystem<UiSystem>();
}

namespace {
int Depth(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}
}  // namespace

void UiSystem::SceneLoaded(Scene&) {
    canvases.Reserve(RoomLive);
    selectables.Reserve(RoomLive);
    sprite_renderers.Reserve(RoomLive);
    text_meshes.Reserve(RoomLive);
    // A tap's sorting of root canvases: a screen or popup opening in play adds one.
    root_scratch.reserve(root_scratch.size() + RoomLive);
}

void UiSystem::AfterLateUpdate(float) {
    // Outer grids first: a grid inside a cell of another takes its size from the outer layout.
    grids.StableSort([](const GridLayoutGroup* a, const GridLayoutGroup* b) {
        return Depth(a->gameObject()) < Depth(b->gameObject());
    });
    for (GridLayoutGroup* g : grids) g->Layout();
    for (Selectable* s : selectables) s->RefreshLook();
}

}  // namespace vantrel
