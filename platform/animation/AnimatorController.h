#pragma once
// An animator controller: parameters, states (clip timing, events, behaviours, poses) and the transitions
// between them. Loaded once from content/controllers/NAME.json and shared by every animator that plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace vantrel {

class StateMachineBehaviour;
struct StateMachineBehaviourType;

// The id of a parameter or state name (32-bit FNV-1a), usable at compile time.
constexpr int AnimatorHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    return int(h);
}

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
// "float", "int", "bool" or "trigger", as controller files spell them.
const char* AnimatorParameterTypeName(AnimatorParameterType type);

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float default_float = 0;
        int default_int = 0;
        bool default_bool = false;  // bools and triggers
    };
    // A trigger's condition is IsTrue.
    enum class Test { IsTrue, IsFalse, Greater, Less, Equals, NotEquals };
    struct Condition {
        int parameter = 0;
        Test test = Test::IsTrue;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // a state, or -1 for any state
        int to = 0;
        std::vector<Condition> conditions;
        bool has_exit_time = false;
        float exit_time = 0;  // fraction of the clip
        float duration = 0;   // seconds of blending for the look; the logic switches at once
        bool can_transition_to_self = false;
        std::string label;  // "Idle -> Walk", for messages
    };
    struct Event {
        double fraction = 0;  // time / length
        std::string message;
    };
    template <class T>
    struct Key {
        float fraction = 0;
        T value{};
    };
    struct PoseTrack {
        int target = 0;  // index into pose_paths()
        std::vector<Key<glm::vec3>> position;
        std::vector<Key<glm::quat>> rotation;
        std::vector<Key<glm::vec3>> scale;
    };
    struct State {
        std::string name;
        int hash = 0;
        float length = 1;
        float speed = 1;
        bool loop = false;
        int speed_parameter = -1;  // a float parameter multiplying the speed
        std::vector<Event> events;  // ordered by time
        int first_behaviour = 0;
        int behaviour_count = 0;
        std::vector<PoseTrack> pose;
        std::vector<int> transitions;  // candidates in priority order: any-state ones first, then the state's own
    };

    // Cached by name; a missing or unreadable file gives null, logged once.
    static std::shared_ptr<const AnimatorController> LoadAsset(std::string_view name);
    // Parses a controller; `name` stands for content/controllers/NAME.json in messages. Null only when the
    // text is not a controller at all (not JSON, no states); bad parts of a good file are logged and dropped.
    static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string name);

    AnimatorController();
    ~AnimatorController();
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    const std::string& AssetName() const { return name_; }
    // "controllers/NAME.json", for messages.
    const std::string& file() const { return file_; }

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::vector<std::string>& pose_paths() const { return pose_paths_; }
    int default_state() const { return default_state_; }
    int behaviour_count() const { return int(behaviours_.size()); }

    int FindParameter(int hash) const;
    int FindState(int hash) const;
    // A fresh copy of the configured behaviour (for one animator).
    std::unique_ptr<StateMachineBehaviour> CreateBehaviour(int index) const;

    // Problems met while playing (an unknown parameter asked for by name...) are reported once per key and
    // controller, not once per call: true the first time a key is seen.
    bool FirstReport(int key) const;

private:
    class Parser;
    struct Behaviour {
        const StateMachineBehaviourType* type = nullptr;
        std::unique_ptr<StateMachineBehaviour> prototype;
    };
    std::string name_;
    std::string file_;
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Behaviour> behaviours_;
    std::vector<std::string> pose_paths_;
    int default_state_ = 0;
    mutable std::vector<int> reported_;
};

}  // namespace vantrel
