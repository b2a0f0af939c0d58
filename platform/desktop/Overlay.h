#pragma once
// A full-screen layer the desktop puts over the game (an advert, a dialog): while it is up it is drawn on top
// and takes every new press and the back key, so the game's controls beneath cannot be worked.
#include <glm/vec2.hpp>

namespace vantrel {

class UiRenderer;

class Overlay {
public:
    virtual ~Overlay() = default;
    virtual bool Active() const = 0;
    virtual void Draw(UiRenderer& ui, glm::vec2 screen) = 0;
    // Screen pixels, origin bottom left.
    virtual void PointerDown(glm::vec2 point, glm::vec2 screen) = 0;
    virtual void PointerUp(glm::vec2 point, glm::vec2 screen) = 0;
    virtual void Back() = 0;
};

}  // namespace vantrel
