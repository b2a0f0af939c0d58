/*
 * Turns the JSON text of a controller into an AnimatorController that its players share as const.
 * LoadAsset finds the text and remembers the outcome, FromText parses it into a fresh object, and
 * the nested Parser fills that object's lists from top to bottom. Names are resolved to list
 * indices during the parse, so a section can refer only to things read before it, and the lists
 * only grow. Broken parts are logged and left out, while a controller without a usable state is
 * refused as a whole. The remaining methods look things up by hash, copy behaviours for an
 * animator and keep track of the problems already reported.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

#include "platform/animation/StateMachineBehaviour.h"
#include "platform/animation/StateMachineBehaviourRegistry.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/Fields.h"
#include "platform/content/Json.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Transform.h"

namespace vantrel {

namespace {

// A clip shorter than this would loop thousands of times a frame; such lengths are content mistakes.
constexpr float MinLength = 0.001f;

// The type test comes first because get<double>() throws on a value that is not a number.
bool Finite(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Wants exactly three finite numbers. On failure, out may already hold the first one or two
// components, so callers use it only after true.
bool ReadVec3(const Json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!Finite(v[size_t(i)])) return false;
        out[i] = v[size_t(i)].get<float>();
    }
    return true;
}

// The element count picks the form: three numbers are Euler angles, four are a quaternion. An
// array of three with a bad element fails both tests and gives false.
bool ReadRotation(const Json& v, glm::quat& out) {
    glm::vec3 e;
    if (ReadVec3(v, e)) {
        out = Euler(e);
        return true;
    }
    if (!v.is_array() || v.size() != 4) return false;
    float f[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!Finite(v[i])) return false;
        f[i] = v[i].get<float>();
    }
    // The file order is x, y, z, w, but glm's constructor takes w first, hence f[3] in front.
    glm::quat q(f[3], f[0], f[1], f[2]);
    // Normalizing divides by the length, so a quaternion of nearly zero length is refused. Other
    // lengths are accepted: [0, 0, 0, 2] becomes the identity rotation.
    if (glm::length(q) < 1e-6f) return false;
    out = glm::normalize(q);
    return true;
}

}  // namespace

// Writes straight into the controller it is given. When Parse returns false that controller may be
// half filled, and FromText then drops it.
class AnimatorController::Parser {
public:
    explicit Parser(AnimatorController& c) : c_(c) {}

    // The order of the sections matters. States look up parameters for their speed, the default
    // state and the transitions look up states, and conditions look up parameters. The order of
    // keys in the file has no effect, since each section is fetched by name.
    bool Parse(const Json& root) {
        if (!root.is_object()) return Fail(Str(c_.file_, ": a controller is an object"));
        CheckKeys(root, {"parameters", "states", "default_state", "transitions"}, c_.file_);
        if (auto it = root.find("parameters"); it != root.end()) {
            if (it->is_array())
                for (auto& p : *it) Parameter(p);
            else
                Error(c_.file_, "\"parameters\" must be a list");
        }
        auto states = root.find("states");
        if (states == root.end() || !states->is_array())
            return Fail(Str(c_.file_, ": a controller needs a \"states\" list"));
        for (auto& s : *states) State(s);
        // One good state is enough to go on. DefaultState relies on this check, because its
        // message reads states_[0].
        if (c_.states_.empty()) return Fail(Str(c_.file_, ": no usable state"));
        DefaultState(root);
        if (auto it = root.find("transitions"); it != root.end()) {
            if (it->is_array())
                for (auto& t : *it) Transition(t);
            else
                Error(c_.file_, "\"transitions\" must be a list");
        }
        // Comes last because the lists it builds hold indices into the finished transitions_.
        LinkTransitions();
        return true;
    }

private:
    bool Fail(const std::string& text) {
        Log::Error(text);
        return false;
    }
    void Error(const std::string& where, std::string_view text) { Log::Error(Str(where, ": ", text)); }

    // Only warns: an unknown key, such as a misspelled optional one, does not reject the object
    // around it. The name = key capture is there because a C++17 lambda cannot capture a
    // structured binding directly.
    void CheckKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& where) {
        for (auto& [key, value] : object.items())
            if (std::none_of(keys.begin(), keys.end(), [&name = key](const char* k) { return name == k; }))
                Log::Warning(Str(where, ": unknown key '", key, "'; skipped"));
    }

    // An optional number; keeps `out` and reports when present but not a number in [lo, hi].
    void Number(const Json& object, const char* key, float& out, const std::string& where, float lo, float hi) {
        auto it = object.find(key);
        if (it == object.end()) return;
        if (!Finite(*it) || it->get<float>() < lo || it->get<float>() > hi) {
            Error(where, Str("\"", key, "\" must be a number from ", lo, " to ", hi, "; ", out, " is used"));
            return;
        }
        out = it->get<float>();
    }

    // Gives an empty string when the name is absent or not a string, so callers need a single
    // empty() test for absent, mistyped and blank names.
    static std::string Name(const Json& object) {
        auto it = object.find("name");
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // Returns the position in parameters_, or -1. Positions stay valid as more parameters are
    // read, since the list is only appended to.
    int ParameterIndex(const std::string& name) const {
        for (size_t i = 0; i < c_.parameters_.size(); ++i)
            if (c_.parameters_[i].name == name) return int(i);
        return -1;
    }
    int StateIndex(const std::string& name) const {
        for (size_t i = 0; i < c_.states_.size(); ++i)
            if (c_.states_[i].name == name) return int(i);
        return -1;
    }

    // Adds the parameter only after its name, type and id have passed. A bad default is milder: it
    // is reported, and the parameter stays with its zero or false value.
    void Parameter(const Json& p) {
        std::string name = p.is_object() ? Name(p) : std::string();
        if (name.empty()) return Error(c_.file_, "a parameter needs a \"name\"; skipped");
        std::string where = Str(c_.file_, ": parameter '", name, "'");
        CheckKeys(p, {"name", "type", "default"}, where);
        AnimatorController::Parameter out;
        out.name = name;
        out.hash = AnimatorHash(name);
        static const std::pair<const char*, AnimatorParameterType> types[] = {
            {"float", AnimatorParameterType::Float},
            {"int", AnimatorParameterType::Int},
            {"bool", AnimatorParameterType::Bool},
            {"trigger", AnimatorParameterType::Trigger}};
        auto type = p.find("type");
        const auto* match = type != p.end() && type->is_string()
                                ? std::find_if(std::begin(types), std::end(types),
                                               [&](auto& t) { return *type == t.first; })
                                : std::end(types);
        // The end pointer covers three cases at once: no "type", a "type" that is not a string,
        // and a spelling missing from the table.
        if (match == std::end(types)) return Error(where, "\"type\" must be float, int, bool or trigger; skipped");
        out.type = match->second;
        // Equal names have equal hashes, so this one loop finds both repeats and collisions
        // between different names. The first declaration wins. FindParameter depends on hashes
        // being unique.
        for (auto& other : c_.parameters_)
            if (other.hash == out.hash)
                return Error(where, other.name == name ? "declared twice; skipped"
                                                       : Str("its id collides with '", other.name, "'; skipped"));
        // ok stays false unless the value's JSON kind fits the parameter type. An int takes 3 but
        // not 3.0, which JSON parsing keeps as a floating-point number. A trigger has no accepted
        // default, so giving it one is reported and ignored.
        if (auto d = p.find("default"); d != p.end()) {
            bool ok = false;
            switch (out.type) {
                case AnimatorParameterType::Float:
                    if ((ok = Finite(*d))) out.default_float = d->get<float>();
                    break;
                case AnimatorParameterType::Int:
                    if ((ok = d->is_number_integer())) out.default_int = d->get<int>();
                    break;
                case AnimatorParameterType::Bool:
                    if ((ok = d->is_boolean())) out.default_bool = d->get<bool>();
                    break;
                case AnimatorParameterType::Trigger: break;
            }
            if (!ok) Error(where, Str("a ", AnimatorParameterTypeName(out.type), " parameter cannot default to ", d->dump(), "; ignored"));
        }
        c_.parameters_.push_back(std::move(out));
    }

    // The checks that can reject a state come before anything is added to the controller's shared
    // lists. From the length onward a fault costs only the faulty part, and the state is kept.
    void State(const Json& s) {
        std::string name = s.is_object() ? Name(s) : std::string();
        if (name.empty()) return Error(c_.file_, "a state needs a \"name\"; skipped");
        std::string where = Str(c_.file_, ": state '", name, "'");
        if (StateIndex(name) >= 0) return Error(where, "declared twice; skipped");
        CheckKeys(s, {"name", "length", "speed", "loop", "speed_parameter", "events", "behaviours", "pose"}, where);
        AnimatorController::State out;
        out.name = name;
        out.hash = AnimatorHash(name);
        for (auto& other : c_.states_)
            if (other.hash == out.hash) return Error(where, Str("its id collides with '", other.name, "'; skipped"));
        // Must be read before the events and the pose, which check their times against the length
        // and divide by it. The lower bound and the default of 1 keep that divisor above zero.
        Number(s, "length", out.length, where, MinLength, 1e6f);
        Number(s, "speed", out.speed, where, 0, 1e3f);
        if (auto it = s.find("loop"); it != s.end()) {
            if (it->is_boolean())
                out.loop = it->get<bool>();
            else
                Error(where, "\"loop\" must be true or false");
        }
        if (auto it = s.find("speed_parameter"); it != s.end()) {
            // An absent name and one that is not a string both end up as -1. Only float parameters
            // qualify, and otherwise speed_parameter keeps its -1, meaning no multiplier.
            int p = it->is_string() ? ParameterIndex(it->get<std::string>()) : -1;
            if (p >= 0 && c_.parameters_[size_t(p)].type == AnimatorParameterType::Float)
                out.speed_parameter = p;
            else
                Error(where, Str("\"speed_parameter\" ", it->dump(), " is not a float parameter; ignored"));
        }
        if (auto it = s.find("events"); it != s.end()) Events(*it, out, where);
        // Behaviours of all states share one flat list, and a state owns a contiguous run of it.
        // If the first state adds two, it gets first 0 and count 2, and the next state starts at
        // 2. Nothing else may append to behaviours_ between here and the count.
        out.first_behaviour = int(c_.behaviours_.size());
        if (auto it = s.find("behaviours"); it != s.end()) Behaviours(*it, where);
        out.behaviour_count = int(c_.behaviours_.size()) - out.first_behaviour;
        if (auto it = s.find("pose"); it != s.end()) Pose(*it, out, where);
        c_.states_.push_back(std::move(out));
    }

    void Events(const Json& list, AnimatorController::State& state, const std::string& where) {
        if (!list.is_array()) return Error(where, "\"events\" must be a list");
        for (auto& e : list) {
            // For an entry that is not an object both iterators are set to end(), so the test
            // below rejects it along with entries that lack a key.
            auto time = e.is_object() ? e.find("time") : e.end();
            auto message = e.is_object() ? e.find("message") : e.end();
            if (time == e.end() || !Finite(*time) || message == e.end() || !message->is_string() ||
                message->get<std::string>().empty()) {
                Error(where, "an event needs a \"time\" and a \"message\"; skipped");
                continue;
            }
            CheckKeys(e, {"time", "message"}, where);
            double t = time->get<double>();
            // The small margin admits an event placed exactly at the end of the clip despite float
            // rounding. With a length of 0.7, the stored float is about 0.69999999, slightly less
            // than the double 0.7 read for the event.
            if (t < 0 || t > state.length + 1e-6) {
                Error(where, Str("event '", message->get<std::string>(), "' at ", t, " s is outside the ",
                                 state.length, " s clip; skipped"));
                continue;
            }
            // Stored as a fraction of the clip: 0.5 s in a 2 s clip becomes 0.25. The min cuts off
            // the excess that the margin above lets through, so fractions stay within 0 to 1.
            state.events.push_back({std::min(1.0, t / state.length), message->get<std::string>()});
        }
        // The file may list events in any order. A stable sort keeps events with the same time in
        // the order they were written.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const Event& a, const Event& b) { return a.fraction < b.fraction; });
    }

    // Builds one configured prototype per entry. Animators do not use the prototype itself but get
    // clones of it through CreateBehaviour.
    void Behaviours(const Json& list, const std::string& where) {
        if (!list.is_array()) return Error(where, "\"behaviours\" must be a list");
        for (auto& b : list) {
            auto type = b.is_object() ? b.find("type") : b.end();
            if (type == b.end() || !type->is_string()) {
                Error(where, "a behaviour needs a \"type\"; skipped");
                continue;
            }
            CheckKeys(b, {"type", "fields"}, where);
            std::string type_name = type->get<std::string>();
            // A type has to be registered before the controller is parsed. One registered later is
            // not picked up by a controller already in LoadAsset's cache.
            const StateMachineBehaviourType* registered = StateMachineBehaviourRegistry::Find(type_name);
            if (!registered) {
                Log::Warning(Str(where, ": unknown state behaviour '", type_name, "'; skipped"));
                continue;
            }
            Behaviour made{registered, registered->create()};
            if (auto fields = b.find("fields"); fields != b.end()) {
                Fields list_of_fields;
                // Visit runs first so that the prototype declares its fields, and the file's
                // values are then applied to that list. They go through dump() because
                // ApplyFieldsText takes text. The behaviour is kept whatever comes of its fields.
                made.prototype->Visit(list_of_fields);
                SceneBuilder::ApplyFieldsText(list_of_fields, fields->dump(), Str(where, " ", type_name));
            }
            c_.behaviours_.push_back(std::move(made));
        }
    }

    // Splits each track into separate position, rotation and scale key lists, so a key may set
    // just one of them and adds nothing to the others.
    void Pose(const Json& list, AnimatorController::State& state, const std::string& where) {
        if (!list.is_array()) return Error(where, "\"pose\" must be a list of tracks");
        for (auto& track : list) {
            auto path = track.is_object() ? track.find("path") : track.end();
            auto keys = track.is_object() ? track.find("keys") : track.end();
            if (path == track.end() || !path->is_string() || keys == track.end() || !keys->is_array()) {
                Error(where, "a pose track needs a \"path\" and a \"keys\" list; skipped");
                continue;
            }
            CheckKeys(track, {"path", "keys"}, where);
            std::string p = path->get<std::string>();
            std::string track_where = Str(where, " pose '", p, "'");
            PoseTrack out;
            auto known = std::find(c_.pose_paths_.begin(), c_.pose_paths_.end(), p);
            // For a path not seen before, this is the current size of pose_paths_, which is the
            // slot the path gets when it is appended below. Tracks of different states that name
            // the same path share one target.
            out.target = int(known - c_.pose_paths_.begin());
            for (auto& key : *keys) {
                auto time = key.is_object() ? key.find("time") : key.end();
                if (time == key.end() || !Finite(*time) || time->get<float>() < 0 ||
                    time->get<float>() > state.length + 1e-6f) {
                    Error(track_where, "a key needs a \"time\" within the clip; skipped");
                    continue;
                }
                CheckKeys(key, {"time", "position", "rotation", "scale"}, track_where);
                // Same conversion as for events: a key at 1.5 s in a 2 s clip gets the fraction
                // 0.75, and the min holds the last key at 1.
                float f = std::min(1.0f, time->get<float>() / state.length);
                glm::vec3 v;
                glm::quat q;
                // The three channels are checked on their own. A malformed rotation is reported,
                // but the position and scale of the same key still count.
                if (auto it = key.find("position"); it != key.end()) {
                    if (ReadVec3(*it, v))
                        out.position.push_back({f, v});
                    else
                        Error(track_where, "\"position\" must be [x, y, z]");
                }
                if (auto it = key.find("rotation"); it != key.end()) {
                    if (ReadRotation(*it, q))
                        out.rotation.push_back({f, q});
                    else
                        Error(track_where, "\"rotation\" must be Euler degrees [x, y, z] or a quaternion [x, y, z, w]");
                }
                if (auto it = key.find("scale"); it != key.end()) {
                    // A single number means uniform scale: 2 is stored as (2, 2, 2).
                    if (Finite(*it))
                        out.scale.push_back({f, glm::vec3(it->get<float>())});
                    else if (ReadVec3(*it, v))
                        out.scale.push_back({f, v});
                    else
                        Error(track_where, "\"scale\" must be a number or [x, y, z]");
                }
            }
            // Takes auto parameters because the vector and quaternion keys are different types.
            // The sorts are stable, so keys of equal time stay in file order.
            auto by_time = [](auto& a, auto& b) { return a.fraction < b.fraction; };
            std::stable_sort(out.position.begin(), out.position.end(), by_time);
            std::stable_sort(out.rotation.begin(), out.rotation.end(), by_time);
            std::stable_sort(out.scale.begin(), out.scale.end(), by_time);
            // A track without a single good key is left out before its path is registered, so it
            // leaves no unused entry in pose_paths_.
            if (out.position.empty() && out.rotation.empty() && out.scale.empty()) continue;
            // Has to happen before the next track is read, as the target chosen above counts on
            // this position. known is still valid here because pose_paths_ has not changed since
            // the search.
            if (known == c_.pose_paths_.end()) c_.pose_paths_.push_back(p);
            state.pose.push_back(std::move(out));
        }
    }

    // Leaving the key out is not an error: default_state_ stays 0, the first usable state in the
    // file. An unknown name or a value that is not a string also ends there, but with a message.
    void DefaultState(const Json& root) {
        auto it = root.find("default_state");
        if (it == root.end()) return;
        int s = it->is_string() ? StateIndex(it->get<std::string>()) : -1;
        if (s >= 0)
            c_.default_state_ = s;
        else
            Error(c_.file_, Str("default state ", it->dump(), " is not a state; '", c_.states_[0].name, "' is used"));
    }

    // Faults in the endpoints, exit time or conditions drop the transition, since they decide when
    // it fires and where it leads. A bad duration or self flag only falls back to its default.
    void Transition(const Json& t) {
        if (!t.is_object()) return Error(c_.file_, "a transition is an object; skipped");
        auto from = t.find("from");
        auto to = t.find("to");
        // The "?" gives the label and the messages something to show when a name is absent or not
        // a string.
        std::string from_name = from != t.end() && from->is_string() ? from->get<std::string>() : "?";
        std::string to_name = to != t.end() && to->is_string() ? to->get<std::string>() : "?";
        AnimatorController::Transition out;
        out.label = Str(from_name, " -> ", to_name);
        std::string where = Str(c_.file_, ": transition '", out.label, "'");
        CheckKeys(t, {"from", "to", "conditions", "exit_time", "duration", "can_transition_to_self"}, where);
        // "*" is special only here; as a target it is looked up like an ordinary state name.
        out.from = from_name == "*" ? -1 : StateIndex(from_name);
        out.to = StateIndex(to_name);
        // -1 stands both for any state and for a failed lookup, so the text has to be checked as
        // well. Testing the index alone would drop every "*" transition.
        if (from_name != "*" && out.from < 0) return Error(where, Str("no state '", from_name, "'; dropped"));
        if (out.to < 0) return Error(where, Str("no state '", to_name, "'; dropped"));
        if (auto it = t.find("exit_time"); it != t.end()) {
            // There is no upper limit, so 1.5 is accepted. An invalid value drops the transition
            // instead of leaving it with its conditions alone.
            if (!Finite(*it) || it->get<float>() < 0) return Error(where, "\"exit_time\" must be a number >= 0; dropped");
            out.has_exit_time = true;
            out.exit_time = it->get<float>();
        }
        Number(t, "duration", out.duration, where, 0, 60);
        if (auto it = t.find("can_transition_to_self"); it != t.end()) {
            if (it->is_boolean())
                out.can_transition_to_self = it->get<bool>();
            else
                Error(where, "\"can_transition_to_self\" must be true or false");
        }
        if (auto it = t.find("conditions"); it != t.end()) {
            if (!it->is_array()) return Error(where, "\"conditions\" must be a list; dropped");
            for (size_t i = 0; i < it->size(); ++i) {
                // Good conditions are appended to out as they are read. A later bad one returns
                // from here, and the partly filled out goes with it.
                std::string problem = Condition((*it)[i], out.conditions);
                // Dropping one condition would let the transition fire when it should not: drop it all.
                if (!problem.empty()) return Error(where, Str("condition ", i + 1, ": ", problem, "; dropped"));
            }
        }
        // An empty "conditions" list passes the loop above and is caught here unless there is an
        // exit time.
        if (out.conditions.empty() && !out.has_exit_time)
            return Error(where, "needs a condition or an exit time (it would fire every frame); dropped");
        c_.transitions_.push_back(std::move(out));
    }

    // Adds one condition; returns what is wrong with it, empty when it is good.
    std::string Condition(const Json& c, std::vector<AnimatorController::Condition>& out) {
        auto name = c.is_object() ? c.find("parameter") : c.end();
        if (name == c.end() || !name->is_string()) return "needs a \"parameter\"";
        int p = ParameterIndex(name->get<std::string>());
        if (p < 0) return Str("unknown parameter '", name->get<std::string>(), "'");
        AnimatorParameterType type = c_.parameters_[size_t(p)].type;
        static const std::pair<const char*, Test> tests[] = {
            {"is", Test::IsTrue},  {"greater", Test::Greater},      {"less", Test::Less},
            {"equals", Test::Equals}, {"not_equals", Test::NotEquals}};
        const std::pair<const char*, Test>* found = nullptr;
        // Every key other than "parameter" has to be a known test, and at most one may appear.
        // {"parameter": "Speed", "greater": 1, "less": 5} is refused, so a range takes two
        // conditions.
        for (auto& [key, value] : c.items()) {
            if (key == "parameter") continue;
            auto it = std::find_if(std::begin(tests), std::end(tests), [&name = key](auto& t) { return name == t.first; });
            if (it == std::end(tests)) return Str("unknown test '", key, "'");
            if (found) return "has more than one test";
            found = it;
        }
        // Null exactly when no test was given. The cases below check found before they read value,
        // and that order must stay.
        const Json* value = found ? &c[found->first] : nullptr;
        AnimatorController::Condition made{p, Test::IsTrue, 0};
        switch (type) {
            case AnimatorParameterType::Trigger:
                // Without a test, made keeps the IsTrue it was created with, which is how a
                // trigger's condition is stored.
                if (found) return "a trigger takes no test";
                break;
            case AnimatorParameterType::Bool:
                if (!found || found->second != Test::IsTrue || !value->is_boolean())
                    return "a bool takes \"is\": true or false";
                // The file has one spelling, "is", for two tests: "is": false turns into IsFalse,
                // and the threshold stays 0.
                made.test = value->get<bool>() ? Test::IsTrue : Test::IsFalse;
                break;
            case AnimatorParameterType::Float:
            case AnimatorParameterType::Int:
                if (!found || found->second == Test::IsTrue || !Finite(*value))
                    return Str("a ", AnimatorParameterTypeName(type), " takes \"greater\", \"less\", \"equals\" or \"not_equals\" and a number");
                // Only equality needs a whole number. "greater": 2.5 is useful for an int, as 3
                // passes and 2 does not, but no int can equal 2.5.
                if (type == AnimatorParameterType::Int && !value->is_number_integer() &&
                    (found->second == Test::Equals || found->second == Test::NotEquals))
                    return "an int compares equal to a whole number only";
                made.test = found->second;
                made.threshold = value->get<float>();
                break;
        }
        out.push_back(made);
        return {};
    }

    // Gives each state its own candidate list, any-state transitions first and then its own, both
    // in file order. With 0: Idle -> Walk, 1: * -> Hit and 2: Idle -> Run, Idle gets 1, 0, 2 while
    // Walk and Hit get just 1. An any-state transition is thus listed for its own target too,
    // where can_transition_to_self matters.
    void LinkTransitions() {
        for (size_t s = 0; s < c_.states_.size(); ++s) {
            auto& list = c_.states_[s].transitions;
            for (size_t t = 0; t < c_.transitions_.size(); ++t)
                if (c_.transitions_[t].from < 0) list.push_back(int(t));
            for (size_t t = 0; t < c_.transitions_.size(); ++t)
                if (c_.transitions_[t].from == int(s)) list.push_back(int(t));
        }
    }

    AnimatorController& c_;
};

const char* AnimatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new type lacks a case.
    return "?";
}

// Both are defined here because the header only forward-declares StateMachineBehaviour, and
// destroying the unique_ptr prototypes needs the complete type.
AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text, std::string name) {
    auto controller = std::make_shared<AnimatorController>();
    // Built before name is moved from on the next line.
    controller->file_ = "controllers/" + name + ".json";
    controller->name_ = std::move(name);
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of a throw.
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Log::Error(Str(controller->file_, ": not valid JSON"));
        return nullptr;
    }
    if (!Parser(*controller).Parse(root)) return nullptr;
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadAsset(std::string_view name) {
    // Keyed by the full path, so a test that swaps the content folder never sees another folder's file.
    static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
    std::string file = "controllers/" + std::string(name) + ".json";
    std::string key = Content::PathOf(file);
    // A hit may be null, which is a remembered failure. Entries are not removed or refreshed here,
    // so a file changed on disk after its first load is not read again.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Stays null when the file cannot be read, and becomes null when FromText refuses the text.
    // FromText logs its own reason, so only the unreadable file is reported here.
    std::shared_ptr<const AnimatorController> loaded;
    if (auto text = Content::ReadText(file))
        loaded = FromText(*text, std::string(name));
    else
        Log::Error(Str(file, ": animator controller not found (", key, ")"));
    // Failures are remembered too: a pool of objects sharing a broken controller reports it once.
    cache.emplace(std::move(key), loaded);
    return loaded;
}

// Takes the value AnimatorHash gives for a name and returns an index into parameters(), or -1. At
// most one entry can match, since the parser refuses repeated hashes.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].hash == hash) return int(i);
    return -1;
}

// The index returned is of the same kind as default_state() and a transition's from and to. It is
// -1 for an unknown hash, so check it before indexing states().
int AnimatorController::FindState(int hash) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].hash == hash) return int(i);
    return -1;
}

// index is a position in the flat list shared by all states, from a state's first_behaviour up to
// first_behaviour + behaviour_count - 1. It is not range-checked. Cloning leaves the prototype as
// configured for the next animator.
std::unique_ptr<StateMachineBehaviour> AnimatorController::CreateBehaviour(int index) const {
    const Behaviour& b = behaviours_[size_t(index)];
    return b.type->clone(*b.prototype);
}

// Works on a const controller because reported_ is mutable. All animators sharing the controller
// share the list, so once one of them has reported key 7, the others get false for it.
bool AnimatorController::FirstReport(int key) const {
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
    reported_.push_back(key);
    return true;
}

}  // namespace vantrel
