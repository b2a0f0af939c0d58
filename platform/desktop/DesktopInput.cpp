#include "platform/desktop/DesktopInput.h"

#include <SDL2/SDL.h>

#include <utility>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Overlay.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

namespace {
// Finger ids: the mouse, then touches, then keys; all below the ids scripted presses use.
constexpr int MouseFinger = 1;
constexpr int FirstTouchFinger = 16;
constexpr int TouchFingerSpan = 1 << 20;
constexpr int FirstKeyFinger = FirstTouchFinger + TouchFingerSpan;
}  // namespace

const std::vector<DesktopInput::KeyTap>& DesktopInput::ButtonKeys() {
    static const std::vector<KeyTap> keys = {
        {SDLK_SPACE, "Jump"}, {SDLK_j, "Attack"}, {SDLK_k, "Fireball"}, {SDLK_e, "Eat"}, {SDLK_q, "Ally"}};
    return keys;
}

Overlay* DesktopInput::ActiveOverlay() const {
    for (Overlay* o : overlays_)
        if (o->Active()) return o;
    return nullptr;
}

glm::vec2 DesktopInput::ScreenSize() const {
    return glm::vec2(window_.DrawableSize());
}

glm::vec2 DesktopInput::FromWindow(int x, int y) const {
    glm::vec2 drawable = ScreenSize();
    glm::vec2 win = glm::vec2(window_.WindowSize());
    glm::vec2 scale(win.x > 0 ? drawable.x / win.x : 1.0f, win.y > 0 ? drawable.y / win.y : 1.0f);
    return {float(x) * scale.x, drawable.y - float(y) * scale.y};
}

glm::vec2 DesktopInput::FromTouch(float x, float y) const {
    glm::vec2 drawable = ScreenSize();
    return {x * drawable.x, (1.0f - y) * drawable.y};
}

int DesktopInput::FingerFor(SDL_FingerID id, bool create) {
    auto it = touch_ids_.find(id);
    if (it != touch_ids_.end()) return it->second;
    if (!create) return -1;
    int finger = FirstTouchFinger + next_touch_;
    next_touch_ = (next_touch_ + 1) % TouchFingerSpan;
    touch_ids_[id] = finger;
    return finger;
}

void DesktopInput::Down(int finger, glm::vec2 p) {
    if (Overlay* overlay = ActiveOverlay()) {
        presses_[finger] = {Owner::Overlay, overlay};
        overlay->PointerDown(p, ScreenSize());
        return;
    }
    presses_[finger] = {Owner::Game, nullptr};
    EventSystem::PointerDown(finger, p);
}

void DesktopInput::Move(int finger, glm::vec2 p) {
    auto it = presses_.find(finger);
    if (it == presses_.end() || it->second.owner != Owner::Game) return;
    EventSystem::PointerMove(finger, p);
}

void DesktopInput::Up(int finger, glm::vec2 p) {
    auto it = presses_.find(finger);
    if (it == presses_.end()) return;
    Press press = it->second;
    presses_.erase(it);
    if (press.owner == Owner::Game) {
        EventSystem::PointerUp(finger, p);
    } else if (press.overlay && press.overlay->Active()) {
        press.overlay->PointerUp(p, ScreenSize());
    }
}

void DesktopInput::ReleaseAll() {
    EventSystem::ReleaseAll();
    presses_.clear();
    touch_ids_.clear();
    key_presses_.clear();
    mouse_down_ = false;
    up_ = down_ = left_ = right_ = false;
    UpdateAxes();
}

void DesktopInput::UpdateAxes() {
    bool any = up_ || down_ || left_ || right_;
    // Written only while keys are in play (and once when the last lifts), so the on-screen stick keeps its
    // say.
    if (!any && !axes_set_) return;
    Input::SetAxis("Vertical", float(int(up_) - int(down_)));
    Input::SetAxis("Horizontal", float(int(right_) - int(left_)));
    axes_set_ = any;
}

