#pragma once
// What a component inherits to hear pointers. The dispatcher finds the nearest object, from the one hit up
// through its ancestors, with a live component of the kind, and tells every such component on that object.
// Each handler returns whether it reacted (a non-interactable button does not), which scripted presses
// report.
#include <glm/vec2.hpp>

namespace vantrel {

struct PointerEvent {
    int finger = 0;
    // Screen pixels, origin bottom left.
    glm::vec2 position{0.0f};
    glm::vec2 press_position{0.0f};
    // Movement since the finger's previous event.
    glm::vec2 delta{0.0f};
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual bool OnPointerDown(const PointerEvent& e) = 0;
};

// The object that got the press hears the finger lift, wherever it lifts.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual bool OnPointerUp(const PointerEvent& e) = 0;
};

// A press and a release on the same object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual bool OnPointerClick(const PointerEvent& e) = 0;
};

// Every move of a finger that pressed the object, until it lifts.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual bool OnDrag(const PointerEvent& e) = 0;
};

}  // namespace vantrel
