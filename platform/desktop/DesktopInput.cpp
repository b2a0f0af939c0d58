/*
 * Handle is the way in for SDL's events. Presses from the mouse, touches, keys and pads become
 * numbered fingers that go through Down, Move and Up. Down notes in presses_ whether an overlay or
 * the game took the press, and Move and Up go by that note, so a press ends with the owner it
 * began with. KeyObject turns a held key or pad button into such a finger and keeps its number and
 * point in key_presses_ for the release. Movement keys and the left stick bypass fingers and meet
 * in UpdateAxes.
 */
#include "platform/desktop/DesktopInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/Overlay.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

namespace {
// Finger ids: the mouse, then touches, then keys; all below the ids scripted presses use.
constexpr int MouseFinger = 1;
constexpr int FirstTouchFinger = 16;
// Touch fingers run from 16 to 1048591, because FingerFor wraps its counter at this span; key
// fingers start right after, at 1048592, so the two cannot meet.
constexpr int TouchFingerSpan = 1 << 20;
constexpr int FirstKeyFinger = FirstTouchFinger + TouchFingerSpan;

// Stick travel that reads as rest, and trigger travel that counts as held.
constexpr float StickDeadZone = 0.25f;
constexpr float TriggerHeld = 0.4f;
// Pad presses share the keys' bookkeeping under codes no key has.
constexpr SDL_Keycode PadKey(int button) {
    // SDL numbers its buttons from 0, so A becomes -1000 and B -1001, below the two special codes
    // that follow.
    return SDL_Keycode(-1000 - button);
}
constexpr SDL_Keycode PadClimbKey = -900;
constexpr SDL_Keycode PadFocusKey = -901;
// SDL's own key codes are not negative, so one bound separates them from the pad's codes.
bool IsPadKey(SDL_Keycode key) {
    return key <= PadClimbKey;
}

// Clamps because raw -32768 would fall just below -1, then stretches the travel outside the dead
// zone over the full range, so motion starts from 0 without a jump: 0.625 of the travel gives
// (0.625 - 0.25) / 0.75 = 0.5.
float StickValue(Sint16 raw) {
    float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < StickDeadZone) return 0.0f;
    return (v - std::copysign(StickDeadZone, v)) / (1.0f - StickDeadZone);
}
}  // namespace

// Both shoulders name one widget but have different PadKey codes, so their presses are recorded
// separately.
const std::vector<DesktopInput::PadTap>& DesktopInput::PadButtons() {
    static const std::vector<PadTap> buttons = {{SDL_CONTROLLER_BUTTON_A, "Jump"},
                                                {SDL_CONTROLLER_BUTTON_B, "Attack"},
                                                {SDL_CONTROLLER_BUTTON_X, "Fireball"},
                                                {SDL_CONTROLLER_BUTTON_Y, "Eat"},
                                                {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Ally"},
                                                {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Ally"}};
    return buttons;
}

// Closes the pads still connected; PadRemoved has already closed and erased the ones unplugged
// earlier.
DesktopInput::~DesktopInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

// Key reads this table last, so a key that its switch already handles would have no effect here.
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

// SDL counts window points from the top, the UI counts drawable pixels from the bottom. With an
// 800x600 window and a 1600x1200 drawable, (200, 150) becomes (400, 900). A window side of 0
// scales by 1 to avoid dividing by zero.
glm::vec2 DesktopInput::FromWindow(int x, int y) const {
    glm::vec2 drawable = ScreenSize();
    glm::vec2 win = glm::vec2(window_.WindowSize());
    glm::vec2 scale(win.x > 0 ? drawable.x / win.x : 1.0f, win.y > 0 ? drawable.y / win.y : 1.0f);
    return {float(x) * scale.x, drawable.y - float(y) * scale.y};
}

// SDL gives touches as fractions of the window from its top left: (0.5, 0.25) on a 1600x1200
// drawable is (800, 900).
glm::vec2 DesktopInput::FromTouch(float x, float y) const {
    glm::vec2 drawable = ScreenSize();
    return {x * drawable.x, (1.0f - y) * drawable.y};
}

// Maps SDL's 64-bit touch id to a small finger number. Without create, an unknown id gives -1,
// which is how Handle ignores a touch that ReleaseAll has already dropped.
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

// A drag begun on the game goes on reaching it even if an overlay opens meanwhile; overlays are
// sent no moves.
void DesktopInput::Move(int finger, glm::vec2 p) {
    auto it = presses_.find(finger);
    if (it == presses_.end() || it->second.owner != Owner::Game) return;
    EventSystem::PointerMove(finger, p);
}

void DesktopInput::Up(int finger, glm::vec2 p) {
    auto it = presses_.find(finger);
    if (it == presses_.end()) return;
    // Copied and erased before delivery, so whatever the release sets off may change presses_
    // without leaving a dead iterator in use here.
    Press press = it->second;
    presses_.erase(it);
    // A press that began on an overlay does not fall through to the game: if that overlay has
    // closed since, the release is dropped.
    if (press.owner == Owner::Game) {
        EventSystem::PointerUp(finger, p);
    } else if (press.overlay && press.overlay->Active()) {
        press.overlay->PointerUp(p, ScreenSize());
    }
}

// Clearing the records also disarms the releases SDL may still send: the mouse's fails the
// mouse_down_ test, a touch's gets -1 and a key's finds no entry. The D-pad focus is kept.
void DesktopInput::ReleaseAll() {
    EventSystem::ReleaseAll();
    presses_.clear();
    touch_ids_.clear();
    key_presses_.clear();
    mouse_down_ = false;
    up_ = down_ = left_ = right_ = false;
    pad_stick_ = glm::vec2(0.0f);
    pad_climb_ = 0;
    // Has to come after the resets: if the axes were in use, this writes 0 to both once and then
    // leaves them alone.
    UpdateAxes();
}

void DesktopInput::UpdateAxes() {
    bool any = up_ || down_ || left_ || right_ || pad_stick_.x != 0 || pad_stick_.y != 0;
    // Written only while keys or a stick are in play (and once when the last lets go), so the on-screen stick
    // keeps its say.
    if (!any && !axes_set_) return;
    // Keys and stick add up within -1 to 1: Up held with the stick at 0.5 makes 1.5, written as 1.
    // Opposite keys cancel to 0 but still count as in play.
    Input::SetAxis("Vertical", std::clamp(float(int(up_) - int(down_)) + pad_stick_.y, -1.0f, 1.0f));
    Input::SetAxis("Horizontal", std::clamp(float(int(right_) - int(left_)) + pad_stick_.x, -1.0f, 1.0f));
    axes_set_ = any;
}

// The added event carries a device index, while removal and axis events carry the instance id, so
// pads_ is keyed by the latter. Joysticks SDL has no controller mapping for are ignored.
void DesktopInput::PadAdded(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) {
        Log::Warning(Str("Gamepad ", device_index, " does not open: ", SDL_GetError()));
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (!pads_.emplace(id, pad).second) {
        // Already open: SDL counts the second open, so close it once.
        SDL_GameControllerClose(pad);
        return;
    }
    const char* name = SDL_GameControllerName(pad);
    Log::Info(Str("Gamepad connected: ", name ? name : "unnamed"));
}

void DesktopInput::PadRemoved(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    Log::Info("Gamepad disconnected");
    // Whatever it held lets go, as a lifted finger would.
    std::vector<SDL_Keycode> held;
    // The codes are gathered first because KeyWidget erases from key_presses_, which must not
    // happen during this loop.
    for (auto& [key, press] : key_presses_)
        if (IsPadKey(key)) held.push_back(key);
    for (SDL_Keycode key : held) KeyWidget(key, nullptr, false, 0);
    pad_stick_ = glm::vec2(0.0f);
    pad_climb_ = 0;
    UpdateAxes();
}

void DesktopInput::PadAxis(const SDL_ControllerAxisEvent& e) {
    const float v = StickValue(e.value);
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            pad_stick_.x = v;
            UpdateAxes();
            return;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // SDL's sticks read down as positive.
            pad_stick_.y = -v;
            UpdateAxes();
            return;
        default:
            break;
    }
    // Up and down come from either trigger or the right stick, whichever pad moved last.
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.which);
    if (!pad) return;
    const float up_trigger = float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f;
    const float down_trigger = float(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f;
    const float right_y = StickValue(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    // Up is tested first, so it wins when both triggers are held. The right stick has to pass 0.5
    // after StickValue's stretch, which is 0.625 of its real travel; negative is up, as SDL reads
    // it.
    int climb = up_trigger > TriggerHeld || right_y < -0.5f ? 1 : down_trigger > TriggerHeld || right_y > 0.5f ? -1 : 0;
    if (climb == pad_climb_) return;
    // Axis events stream in while a trigger moves, so just a change of direction gets this far.
    // The old press must go first, since KeyObject ignores a press under a code already held.
    if (pad_climb_ != 0) KeyWidget(PadClimbKey, nullptr, false, 0);
    pad_climb_ = climb;
    if (climb != 0) KeyWidget(PadClimbKey, "HeightSlider", true, climb);
}

// The button may have been hidden or disabled since the D-pad chose it, so it is checked again at
// each use and the focus dropped if it no longer qualifies.
GameObject* DesktopInput::Focused() {
    GameObject* object = focus_.get();
    if (!object) return nullptr;
    auto* button = object->GetComponent<Button>();
    if (button && button->IsInteractable() && UiLayout::IsShown(*object)) return object;
    SetFocus(nullptr);
    return nullptr;
}

// The old highlight goes before the new one comes, so choosing the same object again leaves it
// lit. Null just clears the focus.
void DesktopInput::SetFocus(GameObject* object) {
    if (GameObject* old = focus_.get())
        if (auto* button = old->GetComponent<Button>()) {
            button->highlighted = false;
            button->RefreshLook();
        }
    focus_ = object;
    if (object)
        if (auto* button = object->GetComponent<Button>()) {
            button->highlighted = true;
            button->RefreshLook();
        }
}

// way is a unit step along one axis, with y up. If no button qualifies, the focus stays where it
// is.
bool DesktopInput::MoveFocus(glm::vec2 way) {
    UiLayout::Collect(focus_nodes_);
    GameObject* current = Focused();
    std::optional<UiRect> at;
    if (current)
        if (auto frame = UiLayout::FrameOf(*current)) at = frame->ScreenRect();
    // Without a focus the first press takes the button nearest the middle of the screen.
    const glm::vec2 from = at ? at->center() : ScreenSize() * 0.5f;
    GameObject* best = nullptr;
    float best_score = 0;
    for (const UiNode& node : focus_nodes_) {
        auto* button = node.object->GetComponent<Button>();
        if (!button || !button->IsInteractable() || node.object == current) continue;
        if (node.rect.size().x <= 0 || node.rect.size().y <= 0) continue;
        glm::vec2 d = node.rect.center() - from;
        float score = glm::length(d);
        if (current) {
            float along = glm::dot(d, way);
            // Drops buttons behind the focus or less than about a pixel ahead, so a press cannot
            // move sideways or back.
            if (along <= 1.0f) continue;
            // The sideways offset counts double, favouring buttons in line. Going right, an offset
            // of (100, 20) scores 100 + 40 = 140 and beats the nearer (60, 50), which scores 60 +
            // 100 = 160.
            float across = std::abs(d.x * way.y - d.y * way.x);
            score = along + 2.0f * across;
        }
        if (!best || score < best_score) {
            best = node.object;
            best_score = score;
        }
    }
    if (!best) return false;
    SetFocus(best);
    return true;
}

void DesktopInput::PadButton(const SDL_ControllerButtonEvent& e, bool down) {
    const auto button = SDL_GameControllerButton(e.button);
    // Under an overlay a press does nothing but go back. Releases carry on below, so a button held
    // since before it opened still lets go.
    if (Overlay* overlay = ActiveOverlay(); overlay && down) {
        if (button == SDL_CONTROLLER_BUTTON_START || button == SDL_CONTROLLER_BUTTON_BACK ||
            button == SDL_CONTROLLER_BUTTON_B)
            overlay->Back();
        return;
    }
    switch (button) {
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
            if (down) Input::PressBack();
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (down) MoveFocus({0, 1});
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (down) MoveFocus({0, -1});
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            if (down) MoveFocus({-1, 0});
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            if (down) MoveFocus({1, 0});
            return;
        default:
            break;
    }
    // A presses the focused button, when the D-pad chose one; otherwise it jumps.
    if (button == SDL_CONTROLLER_BUTTON_A) {
        if (!down) {
            // The release goes by the recorded press, not the present focus, which may have moved
            // since A went down. Without that record it falls through to let go of Jump.
            if (key_presses_.count(PadFocusKey)) {
                KeyWidget(PadFocusKey, nullptr, false, 0);
                return;
            }
        } else if (GameObject* focused = Focused()) {
            KeyObject(PadFocusKey, focused, true, 0);
            return;
        }
    }
    for (const PadTap& tap : PadButtons())
        if (tap.button == button) KeyWidget(PadKey(tap.button), tap.widget, down, 0);
}


// The name is looked up on the press alone; a release works from the recorded finger and point,
// even if the widget has gone.
void DesktopInput::KeyWidget(SDL_Keycode key, const char* widget, bool down, int slider_end) {
    KeyObject(key, down && widget ? GameObject::Find(widget) : nullptr, down, slider_end);
}

// A slider_end of 0 is a plain press at the centre; above 0 drags on to the slider's maximum,
// below 0 to its minimum. A press that finds nothing shown leaves no record, so its release does
// nothing.
void DesktopInput::KeyObject(SDL_Keycode key, GameObject* object, bool down, int slider_end) {
    if (!down) {
        auto it = key_presses_.find(key);
        if (it == key_presses_.end()) return;
        KeyPress press = it->second;
        key_presses_.erase(it);
        Up(press.finger, press.point);
        return;
    }
    if (key_presses_.count(key)) return;
    if (!object || !UiLayout::IsShown(*object)) return;
    auto frame = UiLayout::FrameOf(*object);
    if (!frame) return;
    UiRect rect = frame->ScreenRect();
    int finger = FirstKeyFinger + next_key_;
    // Key fingers cycle through 1024 numbers, 1048592 to 1049615.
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
    // This is where the finger ended up, so a slider is let go at the end it was dragged to, not
    // back at its middle.
    key_presses_[key] = {finger, point};
}

// The order of the checks decides who gets a key: F12 works everywhere, then a focused text field,
// then an overlay, then the game.
void DesktopInput::Key(const SDL_KeyboardEvent& e, bool down) {
    // A phone's back key does what Escape does: back out of a field, an overlay or a screen.
    SDL_Keycode key = e.keysym.sym == SDLK_AC_BACK ? SDLK_ESCAPE : e.keysym.sym;
    if (down && e.repeat) return;
    if (key == SDLK_F12) {
        if (down) screenshot_requested_ = true;
        return;
    }
    if (InputField* field = InputField::Focused()) {
        // Typing goes to the field, not to the controls.
        if (!down) return;
        // Just the editing keys are handled here; the characters arrive as SDL_TEXTINPUT events.
        // Escape leaves the field without also pressing back.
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
            // SDL also reports touches as mouse events under this id; letting them in would press
            // twice for one touch.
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
                // Forgotten before the release is delivered, so if SDL uses the id again it gets a
                // new finger number.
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
        case SDL_CONTROLLERDEVICEADDED:
            PadAdded(e.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            PadRemoved(SDL_JoystickID(e.cdevice.which));
            return;
        case SDL_CONTROLLERBUTTONDOWN:
            PadButton(e.cbutton, true);
            return;
        case SDL_CONTROLLERBUTTONUP:
            PadButton(e.cbutton, false);
            return;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(e.caxis);
            return;
        case SDL_TEXTINPUT:
            if (InputField* field = InputField::Focused()) field->Type(e.text.text);
            return;
        default:
            return;
    }
}

}  // namespace vantrel