void DesktopInput::KeyWidget(SDL_Keycode key, const char* widget, bool down, int slider_end) {
    if (!down) {
        auto it = key_presses_.find(key);
        if (it == key_presses_.end()) return;
        KeyPress press = it->second;
        key_presses_.erase(it);
        Up(press.finger, press.point);
        return;
    }
    if (key_presses_.count(key)) return;
    GameObject* object = GameObject::Find(widget);
    if (!object || !UiLayout::IsShown(*object)) return;
    auto frame = UiLayout::FrameOf(*object);
    if (!frame) return;
    UiRect rect = frame->ScreenRect();
    int finger = FirstKeyFinger + next_key_;
    next_key_ = (next_key_ + 1) % 1024;
    glm::vec2 point = rect.center();
    Down(finger, point);
    if (slider_end != 0) {
        // The slider: press its middle, then drag to the end the key asks for.
        Slider* slider = object->GetComponentInChildren<Slider>();
        SliderDirection dir = slider ? slider->direction : SliderDirection::BottomToTop;
        bool towards_max = slider_end > 0;
        switch (dir) {
            case SliderDirection::LeftToRight:
                point.x = towards_max ? rect.max.x : rect.min.x;
                break;
            case SliderDirection::RightToLeft:
                point.x = towards_max ? rect.min.x : rect.max.x;
                break;
            case SliderDirection::BottomToTop:
                point.y = towards_max ? rect.max.y : rect.min.y;
                break;
            case SliderDirection::TopToBottom:
                point.y = towards_max ? rect.min.y : rect.max.y;
                break;
        }
        Move(finger, point);
    }
    key_presses_[key] = {finger, point};
}

void DesktopInput::Key(const SDL_KeyboardEvent& e, bool down) {
    SDL_Keycode key = e.keysym.sym;
    if (down && e.repeat) return;
    if (key == SDLK_F12) {
        if (down) screenshot_requested_ = true;
        return;
    }
    if (InputField* field = InputField::Focused()) {
        // Typing goes to the field, not to the controls.
        if (!down) return;
        if (key == SDLK_BACKSPACE)
            field->Backspace();
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)
            field->Deselect();
        return;
    }
    // Under an overlay keys press nothing; releases still go through, so nothing held before it stays held.
    if (Overlay* overlay = ActiveOverlay(); overlay && down) {
        if (key == SDLK_ESCAPE) overlay->Back();
        return;
    }
    switch (key) {
        case SDLK_w:
        case SDLK_UP:
            up_ = down;
            UpdateAxes();
            return;
        case SDLK_s:
        case SDLK_DOWN:
            down_ = down;
            UpdateAxes();
            return;
        case SDLK_a:
        case SDLK_LEFT:
            left_ = down;
            UpdateAxes();
            return;
        case SDLK_d:
        case SDLK_RIGHT:
            right_ = down;
            UpdateAxes();
            return;
        case SDLK_ESCAPE:
            if (down) Input::PressBack();
            return;
        case SDLK_r:
        case SDLK_PAGEUP:
            KeyWidget(key, "HeightSlider", down, 1);
            return;
        case SDLK_f:
        case SDLK_PAGEDOWN:
            KeyWidget(key, "HeightSlider", down, -1);
            return;
        default:
            break;
    }
    for (const KeyTap& tap : ButtonKeys())
        if (tap.key == key) KeyWidget(key, tap.widget, down, 0);
}

void DesktopInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            mouse_down_ = true;
            Down(MouseFinger, FromWindow(e.button.x, e.button.y));
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) return;
            Move(MouseFinger, FromWindow(e.motion.x, e.motion.y));
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_)
                return;
            mouse_down_ = false;
            Up(MouseFinger, FromWindow(e.button.x, e.button.y));
            return;
        case SDL_FINGERDOWN:
            Down(FingerFor(e.tfinger.fingerId, true), FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERMOTION:
            if (int f = FingerFor(e.tfinger.fingerId, false); f >= 0)
                Move(f, FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP:
            if (int f = FingerFor(e.tfinger.fingerId, false); f >= 0) {
                touch_ids_.erase(e.tfinger.fingerId);
                Up(f, FromTouch(e.tfinger.x, e.tfinger.y));
            }
            return;
        case SDL_KEYDOWN:
            Key(e.key, true);
            return;
        case SDL_KEYUP:
            Key(e.key, false);
            return;
        case SDL_TEXTINPUT:
            if (InputField* field = InputField::Focused()) field->Type(e.text.text);
            return;
        default:
            return;
    }
}

}  // namespace vantrel
