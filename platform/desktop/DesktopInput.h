#pragma once
// Turns SDL's input into the game's: every finger (and the mouse, as one more finger) presses the UI through
// the pointer dispatch, and stays with what it pressed until it lifts; the keyboard sets the movement axes
// and taps the named on-screen buttons and the height slider exactly as a finger would. Escape is the back
// key, F12 asks for a screenshot. While an overlay is up it takes the presses and the back key instead.
// Gamepads (SDL's game-controller API, plugged in and out at any time) drive the same axes and buttons: the
// left stick steers, the triggers or the right stick fly up and down, A jumps, B bites, X casts, Y eats, a
// shoulder calls an ally, Start or Back is the back key; the D-pad moves a focus over the buttons on screen
// and A presses the focused one, so every menu is reachable without a mouse.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/base/Object.h"
#include "platform/ui/UiLayout.h"

namespace vantrel {

class DesktopWindow;
class GameObject;
class Overlay;

class DesktopInput {
public:
    explicit DesktopInput(DesktopWindow& window) : window_(window) {}

    // Checked in order; the first active one takes input.
    void AddOverlay(Overlay& overlay) { overlays_.push_back(&overlay); }
    void Handle(const SDL_Event& event);
    // Lifts every finger and key without clicks and returns the axes to rest (focus lost).
    void ReleaseAll();

    bool TakeScreenshotRequest() { return std::exchange(screenshot_requested_, false); }

    // The keys that tap widgets by object name.
    struct KeyTap {
        SDL_Keycode key;
        const char* widget;
    };
    static const std::vector<KeyTap>& ButtonKeys();
    struct PadTap {
        SDL_GameControllerButton button;
        const char* widget;
    };
    static const std::vector<PadTap>& PadButtons();
    int PadCount() const { return int(pads_.size()); }
    ~DesktopInput();

private:
    enum class Owner { Game, Overlay };
    struct Press {
        Owner owner;
        Overlay* overlay = nullptr;
    };
    struct KeyPress {
        int finger;
        glm::vec2 point;
    };

    Overlay* ActiveOverlay() const;
    glm::vec2 ScreenSize() const;
    glm::vec2 FromWindow(int x, int y) const;
    glm::vec2 FromTouch(float x, float y) const;
    void Down(int finger, glm::vec2 p);
    void Move(int finger, glm::vec2 p);
    void Up(int finger, glm::vec2 p);
    void Key(const SDL_KeyboardEvent& key, bool down);
    void KeyWidget(SDL_Keycode key, const char* widget, bool down, int slider_end);
    void KeyObject(SDL_Keycode key, GameObject* object, bool down, int slider_end);
    void UpdateAxes();
    void PadAdded(int device_index);
    void PadRemoved(SDL_JoystickID id);
    void PadButton(const SDL_ControllerButtonEvent& e, bool down);
    void PadAxis(const SDL_ControllerAxisEvent& e);
    // Moves the focus to the nearest shown button that way; true when one took it.
    bool MoveFocus(glm::vec2 way);
    GameObject* Focused();
    void SetFocus(GameObject* object);

    int FingerFor(SDL_FingerID id, bool create);

    DesktopWindow& window_;
    std::vector<Overlay*> overlays_;
    std::map<int, Press> presses_;
    std::map<SDL_FingerID, int> touch_ids_;
    std::map<SDL_Keycode, KeyPress> key_presses_;
    int next_touch_ = 0;
    int next_key_ = 0;
    bool mouse_down_ = false;
    bool up_ = false, down_ = false, left_ = false, right_ = false;
    bool axes_set_ = false;
    bool screenshot_requested_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    glm::vec2 pad_stick_{0.0f};
    int pad_climb_ = 0;  // -1 down, 0 none, +1 up: the slider end held by the pad
    Ref<GameObject> focus_;
    std::vector<UiNode> focus_nodes_;
};

}  // namespace vantrel
