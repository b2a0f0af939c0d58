#pragma once
// The UI's state in the current engine: what is live (canvases, layout groups, selectables, world sprites and
// texts), the screen size and the fingers down. After the game's late update it lays out grids and refreshes
// the looks of selectables, so what the renderer reads after a frame is settled.
#include <algorithm>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/base/TrackedList.h"
#include "platform/base/Object.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

class Canvas;
class EventSystem;
class GameObject;
class GridLayoutGroup;
class InputField;
class Selectable;
class SpriteRenderer;
class TextMesh;

struct Finger {
    int id = 0;
    // The objects whose handlers got the press, will get a click, and get the drags.
    Ref<GameObject> press;
    Ref<GameObject> click;
    Ref<GameObject> drag;
    glm::vec2 position{0.0f};
    glm::vec2 press_position{0.0f};
    // The widget a scripted press was made on, so the scripted release finds its finger.
    Ref<GameObject> scripted_on;
};

class UiSystem : public EngineSystem {
public:
    static UiSystem& Get();

    void AfterLateUpdate(float dt) override;
    void SceneLoaded(Scene& scene) override;
    // Room taken in the lists of live UI once a scene is built: popups coming into play join without the heap.
    static constexpr size_t RoomLive = 64;

    glm::vec2 screen_size{1920.0f, 1080.0f};
    // Left, top, right, bottom, in pixels.
    glm::vec4 safe_insets{0.0f};
    // Live components, in the order they went live; each leaves its list when it stops being live.
    TrackedList<Canvas> canvases;
    TrackedList<GridLayoutGroup> grids;
    TrackedList<Selectable> selectables;
    TrackedList<SpriteRenderer> sprite_renderers;
    TrackedList<TextMesh> text_meshes;
    TrackedList<EventSystem> event_systems;
    Ref<InputField> focused;

    std::vector<Finger> fingers;
    int next_script_finger = 0;

    // Reused by the pointer hit test and the layout walk, which call no game code.
    std::vector<UiNode> hit_nodes;
    std::vector<Canvas*> root_scratch;
};

}  // namespace vantrel
