/*
 * Stores named axes, buttons and the back key for the current engine and turns presses into
 * signals lasting one frame. Setters change values and held states at once, but only mark a press
 * as pending. BeginFrame makes it current and EndFrame clears it, so readers see the same answer
 * throughout a frame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/scene/Engine.h"

namespace vantrel {

namespace {
// Presses made between frames, or during one, wait in `pending` and become this frame's at its start.
struct Edges {
    bool pending = false;
    bool now = false;
    void Promote() {
        now = pending;
        pending = false;
    }
};

struct VirtualAxis {
    std::string name;
    float value = 0;
};

struct VirtualButton {
    std::string name;
    bool held = false;
    Edges down, up;
};

class InputSystem : public EngineSystem {
public:
    std::vector<VirtualAxis> axes;
    std::vector<VirtualButton> buttons;
    Edges back;

    void BeginFrame(float) override {
        for (VirtualButton& b : buttons) b.down.Promote(), b.up.Promote();
        back.Promote();
    }
    void EndFrame() override {
        // Pending marks stay, so a press made during this frame shows in the next.
        for (VirtualButton& b : buttons) b.down.now = b.up.now = false;
        back.now = false;
    }

    template <class T>
    static T* Find(std::vector<T>& list, std::string_view name) {
        for (T& item : list)
            if (item.name == name) return &item;
        return nullptr;
    }
    // Adds the entry when it is missing. The reference holds only until the next addition, which
    // may move the vector's storage.
    template <class T>
    static T& Named(std::vector<T>& list, std::string_view name) {
        if (T* item = Find(list, name)) return *item;
        list.emplace_back().name = std::string(name);
        return list.back();
    }
};

InputSystem& System() {
    return Engine::CurrentSystem<InputSystem>();
}
}  // namespace

float Input::GetAxis(std::string_view name) {
    const VirtualAxis* a = InputSystem::Find(System().axes, name);
    return a ? a->value : 0.0f;
}

void Input::SetAxis(std::string_view name, float value) {
    // Clamping would not remove a NaN; infinities also become 0 instead of full deflection.
    if (!std::isfinite(value)) {
        Log::Warning(Str("Input: axis '", name, "' given ", value, "; set to 0"));
        value = 0;
    }
    InputSystem::Named(System().axes, name).value = std::clamp(value, -1.0f, 1.0f);
}

bool Input::GetButton(std::string_view name) {
    const VirtualButton* b = InputSystem::Find(System().buttons, name);
    return b && b->held;
}

bool Input::GetButtonDown(std::string_view name) {
    const VirtualButton* b = InputSystem::Find(System().buttons, name);
    return b && b->down.now;
}

bool Input::GetButtonUp(std::string_view name) {
    const VirtualButton* b = InputSystem::Find(System().buttons, name);
    return b && b->up.now;
}

void Input::SetButton(std::string_view name, bool held) {
    VirtualButton& b = InputSystem::Named(System().buttons, name);
    // Repeating the same state raises no new press. Going down and up between two frames leaves
    // both marks pending, so the next frame sees both while the button reads as not held.
    if (b.held == held) return;
    b.held = held;
    (held ? b.down : b.up).pending = true;
}

bool Input::BackPressed() {
    return System().back.now;
}
void Input::PressBack() {
    System().back.pending = true;
}

}  // namespace vantrel
