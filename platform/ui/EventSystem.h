#pragma once
// Pointer dispatch for the current engine. A press goes to the topmost shown raycast-target graphic under the
// finger (canvas sorting order, then hierarchy order, later siblings on top) and from there to the nearest
// object with a handler; the finger belongs to that object until it lifts. A click is a press and a release
// on the same object. Screen points are pixels, origin bottom left, +Y up.
//
// Scripts press widgets by object: the tap lands on the middle of the widget's rectangle and counts only when
// it would reach that widget (hidden, covered, off-screen or zero-sized widgets do nothing). Every call returns whether
// anything reacted. Placing an EventSystem component in a scene marks that it takes pointer input; the
// dispatch itself works without one.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/base/TrackedList.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace vantrel {

class GameObject;

class EventSystem : public Component {
public:
    // The live EventSystem component, if any scene has one.
    static EventSystem* current();

    // 1920x1080 until the platform tells otherwise. Canvases scale to it.
    static void SetScreenSize(glm::vec2 size);
    static glm::vec2 ScreenSize();
    // The part of the screen clear of notches, rounded corners and system bars, as insets from the edges in
    // pixels (left, top, right, bottom); none until the platform says. Canvases that fit the safe area lay out
    // inside it.
    static void SetSafeInsets(float left, float top, float right, float bottom);
    // The safe rectangle in screen pixels (origin bottom left), never empty.
    static UiRect SafeArea();

    // Finger ids of the platform; ids from ScriptFingers up are the scripted presses'.
    static constexpr int ScriptFingers = 1 << 30;
    static bool PointerDown(int finger, glm::vec2 screen_point);
    static bool PointerMove(int finger, glm::vec2 screen_point);
    static bool PointerUp(int finger, glm::vec2 screen_point);
    // Lifts every finger without clicks, as when the game loses focus.
    static void ReleaseAll();
    static int FingersDown();

    static bool Click(GameObject& widget);
    static bool PointerDownOn(GameObject& widget);
    static bool PointerUpOn(GameObject& widget);

    // The topmost shown graphic that is a raycast target under the point.
    static GameObject* Raycast(glm::vec2 screen_point);

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel
