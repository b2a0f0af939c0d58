/*
 * Steps animation state machines along normalized clip time, where 1 is a full pass of the state's
 * clip. An engine's AnimatorSystem calls Advance on its enlisted animators. Advance runs pending
 * enter callbacks, picks at most one transition, sends the clip events passed, runs update
 * callbacks and then writes poses. Public calls reach the controller's tables through Bound(),
 * which rebinds after the controller field changed. Callbacks and messages may replay, disable or
 * destroy the animator, so steps that call out return false to stop their callers, guided by
 * serial_ and a Ref to the animator.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/StateMachineBehaviour.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace vantrel {

VANTREL_COMPONENT(Animator);

namespace {

// A frame never plays more than this many passes through a clip (huge speeds, tiny clips): beyond it the
// clip time jumps ahead instead of sending thousands of events.
constexpr double MaxPassesPerFrame = 64;

// Keys that keep the once-per-controller reports of states and pose paths apart from those of parameters.
constexpr int StateReport = 0x5a7e;
constexpr int PoseReport = 0x9053;
// Mixed by XOR into the hash of an event's message, for events that no component took.
constexpr int EventReport = 0xe7e4;

// Sample and ApplyPose call both overloads by the same name: positions and scales blend in a
// straight line, rotations by slerp. From 2 to 6 at t 0.25 gives 3.
glm::vec3 Blend(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
glm::quat Blend(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); }

// Needs at least one key, sorted by fraction. Before the first key and after the last the end
// values hold. With keys at 0.2 and 0.6, phase 0.3 blends a quarter of the way.
template <class T>
T Sample(const std::vector<AnimatorController::Key<T>>& keys, float phase) {
    if (phase <= keys.front().fraction) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        // Two keys at one fraction make a jump: exactly there the earlier key's value shows, and
        // just past it the blend starts from the later one.
        if (phase > b.fraction) continue;
        float span = b.fraction - a.fraction;
        return span > 0 ? Blend(a.value, b.value, (phase - a.fraction) / span) : b.value;
    }
    return keys.back().value;
}

}  // namespace

// Steps every live animator of its engine once a frame; animators leave its list when they are disabled or
// destroyed. Each engine has its own, made the first time an animator is enabled in it.
class AnimatorSystem final : public EngineSystem {
public:
    static AnimatorSystem& Get() { return Engine::CurrentSystem<AnimatorSystem>(); }

    // Switches pose writing for this engine's animators; Advance and TakeTransition read it.
    bool apply_poses = false;

    // counted_unscaled_ remembers that this animator was counted, since unscaled_time may change
    // while it is enlisted. Remove then takes off exactly what was added here.
    void Add(Animator& a) {
        a.system_ = this;
        animators_.Add(&a, a.system_slot_);
        if (a.unscaled_time && !a.counted_unscaled_) {
            a.counted_unscaled_ = true;
            ++unscaled_count_;
        }
    }

    // Works from the animator's own system_ and not from Get(), so it does not matter which engine
    // is current. A second call, as from the destructor after a disable, subtracts nothing.
    static void Remove(Animator& a) {
        a.system_slot_.Leave();
        if (a.counted_unscaled_ && a.system_) --a.system_->unscaled_count_;
        a.counted_unscaled_ = false;
        a.system_ = nullptr;
    }

    // After Update and the routines, so parameters written this frame are seen; never while paused, except
    // the animators that run on the unscaled clock.
    void AfterUpdate(float dt) override {
        const float real_dt = Time::unscaledDeltaTime();
        // Written as negated comparisons so that a NaN step also counts as no time.
        if (!(dt > 0) && !(real_dt > 0)) return;
        // Animators enabled during the pass start next frame; those removed are skipped.
        animators_.ForEach([dt, real_dt](Animator* a) {
            // With the game paused dt is 0, so scaled animators are not advanced at all and their
            // pending enter callbacks wait too.
            const float step = a->unscaled_time ? real_dt : dt;
            if (step > 0) a->Advance(step);
        });
    }

    // The scene's animators, asleep ones too, take their controller's tables now: a popup or a creature
    // woken in play then binds nothing on the heap.
    void SceneLoaded(Scene& scene) override {
        std::vector<Animator*> found;
        size_t total = 0;
        for (const auto& root : scene.roots()) {
            root->GetComponentsInChildren(found, true);
            // Binding leaves the default state's enter callbacks pending, so no OnStateEnter runs
            // while the scene loads.
            for (Animator* a : found) a->Prepare();
            total += found.size();
        }
        // Any of the scene's animators may wake in play (a damage popup, a pooled creature), and holes left
        // between two walks take room too: the list then never grows in play.
        animators_.Reserve(total + 64);
    }

private:
    TrackedList<Animator> animators_;
    // Enlisted animators on unscaled time: while paused the pass runs only when there is one.
    size_t unscaled_count_ = 0;
};

Animator::Animator() = default;

Animator::~Animator() { AnimatorSystem::Remove(*this); }

void Animator::SetApplyPoses(bool apply) { AnimatorSystem::Get().apply_poses = apply; }

bool Animator::ApplyPoses() { return AnimatorSystem::Get().apply_poses; }

void Animator::Visit(Fields& f) {
    f("controller", controller);
    f("speed", speed);
    f("keep_state_on_disable", keep_state_on_disable);
    f("unscaled_time", unscaled_time);
}

// Reads the field and not Bound(), so the check creates no behaviours and resets no state.
void Animator::CheckMessages(MessageCheck& check) {
    const AnimatorController* c = controller.get();
    if (!c) return;
    for (const auto& state : c->states())
        for (const auto& e : state.events)
            check.Expect(&gameObject(), e.message, MessageArg::Kind::None,
                         Str("controller (", c->file(), ", state ", state.name, ")"), "that event reaches nothing");
}

void Animator::EngineEnable() {
    AnimatorSystem::Get().Add(*this);
    // Must be read before Bound(), which makes the two pointers equal. A fresh binding has already
    // entered the default state; an animator bound earlier restarts there unless it keeps its
    // state.
    bool fresh = controller.get() != bound_.get();
    if (Bound() && !fresh && !keep_state_on_disable) EnterDefault();
}

// Runs no exit callbacks. The state and its time stay as they are, which is what lets
// keep_state_on_disable resume them.
void Animator::EngineDisable() { AnimatorSystem::Remove(*this); }

// Gives null without a controller. After the field changes, the next call outside a callback
// rebinds, which puts all parameters back to the new controller's defaults.
const AnimatorController* Animator::Bound() const {
    // Binding only caches what the controller field names, so refreshing it from a getter is fine; inside a
    // callback the old tables are still being walked, so the switch waits until the callback is over.
    if (controller.get() != bound_.get() && callback_depth_ == 0) const_cast<Animator*>(this)->Bind();
    return bound_.get();
}

void Animator::Bind() {
    // Shares ownership, so the tables being walked stay alive even when a callback changes the
    // controller field.
    bound_ = controller.shared();
    behaviours_.clear();
    values_.clear();
    pose_targets_.clear();
    state_ = -1;
    pending_enter_ = false;
    blend_left_ = 0;
    // Counted here as well as in EnterDefault, because a null controller returns before reaching
    // it.
    ++serial_;
    const AnimatorController* c = bound_.get();
    if (!c) return;
    values_.resize(c->parameters().size());
    for (size_t i = 0; i < values_.size(); ++i) {
        const auto& p = c->parameters()[i];
        values_[i] = {p.default_float, p.default_int, p.default_bool};
    }
    // One flat list for all states, in index order: RunCallbacks finds a state's behaviours from
    // first_behaviour onwards.
    behaviours_.reserve(size_t(c->behaviour_count()));
    for (int i = 0; i < c->behaviour_count(); ++i) behaviours_.push_back(c->CreateBehaviour(i));
    // Sized but unresolved: PoseTransform looks each path up at its first use.
    pose_targets_.resize(c->pose_paths().size());
    EnterDefault();
}

// Needs a bound controller. Calls no game code: the old state gets no exit callbacks, and the
// enter callbacks wait for the next Advance. include_start_ lets events at fraction 0 fire then.
void Animator::EnterDefault() {
    state_ = bound_->default_state();
    time_ = 0;
    pending_enter_ = true;
    include_start_ = true;
    blend_left_ = 0;
    ++serial_;
}

// Once per animator, as there is no controller to hold the report.
void Animator::ReportNoController() const {
    if (reported_no_controller_) return;
    reported_no_controller_ = true;
    Log::Warning(Str("Animator on ", gameObject().Path(), ": no controller; parameter and state calls are ignored"));
}

// Asks without a warning, unlike the getters, so code can probe for an optional parameter.
bool Animator::HasParameter(std::string_view name) const {
    const AnimatorController* c = Bound();
    if (!c) return false;
    for (const auto& p : c->parameters())
        if (p.name == name) return true;
    return false;
}

// Gives the parameter's index in values_, or -1 after reporting. A Bool request accepts triggers
// too, but a Trigger request refuses plain bools.
int Animator::Slot(int id, std::string_view name, Want want) const {
    const AnimatorController* c = Bound();
    if (!c) {
        ReportNoController();
        return -1;
    }
    int p = c->FindParameter(id);
    if (p >= 0) {
        AnimatorParameterType type = c->parameters()[size_t(p)].type;
        bool ok = (want == Want::Float && type == AnimatorParameterType::Float) ||
                  (want == Want::Int && type == AnimatorParameterType::Int) ||
                  (want == Want::Bool && (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger)) ||
                  (want == Want::Trigger && type == AnimatorParameterType::Trigger);
        if (ok) return p;
    }
    // An unknown id and a wrong type share this key, so an id is reported for whichever comes
    // first.
    if (c->FirstReport(id)) {
        static const char* wants[] = {"float", "int", "bool", "trigger"};
        if (p < 0)
            Log::Warning(Str(c->file(), ": no parameter ", name.empty() ? Str("with id ", id) : Str("'", name, "'"),
                             " (asked for by the animator on ", gameObject().Path(), "); ignored"));
        else
            Log::Warning(Str(c->file(), ": parameter '", c->parameters()[size_t(p)].name, "' is a ",
                             AnimatorParameterTypeName(c->parameters()[size_t(p)].type), ", not a ", wants[int(want)],
                             " (animator on ", gameObject().Path(), "); ignored"));
    }
    return -1;
}

// A slot of -1 drops the write, as in the other setters; Slot has done the reporting.
void Animator::SetFloat(int id, float value, std::string_view name) {
    if (int p = Slot(id, name, Want::Float); p >= 0) values_[size_t(p)].f = value;
}
float Animator::GetFloat(int id, std::string_view name) const {
    int p = Slot(id, name, Want::Float);
    return p >= 0 ? values_[size_t(p)].f : 0.0f;
}
void Animator::SetInteger(int id, int value, std::string_view name) {
    if (int p = Slot(id, name, Want::Int); p >= 0) values_[size_t(p)].i = value;
}
int Animator::GetInteger(int id, std::string_view name) const {
    int p = Slot(id, name, Want::Int);
    return p >= 0 ? values_[size_t(p)].i : 0;
}
void Animator::SetBool(int id, bool value, std::string_view name) {
    if (int p = Slot(id, name, Want::Bool); p >= 0) values_[size_t(p)].b = value;
}
bool Animator::GetBool(int id, std::string_view name) const {
    int p = Slot(id, name, Want::Bool);
    return p >= 0 && values_[size_t(p)].b;
}
void Animator::SetTrigger(int id, bool value, std::string_view name) {
    if (int p = Slot(id, name, Want::Trigger); p >= 0) values_[size_t(p)].b = value;
}

bool Animator::HasState(int state_hash) const {
    const AnimatorController* c = Bound();
    return c && c->FindState(state_hash) >= 0;
}

// Guards Info(), which indexes the state tables without checks.
AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    if (!Bound() || state_ < 0) return {};
    return Info();
}

AnimatorStateInfo Animator::Info() const {
    const auto& s = bound_->states()[size_t(state_)];
    AnimatorStateInfo info;
    info.name_hash = s.hash;
    info.name = s.name;
    // Counts whole passes too: 2.25 is a quarter into the third pass.
    info.normalized_time = float(time_);
    info.length = s.length;
    // Rate() is in passes per second, so times the length it gives clip seconds per second. The
    // animator's own speed is not included.
    info.speed = float(Rate() * s.length);
    info.loop = s.loop;
    return info;
}

void Animator::Play(int state_hash, float normalized_time, std::string_view name) {
    const AnimatorController* c = Bound();
    if (!c) return ReportNoController();
    int s = c->FindState(state_hash);
    if (s < 0) {
        // XOR keeps a state apart from a parameter of the same name, whose report uses the plain
        // hash.
        if (c->FirstReport(state_hash ^ StateReport))
            Log::Warning(Str(c->file(), ": no state ", name.empty() ? Str("with id ", state_hash) : Str("'", name, "'"),
                             " to play (animator on ", gameObject().Path(), "); ignored"));
        return;
    }
    if (!live()) {
        if (!reported_inactive_)
            Log::Warning(Str("Animator on ", gameObject().Path(), ": Play('", c->states()[size_t(s)].name,
                             "') while disabled or inactive; ignored"));
        reported_inactive_ = true;
        return;
    }
    // Play cuts straight to the new state; transitions are what blend. ChangeState comes last
    // because its callbacks may destroy the animator, and nothing here may be touched after that.
    blend_left_ = 0;
    // Bounded so that clip passes stay countable in a double.
    ChangeState(s, std::isfinite(normalized_time) ? std::clamp(normalized_time, 0.0f, 1e6f) : 0.0f);
}

// Passes through the clip per second, before the animator's own speed. State speed 1.5, parameter
// 2 and length 0.5 give 6. A multiplier of 0 or less stops the clip.
double Animator::Rate() const {
    const auto& s = bound_->states()[size_t(state_)];
    double multiplier = s.speed_parameter >= 0 ? values_[size_t(s.speed_parameter)].f : 1.0;
    // Written this way so that NaN counts as stopped.
    return multiplier > 0 ? s.speed * multiplier / s.length : 0.0;
}

void Animator::Advance(float dt) {
    if (!Bound() || state_ < 0) return;
    // Runs the callbacks that EnterDefault put off. The flag is cleared first, so the state counts
    // as entered if one of them calls Play, and then gets its exit callbacks.
    if (pending_enter_) {
        pending_enter_ = false;
        entered_frame_ = Time::frameCount();
        if (!RunCallbacks(Phase::Enter)) return;
    }
    double seconds = speed > 0 ? double(dt) * speed : 0.0;
    // The blend runs on the animator's scaled seconds, whatever the rate of the state itself.
    blend_left_ = float(std::max(0.0, blend_left_ - seconds));
    // Turns seconds into passes at the rate of the current state_, so the call after a transition
    // uses the new state's rate. 0.1 seconds at rate 6 is 0.6 passes.
    auto span = [&](double s) {
        double step = s * Rate();
        return step > 0 ? std::min(step, MaxPassesPerFrame) : 0.0;
    };
    double from = time_;
    double to = from + span(seconds);
    double leave_at = from;
    // One transition a frame, as authored controllers expect; the next state plays the rest of the frame.
    if (int t = PickTransition(from, to, leave_at); t >= 0) {
        const auto& transition = bound_->transitions()[size_t(t)];
        // The old clip plays up to the exit point first, so its events up to there still go out.
        if (transition.has_exit_time && !FireEvents(from, leave_at)) return;
        // Taken before TakeTransition changes state_. From 0.5 to leave_at 0.8 at rate 2 spends
        // 0.15 seconds; of a 0.2 second step the next state gets 0.05.
        double rate = Rate();
        double spent = rate > 0 ? (leave_at - from) / rate : 0.0;
        // Set before the exit callbacks, so the info they receive shows the point of leaving.
        time_ = leave_at;
        if (!TakeTransition(transition)) return;
        from = time_;
        to = from + span(std::max(0.0, seconds - spent));
    }
    // time_ moves on only after the events: when a handler calls Play, the new state's time must
    // not be overwritten by this one's.
    if (!FireEvents(from, to)) return;
    time_ = to;
    include_start_ = false;
    // A state entered this frame, by Play or by a transition, gets its first update callbacks next
    // frame.
    if (entered_frame_ != Time::frameCount() && !RunCallbacks(Phase::Update)) return;
    // Poses come last, so they show the state and time that the callbacks left.
    if (system_ ? system_->apply_poses : ApplyPoses()) ApplyPose();
}

// The first transition in the state's order that fits wins, even if a later one could leave
// earlier in the step. leave_at is written only on success.
int Animator::PickTransition(double from, double to, double& leave_at) const {
    const auto& c = *bound_;
    const auto& s = c.states()[size_t(state_)];
    for (int index : s.transitions) {
        const auto& t = c.transitions()[size_t(index)];
        // A transition with no single source state would otherwise re-enter its own target each
        // frame while its conditions stay true.
        if (t.from < 0 && t.to == state_ && !t.can_transition_to_self) continue;
        // Without an exit time the state is left at the very start of the step.
        double at = from;
        if (t.has_exit_time && !ExitPoint(t.exit_time, s.loop, from, to, at)) continue;
        if (!ConditionsHold(t)) continue;
        leave_at = at;
        return index;
    }
    return -1;
}

// Finds where in this step the state may leave. Looping with exit time 0.75, a step from 2.5 to
// 2.9 leaves at 2.75; one from 2.8 to 3.1 has to wait, as the next point is 3.75.
bool Animator::ExitPoint(float exit_time, bool loop, double from, double to, double& at) const {
    if (loop && exit_time < 1) {
        // A looping state may leave at that point of any pass: the first one inside this step.
        double x = std::floor(from) + exit_time;
        // A point exactly at from belonged to the step that ended there, unless the state has just
        // been entered.
        if (x < from || (x == from && !include_start_)) x += 1;
        if (x > to) return false;
        at = x;
        return true;
    }
    // Otherwise the state may leave once its time has reached the exit time.
    if (to < exit_time) return false;
    // Past the exit time, a condition that comes true late lets the state go at once, at from.
    at = std::max(from, double(exit_time));
    return true;
}

// All conditions must hold, and an empty list does, which leaves the exit time alone to decide.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    const auto& params = bound_->parameters();
    for (const auto& c : t.conditions) {
        const Value& v = values_[size_t(c.parameter)];
        // Integers are compared as floats, exact up to 16777216. A NaN parameter passes NotEquals
        // and fails the other number tests.
        float number = params[size_t(c.parameter)].type == AnimatorParameterType::Int ? float(v.i) : v.f;
        bool holds = false;
        switch (c.test) {
            case AnimatorController::Test::IsTrue: holds = v.b; break;
            case AnimatorController::Test::IsFalse: holds = !v.b; break;
            case AnimatorController::Test::Greater: holds = number > c.threshold; break;
            case AnimatorController::Test::Less: holds = number < c.threshold; break;
            case AnimatorController::Test::Equals: holds = number == c.threshold; break;
            case AnimatorController::Test::NotEquals: holds = number != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// Triggers are used up when the transition is taken, not when merely tested, and before any
// callback runs, so one set again by a behaviour survives for a later transition.
bool Animator::TakeTransition(const AnimatorController::Transition& t) {
    const auto& params = bound_->parameters();
    for (const auto& c : t.conditions)
        if (params[size_t(c.parameter)].type == AnimatorParameterType::Trigger) values_[size_t(c.parameter)].b = false;
    blend_duration_ = t.duration;
    blend_left_ = t.duration;
    // Must come before the new state writes poses. Taken in the middle of another blend, it starts
    // from the mixed look on screen, so nothing jumps.
    if (t.duration > 0 && (system_ ? system_->apply_poses : ApplyPoses())) CapturePose();
    return ChangeState(t.to, 0);
}

bool Animator::ChangeState(int to, double normalized_time) {
    Ref<Animator> self(this);
    // A Play from inside exit callbacks skips the exit this change is already running.
    if (state_ >= 0 && !pending_enter_ && !exiting_) {
        exiting_ = true;
        // A Play in here runs a nested ChangeState that raises serial_, so this call comes back
        // false and the outer change is dropped in favour of the nested one.
        bool ok = RunCallbacks(Phase::Exit);
        if (!self) return false;
        exiting_ = false;
        if (!ok) return false;
    }
    // For a nested change made during exit callbacks: the state it enters must get its own exit
    // callbacks again.
    exiting_ = false;
    state_ = to;
    time_ = normalized_time;
    pending_enter_ = false;
    include_start_ = true;
    entered_frame_ = Time::frameCount();
    // Raised before the enter callbacks, so callback and event loops still running for the old
    // state stop when control returns to them.
    ++serial_;
    return RunCallbacks(Phase::Enter);
}

// Returns true when the caller may go on with the same state. A state without behaviours costs
// nothing more than the check.
bool Animator::RunCallbacks(Phase phase) {
    const auto& s = bound_->states()[size_t(state_)];
    if (s.behaviour_count == 0) return true;
    Ref<Animator> self(this);
    uint32_t serial = serial_;
    // Taken once, so every behaviour of the state sees the same time, even if one changes a speed
    // parameter.
    AnimatorStateInfo info = Info();
    // While above 0, Bound() does not rebind, which keeps s and behaviours_ valid through the
    // loop.
    ++callback_depth_;
    for (int i = 0; i < s.behaviour_count; ++i) {
        StateMachineBehaviour& b = *behaviours_[size_t(s.first_behaviour + i)];
        switch (phase) {
            case Phase::Enter: b.OnStateEnter(*this, info); break;
            case Phase::Update: b.OnStateUpdate(*this, info); break;
            case Phase::Exit: b.OnStateExit(*this, info); break;
        }
        // Once destroyed, not even the depth counter may be touched.
        if (!self) return false;
        if (!live() || serial != serial_) {
            --callback_depth_;
            return false;
        }
    }
    --callback_depth_;
    return true;
}

// Sends the events after from and up to and including to, so steps that meet at a point send it
// once. Looping from 0.9 to 2.1, an event at 0.5 goes out once, at 1.5.
bool Animator::FireEvents(double from, double to) {
    bool include_start = include_start_;
    // Cleared before any message goes out, because a handler that calls Play sets it again for its
    // new state.
    include_start_ = false;
    const auto& s = bound_->states()[size_t(state_)];
    if (s.events.empty() || to < from) return true;
    // A looping clip sends its events once per pass; one that does not loop, only in its single pass.
    double first = s.loop ? std::floor(from) : 0.0;
    // Without looping, time may run on past 1 but the pass stays 0, so no event repeats.
    double last = s.loop ? std::floor(to) : 0.0;
    Ref<Animator> self(this);
    uint32_t serial = serial_;
    for (double pass = first; pass <= last; ++pass)
        for (const auto& e : s.events) {
            double at = pass + e.fraction;
            // Relies on the events being sorted by fraction.
            if (at > to) break;
            if (at < from || (at == from && !include_start)) continue;
            ++callback_depth_;
            const bool taken = gameObject().SendMessage(e.message);
            if (!self) return false;
            // A controller given in code is not checked at load: say once that its event reaches nothing.
            if (!taken && bound_->FirstReport(AnimatorHash(e.message) ^ EventReport))
                Log::Warning(Str(bound_->file(), ": the event '", e.message, "' of state ", s.name,
                                 " reaches no component of ", gameObject().Path()));
            --callback_depth_;
            // The events left in this step belong to a state that is no longer playing.
            if (!live() || serial != serial_) return false;
        }
    return true;
}

Transform* Animator::PoseTransform(int target) {
    PoseTarget& t = pose_targets_[size_t(target)];
    if (!t.resolved) {
        // Set before the search, so a missing path is looked for once per binding. A child
        // destroyed later is skipped, not searched for again.
        t.resolved = true;
        const std::string& path = bound_->pose_paths()[size_t(target)];
        t.transform = path.empty() ? &transform() : transform().Find(path);
        if (!t.transform && bound_->FirstReport(AnimatorHash(path) ^ PoseReport))
            Log::Warning(Str(bound_->file(), ": pose path '", path, "' not found under ", gameObject().Path(),
                             "; that track is skipped"));
    }
    return t.transform.get();
}

// Captures all the controller's targets, not just those the next state animates; the ones that are
// not found are passed over.
void Animator::CapturePose() {
    for (size_t i = 0; i < pose_targets_.size(); ++i)
        if (Transform* t = PoseTransform(int(i))) {
            pose_targets_[i].from_position = t->localPosition();
            pose_targets_[i].from_rotation = t->localRotation();
            pose_targets_[i].from_scale = t->localScale();
        }
}

void Animator::ApplyPose() {
    const auto& s = bound_->states()[size_t(state_)];
    // Transforms that the state has no track for keep whatever pose they had.
    if (s.pose.empty()) return;
    // A looping time of 2.25 gives phase 0.25; a clip that does not loop holds its end, so 1.4
    // gives 1.
    float phase = float(s.loop ? time_ - std::floor(time_) : std::min(time_, 1.0));
    // The new state's weight: with a duration of 0.4 and 0.1 left it is 0.75. Without a running
    // blend it is 1.
    float w = blend_duration_ > 0 && blend_left_ > 0 ? 1 - blend_left_ / blend_duration_ : 1.0f;
    for (const auto& track : s.pose) {
        Transform* t = PoseTransform(track.target);
        if (!t) continue;
        const PoseTarget& from = pose_targets_[size_t(track.target)];
        // At full weight the captured start is ignored, as it may be old or never taken.
        auto mix = [w](const auto& a, const auto& b) { return w < 1 ? Blend(a, b, w) : b; };
        if (!track.position.empty()) t->SetLocalPosition(mix(from.from_position, Sample(track.position, phase)));
        if (!track.rotation.empty()) t->SetLocalRotation(mix(from.from_rotation, Sample(track.rotation, phase)));
        if (!track.scale.empty()) t->SetLocalScale(mix(from.from_scale, Sample(track.scale, phase)));
    }
}

}  // namespace vantrel
