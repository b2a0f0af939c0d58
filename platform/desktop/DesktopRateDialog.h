#pragma once
// The rate-this-app question as a small dialog over the game: rate now, later, or never. The back key (or
// closing it any other way) answers later.
#include <functional>

#include "platform/desktop/Overlay.h"
#include "platform/rate/RateDialog.h"
#include "platform/ui/RectTransform.h"

namespace vantrel {

class DesktopRateDialog : public RateDialog, public Overlay {
public:
    void Present(std::function<void(RateChoice)> answer) override;

    bool Active() const override { return bool(answer_); }
    void Draw(UiRenderer& ui, glm::vec2 screen) override;
    void PointerDown(glm::vec2 point, glm::vec2 screen) override;
    void PointerUp(glm::vec2 point, glm::vec2 screen) override;
    void Back() override { Answer(RateChoice::Later); }

    // The buttons' rectangles: rate, later, never.
    static void Buttons(glm::vec2 screen, UiRect out[3]);

private:
    void Answer(RateChoice choice);
    std::function<void(RateChoice)> answer_;
    int pressed_ = -1;
};

}  // namespace vantrel
