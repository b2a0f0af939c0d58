#pragma once
// Shows the local ad SDK's full-screen advert while one is up: a panel with what kind of advert it is and how
// long until it counts as watched, and a close button (the back key closes it too).
#include "platform/desktop/Overlay.h"
#include "platform/ui/RectTransform.h"

namespace vantrel {

class LocalAdSdk;

class AdOverlay : public Overlay {
public:
    bool Active() const override;
    void Draw(UiRenderer& ui, glm::vec2 screen) override;
    void PointerDown(glm::vec2 point, glm::vec2 screen) override;
    void PointerUp(glm::vec2 point, glm::vec2 screen) override;
    void Back() override;

    static UiRect CloseButton(glm::vec2 screen);

private:
    static LocalAdSdk* Sdk();
    bool close_pressed_ = false;
};

}  // namespace vantrel
