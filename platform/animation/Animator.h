#pragma once
// Plays an animator controller on a scene object: game code sets parameters, transitions move between states,
// states run their behaviours' callbacks and send their clip events to the object as messages. Advanced once
// per frame after the game's Update and routines, on scaled time.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

class AnimatorSystem;
class Engine;

// A parameter name with its id worked out once, when the program is compiled, and kept for messages:
// `constexpr AnimatorParam Idle{"Idle"};` then `anim->SetBool(Idle, true)`.
struct AnimatorParam {
    consteval AnimatorParam(std::string_view parameter) : name(parameter), id(AnimatorHash(parameter)) {}
    std::string_view name;
    int id;
};
class StateMachineBehaviour;

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    Asset<AnimatorController> controller;
    // Playback rate of every state; 0 freezes clip time and events (transitions on conditions still fire).
    float speed = 1;
    // Otherwise an animator restarts in the default state whenever it is enabled again (pooled objects come
    // back fresh). Parameters are kept either way.
    bool keep_state_on_disable = false;
    // Plays on through a pause (time scale 0), as a death that the lose screen stops the game for; set by code.
    bool unscaled_time = false;
    bool HasParameter(std::string_view name) const;
    // Takes its controller's tables now rather than when it first wakes: a copy resting in a pool is then
    // ready, and its first hand-out in play takes no heap for them.
    void Prepare() { Bound(); }

    void Visit(Fields& f) override;
    // The controller's clip events go to this object: each one no component here takes is refused at load.
    void CheckMessages(MessageCheck& check) override;

    // Ids for the per-frame calls: `static constexpr int kSpeed = Animator::StringToHash("Speed");`
    static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }

    // An unknown name or a parameter of another type is reported once per name and controller, then ignored;
    // getters then give 0 or false.
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value, name); }
    void SetFloat(int id, float value) { SetFloat(id, value, {}); }
    void SetFloat(AnimatorParam p, float value) { SetFloat(p.id, value, p.name); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name), name); }
    float GetFloat(int id) const { return GetFloat(id, {}); }
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value, name); }
    void SetInteger(int id, int value) { SetInteger(id, value, {}); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name), name); }
    int GetInteger(int id) const { return GetInteger(id, {}); }
    // Bool calls also read and write triggers.
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value, name); }
    void SetBool(int id, bool value) { SetBool(id, value, {}); }
    void SetBool(AnimatorParam p, bool value) { SetBool(p.id, value, p.name); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name), name); }
    bool GetBool(int id) const { return GetBool(id, {}); }
    // A trigger stays set until a transition that tests it is taken, or until it is reset.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), true, name); }
    void SetTrigger(int id) { SetTrigger(id, true, {}); }
    void SetTrigger(AnimatorParam p) { SetTrigger(p.id, true, p.name); }
    void ResetTrigger(std::string_view name) { SetTrigger(StringToHash(name), false, name); }
    void ResetTrigger(int id) { SetTrigger(id, false, {}); }

    // Leaves the current state and enters this one now (exit callbacks, then enter callbacks), at a
    // normalized time; playing the current state restarts it. Only while the animator is active and enabled.
    void Play(std::string_view state, float normalized_time = 0) {
        Play(StringToHash(state), normalized_time, state);
    }
    void Play(int state_hash, float normalized_time = 0) { Play(state_hash, normalized_time, {}); }
    bool HasState(std::string_view state) const { return HasState(StringToHash(state)); }
    bool HasState(int state_hash) const;

    // Empty (no name, length 0) without a controller.
    AnimatorStateInfo GetCurrentStateInfo() const;
    // True while the look still blends from the previous state (a transition's duration); the logic has
    // already switched.
    bool IsInTransition() const { return blend_left_ > 0; }

    // Whether states drive the poses of child transforms, for the current engine. Off in headless runs (only
    // timing and events matter there); the desktop host turns it on for its engine.
    static void SetApplyPoses(bool apply);
    static bool ApplyPoses();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class AnimatorSystem;
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };
    enum class Want { Float, Int, Bool, Trigger };
    enum class Phase { Enter, Update, Exit };
    struct PoseTarget {
        Ref<Transform> transform;
        bool resolved = false;
        glm::vec3 from_position{0.0f};
        glm::quat from_rotation{1, 0, 0, 0};
        glm::vec3 from_scale{1.0f};
    };

    void SetFloat(int id, float value, std::string_view name);
    float GetFloat(int id, std::string_view name) const;
    void SetInteger(int id, int value, std::string_view name);
    int GetInteger(int id, std::string_view name) const;
    void SetBool(int id, bool value, std::string_view name);
    bool GetBool(int id, std::string_view name) const;
    void SetTrigger(int id, bool value, std::string_view name);
    void Play(int state_hash, float normalized_time, std::string_view name);

    // The controller in play, bound afresh when the field changed (never in the middle of a callback).
    const AnimatorController* Bound() const;
    void Bind();
    void EnterDefault();
    int Slot(int id, std::string_view name, Want want) const;
    void ReportNoController() const;

    // The system's per-frame step.
    void Advance(float dt);
    double Rate() const;
    int PickTransition(double from, double to, double& leave_at) const;
    bool ExitPoint(float exit_time, bool loop, double from, double to, double& at) const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    // These call out to game code; each returns false when that code destroyed or disabled the animator or
    // moved it to another state, so the caller stops touching the old state (or `this`).
    bool TakeTransition(const AnimatorController::Transition& t);
    bool ChangeState(int to, double normalized_time);
    bool RunCallbacks(Phase phase);
    bool FireEvents(double from, double to);
    AnimatorStateInfo Info() const;

    Transform* PoseTransform(int target);
    void CapturePose();
    void ApplyPose();

    std::shared_ptr<const AnimatorController> bound_;
    std::vector<Value> values_;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours_;
    std::vector<PoseTarget> pose_targets_;
    int state_ = -1;
    double time_ = 0;  // normalized time in the current state
    bool pending_enter_ = false;  // the state's enter callbacks run at the next step
    bool include_start_ = false;  // events exactly at time_ have not fired yet
    bool exiting_ = false;
    uint32_t serial_ = 0;  // counts state changes and rebinds
    uint64_t entered_frame_ = 0;
    float blend_left_ = 0;
    float blend_duration_ = 0;
    int callback_depth_ = 0;
    bool counted_unscaled_ = false;
    TrackedSlot system_slot_;
    AnimatorSystem* system_ = nullptr;  // the one whose list it is in while live
    mutable bool reported_no_controller_ = false;
    bool reported_inactive_ = false;
};

}  // namespace vantrel
