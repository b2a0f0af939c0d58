/*
 * Edits a loaded scene document in place, one named command at a time. Run picks the command; each
 * finds its target through Controller, Registry or Switcher, changes the JSON and adds a summary
 * to notes_, or leaves its reason in error_ through Fail. The mission commands build on one
 * another: InitPoints fills the dictionary in which ParseMissions looks up points, ParseMissions
 * creates the task list, and ParseDescriptions, SetReward and SetMission work on that list. The
 * other four rebuild or reorder the level switcher's children and its references. A command that
 * fails part way does not undo what it has already changed.
 */
#include "missions/authoring/AuthoringCommands.h"

#include <algorithm>
#include <limits>

#include "missions/Task.h"
#include "missions/authoring/MissionText.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"

namespace vantrel {

namespace {
constexpr int ContainerCount = 41;

// A text resource names a file inside the content folder; nothing outside it is read.
bool SafeContentPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Whole segments are compared, so "a/../b" is refused while "a/..b" passes.
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2. The value 4 marks
        // a byte that cannot begin a character, such as 0x80.
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // For a multi-byte character the last byte, at i + extra, must lie inside the string,
        // which keeps the loop below in bounds. For a single byte the limit is one higher, so this
        // test cannot fail.
        if (extra == 4 || i + extra >= s.size() + (extra == 0)) return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// ordered_json keeps keys in insertion order, so the order of these assignments is the order in
// which a task's fields are stored.
nlohmann::ordered_json TaskJson(const std::string& description, TaskAction action, const std::string* key,
                                int count, const std::string* point) {
    nlohmann::ordered_json task = nlohmann::ordered_json::object();
    task["description"] = description;
    task["action_req"] = std::string(EnumNames<TaskAction>::names[size_t(action)]);
    task["task_keys_values"] = nlohmann::ordered_json::array();
    // A count of 0 leaves the list empty even when a key was read, so a mission line without a
    // usable count has no target entry.
    if (key && count != 0) task["task_keys_values"].push_back({{"task_key", *key}, {"value", count}});
    task["point"] = point ? nlohmann::ordered_json(*point) : nlohmann::ordered_json(nullptr);
    task["radius"] = 0;
    task["shortDescription"] = "";
    task["reward"] = 0;
    task["anywhere"] = false;
    task["DrinkWater"] = false;
    return task;
}
}  // namespace

// These names must match the comparisons in Run: a name present only here passes IsCommand and
// then fails there as unknown.
const std::vector<std::string_view>& AuthoringSession::Commands() {
    static const std::vector<std::string_view> names{"InitPoints",        "ParseMissions",   "ParseDescriptions",
                                                     "SetReward",         "SetMission",      "DestroyOldMission",
                                                     "InstatuateSetActiveObj", "Sort",       "InitSetActiveObj"};
    return names;
}

bool AuthoringSession::IsCommand(std::string_view name) {
    const auto& all = Commands();
    return std::find(all.begin(), all.end(), name) != all.end();
}

bool AuthoringSession::Run(std::string_view command, const std::optional<std::string>& arg) {
    error_.clear();
    if (arg && command != "SetMission") return Fail(std::string(command), "takes no argument");
    if (command == "InitPoints") return InitPoints();
    if (command == "ParseMissions") return ParseMissions();
    if (command == "ParseDescriptions") return ParseDescriptions();
    if (command == "SetReward") return SetReward();
    if (command == "SetMission") return SetMission(arg);
    if (command == "DestroyOldMission") return DestroyOldMission();
    if (command == "InstatuateSetActiveObj") return InstatuateSetActiveObj();
    if (command == "Sort") return Sort();
    if (command == "InitSetActiveObj") return InitSetActiveObj();
    return Fail(std::string(command), "no such command");
}

bool AuthoringSession::Fail(std::string where, std::string message) {
    error_ = where.empty() ? message : where + ": " + message;
    return false;
}

// Sets both outputs only on success. The component is a raw pointer into the JSON, so it must not
// be used after an edit that can move the object holding it, such as adding a key to the node.
bool AuthoringSession::Controller(Pointer& node, Doc*& component) {
    auto found = doc.FindComponent("TaskController");
    if (!found) return Fail(doc.label(), "no object of the scene file carries a TaskController");
    node = found->first;
    component = &doc.Component(*found);
    return true;
}

// Prefers the object that the TaskController's MP names, and falls back to a MissionPoints
// component only when there is no controller or no MP string. An MP that resolves to nothing is an
// error, not a reason to fall back.
bool AuthoringSession::Registry(Pointer& node) {
    Pointer controller;
    Doc* component = nullptr;
    if (auto c = doc.FindComponent("TaskController")) {
        controller = c->first;
        component = &doc.Component(*c);
    }
    if (component && component->contains("MP") && (*component)["MP"].is_string()) {
        std::string ref = (*component)["MP"].get<std::string>();
        auto target = doc.Resolve(ref);
        if (!target) return Fail(doc.label(), "the TaskController's MP '" + ref + "' names no object of the file");
        node = *target;
        return true;
    }
    auto found = doc.FindComponent("MissionPoints");
    if (!found) return Fail(doc.label(), "no object of the scene file carries a MissionPoints registry");
    node = found->first;
    return true;
}

bool AuthoringSession::Switcher(Pointer& node, Doc*& component) {
    auto found = doc.FindComponent("SetObjActiveOnLevel");
    if (!found) return Fail(doc.label(), "no object of the scene file carries a SetObjActiveOnLevel");
    node = found->first;
    component = &doc.Component(*found);
    return true;
}

// Returns true with assigned false when the field is missing, null or empty, which callers treat
// as nothing to do. A named file that is unreadable or blank is a failure instead, so it cannot
// wipe the task list.
bool AuthoringSession::ReadText(Doc& controller, const char* field, const char* what, std::string& path,
                                std::string& text, bool& assigned) {
    assigned = false;
    auto it = controller.find(field);
    if (it == controller.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty())) return true;
    if (!it->is_string())
        return Fail(doc.label(), std::string("the TaskController's ") + field + " must name a text file in content/");
    std::string relative = it->get<std::string>();
    if (!SafeContentPath(relative))
        return Fail(doc.label(), std::string("the TaskController's ") + field + " '" + relative +
                                     "' must be a path inside the content folder");
    assigned = true;
    path = Content::PathOf(relative);
    auto read = Content::ReadText(relative);
    if (!read) return Fail(path, std::string("cannot read the ") + what);
    if (IsBlankText(*read)) return Fail(path, std::string("the ") + what + " is empty");
    if (!ValidUtf8(*read)) notes_.push_back(path + ": not valid UTF-8; bad bytes are stored as U+FFFD");
    text = std::move(*read);
    return true;
}

// Turns a missing or malformed list into an empty array so that a reference can be returned. This
// changes the document even if the calling command then fails.
SceneDocument::Doc& AuthoringSession::Tasks(Doc& controller) {
    if (!controller.contains("tasks") || !controller["tasks"].is_array()) controller["tasks"] = Doc::array();
    return controller["tasks"];
}

// Maps the first digit run in each child's name to a reference to that child. Keys are compared as
// text, so "07" and "7" are two points. A child without digits takes the empty key, which a second
// such child would duplicate.
bool AuthoringSession::InitPoints() {
    Pointer registry;
    if (!Registry(registry)) return false;
    registry_ref_ = doc.EnsureId(registry, doc.NameOf(registry));
    std::map<std::string, std::string> dictionary;
    std::map<std::string, std::string> owner;
    Doc points = Doc::array();
    std::vector<Pointer> children = doc.Children(registry);
    for (size_t i = 0; i < children.size(); ++i) {
        std::string name = doc.NameOf(children[i]);
        std::string key(FirstDigitRun(name));
        if (dictionary.count(key))
            return Fail(doc.label() + ": " + doc.PathOf(registry) + " child " + std::to_string(i) + " '" + name + "'",
                        "point number '" + key + "' is already registered by '" + owner[key] + "'");
        std::string ref = doc.RefTo(children[i]);
        points.push_back({{"key", key}, {"t_point", ref}});
        dictionary.emplace(key, ref);
        owner.emplace(key, name);
    }
    // Pointers stay valid: ids were only added inside the registry's children.
    Doc& node = doc.At(registry);
    for (Doc& c : node["components"])
        if (c.is_object() && c.value("type", "") == "MissionPoints") {
            c["points"] = points;
            break;
        }
    // Replaced only once every child has passed, so a failed run keeps the earlier dictionary.
    points_ = std::move(dictionary);
    notes_.push_back("InitPoints: " + std::to_string(children.size()) + " points registered under " +
                     doc.PathOf(registry));
    return true;
}

// Rebuilds the whole list from the mission file, so descriptions and rewards set earlier are lost
// and ParseDescriptions and SetReward must run again.
bool AuthoringSession::ParseMissions() {
    Pointer node;
    Doc* controller = nullptr;
    if (!Controller(node, controller)) return false;
    std::string path, text;
    bool assigned = false;
    if (!ReadText(*controller, "Mission", "mission list text", path, text, assigned)) return false;
    if (!assigned) {
        notes_.push_back("ParseMissions: the TaskController has no mission list text; nothing done");
        return true;
    }
    Doc tasks = Doc::array();
    // The survival task takes index 0, which makes a mission's number equal to its index in the
    // list.
    tasks.push_back(TaskJson(std::string(Task::SurvivalDescription), TaskAction::Kill, nullptr, 0, nullptr));
    std::vector<std::string_view> lines = SplitLines(text);
    int mission = 0;
    bool ok = true;
    for (size_t i = 0; i < lines.size() && ok; ++i) {
        if (lines[i].empty()) continue;
        MissionLine m;
        m.line = int(i) + 1;
        m.mission = ++mission;
        std::string why;
        size_t comma = lines[i].find(',');
        Log::Info(std::string(lines[i].substr(0, comma)));
        if (!ParseMissionLine(lines[i], m, why)) {
            ok = Fail(path + ":" + std::to_string(m.line), why);
            break;
        }
        if (!points_) {
            ok = Fail(path + ":" + std::to_string(m.line),
                      "the point registry has not been built in this run; run InitPoints first "
                      "(--run InitPoints,ParseMissions)");
            break;
        }
        // A number with no registered point falls back to the registry object itself. A field
        // without digits looks up the empty key, which matches a child whose name has no digits,
        // if there is one.
        auto found = points_->find(m.point_number);
        const std::string& point = found != points_->end() ? found->second : registry_ref_;
        tasks.push_back(TaskJson(m.Caption(), m.action, &m.key, m.count, &point));
    }
    // What was built before a failure stays, as it does in the editor; the tool writes nothing then anyway.
    (*controller)["tasks"] = std::move(tasks);
    if (!ok) return false;
    notes_.push_back("ParseMissions: " + std::to_string(mission) + " missions from " + path);
    return true;
}

bool AuthoringSession::ParseDescriptions() {
    Pointer node;
    Doc* controller = nullptr;
    if (!Controller(node, controller)) return false;
    std::string path, text;
    bool assigned = false;
    if (!ReadText(*controller, "TaskText", "descriptions text", path, text, assigned)) return false;
    if (!assigned) {
        notes_.push_back("ParseDescriptions: the TaskController has no descriptions text; nothing done");
        return true;
    }
    Doc& tasks = Tasks(*controller);
    int written = 0;
    // A line goes to the task with its own index, except that a repeated line goes to the index of
    // its first occurrence. For "a", "b", "a" the indexes are 0, 1, 0, so task 2 keeps its old
    // description while written still reaches 3.
    for (const DescriptionLine& d : PlanDescriptions(text)) {
        if (size_t(d.index) >= tasks.size()) {
            // A text ending in a line feed yields one more, empty line. It is dropped only when
            // its index is past the list; otherwise it is written like the others and blanks a
            // description.
            if (d.final_empty) {
                notes_.push_back(path + ":" + std::to_string(d.line) +
                                 ": the empty line after the final line feed is past the last task; ignored");
                break;
            }
            return Fail(path + ":" + std::to_string(d.line),
                        "line for task " + std::to_string(d.index) + ", past the last task (" +
                            std::to_string(int(tasks.size()) - 1) + ")");
        }
        Doc& task = tasks[size_t(d.index)];
        if (!task.is_object())
            return Fail(doc.label(), "stored task " + std::to_string(d.index) + " is not an object");
        task["description"] = std::string(d.text);
        ++written;
    }
    notes_.push_back("ParseDescriptions: " + std::to_string(written) + " lines from " + path);
    return true;
}

bool AuthoringSession::SetReward() {
    Pointer node;
    Doc* controller = nullptr;
    if (!Controller(node, controller)) return false;
    Doc& tasks = Tasks(*controller);
    long long reward = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (!tasks[i].is_object()) return Fail(doc.label(), "stored task " + std::to_string(i) + " is not an object");
        // A running total: 0 at index 0, 100 to 500 for tasks 1 to 5, then 50 more for each, so
        // task 6 gets 550 and task 16 gets 1050.
        reward = i == 0 ? 0 : reward + (i <= 5 ? 100 : 50);
        tasks[i]["reward"] = int(std::min<long long>(reward, std::numeric_limits<int>::max()));
    }
    notes_.push_back("SetReward: " + std::to_string(tasks.size()) + " tasks, " + std::to_string(reward) +
                     " gold for the last");
    return true;
}

// Copies the chosen task into current_task, with its line breaks resolved and its radius set for
// some actions. Without an argument the stored mission index is used, or 16 when none is stored.
bool AuthoringSession::SetMission(const std::optional<std::string>& arg) {
    Pointer node;
    Doc* controller = nullptr;
    if (!Controller(node, controller)) return false;
    if (arg) {
        int value = 0;
        // At most nine digits are accepted, so the value fits an int. Every character is checked
        // because FirstDigitRunValue alone would accept "x3" as 3.
        bool digits = !arg->empty() && arg->size() < 10 &&
                      std::all_of(arg->begin(), arg->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || !FirstDigitRunValue(*arg, value)) return Fail("SetMission", "'" + *arg + "' is not a task index");
        (*controller)["mission"] = value;
    }
    int mission = 16;
    if (controller->contains("mission")) {
        const Doc& m = (*controller)["mission"];
        if (!m.is_number_integer()) return Fail(doc.label(), "the TaskController's mission must be a whole number");
        long long v = m.get<long long>();
        mission = v < 0 || v > std::numeric_limits<int>::max() ? -1 : int(v);
    }
    Doc& tasks = Tasks(*controller);
    // An index given as an argument has already been stored by this point and stays in the
    // document when this check fails.
    if (mission < 0 || size_t(mission) >= tasks.size())
        return Fail("SetMission", "task " + std::to_string(mission) + " is not in the stored list (0 to " +
                                      std::to_string(int(tasks.size()) - 1) + ")");
    // This must be a copy: the list keeps its raw text and radius, and adding current_task to the
    // controller below can move the array that tasks refers to.
    Doc current = tasks[size_t(mission)];
    if (!current.is_object()) return Fail(doc.label(), "stored task " + std::to_string(mission) + " is not an object");
    if (current.contains("description") && current["description"].is_string())
        current["description"] = ResolveLineBreaks(current["description"].get<std::string>());
    // The radius rules that need no live animals; the targets of Eat, Kill, Save and Bite are found in play.
    std::string action = current.value("action_req", std::string("Eat"));
    if (action == "Bring") current["radius"] = 20;
    if (mission == 2 && action == "Reach") current["radius"] = 10;
    (*controller)["current_task"] = current;
    // The replace handler matters: by default dump throws on invalid UTF-8, and ReadText lets such
    // text through.
    notes_.push_back("SetMission " + std::to_string(mission) + ": " + current.dump(-1, ' ', false, Doc::error_handler_t::replace));
    return true;
}

// Nulls the switcher's references into its children, then empties the child list. The order
// matters, because a reference can be resolved only while its object still exists.
bool AuthoringSession::DestroyOldMission() {
    Pointer node;
    Doc* component = nullptr;
    if (!Switcher(node, component)) return false;
    std::string prefix = (node / "children").to_string() + "/";
    // References to the destroyed containers are missing from now on.
    for (const char* field : {"setActiveObj", "setInactiveObj"}) {
        if (!component->contains(field) || !(*component)[field].is_array()) continue;
        for (Doc& entry : (*component)[field]) {
            if (!entry.is_string()) continue;
            auto target = doc.Resolve(entry.get<std::string>());
            // rfind with position 0 is a starts-with test. A matching entry becomes null instead
            // of being erased, so the other entries keep their positions.
            if (target && target->to_string().rfind(prefix, 0) == 0) entry = nullptr;
        }
    }
    Doc& n = doc.At(node);
    size_t count = n.contains("children") && n["children"].is_array() ? n["children"].size() : 0;
    if (n.contains("children")) n["children"] = Doc::array();
    notes_.push_back("DestroyOldMission: " + std::to_string(count) + " children of " + doc.PathOf(node) + " destroyed");
    return true;
}

bool AuthoringSession::InstatuateSetActiveObj() {
    if (!DestroyOldMission()) return false;
    Pointer node;
    Doc* component = nullptr;
    if (!Switcher(node, component)) return false;
    std::string id = doc.EnsureId(node, doc.NameOf(node));
    Doc& n = doc.At(node);
    Doc children = Doc::array();
    Doc refs = Doc::array();
    for (int i = 0; i < ContainerCount; ++i) {
        std::string name = " (" + std::to_string(i) + ")";
        children.push_back({{"name", name}});
        refs.push_back(id + "/" + name);
    }
    n["children"] = std::move(children);
    // Looked up again because adding an id or a children key to the node can move its components
    // and leave the pointer from Switcher stale.
    for (Doc& c : n["components"])
        if (c.is_object() && c.value("type", "") == "SetObjActiveOnLevel") {
            c["setActiveObj"] = std::move(refs);
            break;
        }
    notes_.push_back("InstatuateSetActiveObj: " + std::to_string(ContainerCount) + " containers under " +
                     doc.PathOf(node));
    return true;
}

// Reorders the children by the number in their names, which must run from 0 to count - 1 without
// gaps or duplicates. Everything is checked before the list changes, so a failure leaves the order
// as it was.
bool AuthoringSession::Sort() {
    Pointer node;
    Doc* component = nullptr;
    if (!Switcher(node, component)) return false;
    Doc& n = doc.At(node);
    if (!n.contains("children") || !n["children"].is_array()) {
        notes_.push_back("Sort: " + doc.PathOf(node) + " has no children");
        return true;
    }
    Doc& children = n["children"];
    // Maps each number to its current position: the names " (2)", " (0)", " (1)" give 0 to 1, 1 to
    // 2 and 2 to 0. Numbers are compared by value, so "07" and "7" clash here, unlike in
    // InitPoints.
    std::map<int, size_t> by_number;
    for (size_t i = 0; i < children.size(); ++i) {
        std::string name = doc.NameOf(children[i]);
        std::string where = doc.label() + ": " + doc.PathOf(node) + " child " + std::to_string(i) + " '" + name + "'";
        if (!children[i].is_object()) return Fail(where, "not an object");
        int number = 0;
        if (FirstDigitRun(name).empty()) return Fail(where, "no number in the name");
        if (!FirstDigitRunValue(name, number)) return Fail(where, "the number in the name is too large");
        if (!by_number.emplace(number, i).second)
            return Fail(where, "number " + std::to_string(number) + " is already carried by child " +
                                   std::to_string(by_number[number]) + " '" +
                                   doc.NameOf(children[by_number[number]]) + "'");
    }
    int count = int(children.size());
    // Since the numbers are distinct, finding all of 0 to count - 1 also proves that none lies
    // outside. Counting down reports the highest gap first: children 0, 1 and 5 give 2.
    for (int number = count - 1; number >= 0; --number)
        if (!by_number.count(number))
            return Fail(doc.label() + ": " + doc.PathOf(node),
                        "no child carries the number " + std::to_string(number) + " (the " + std::to_string(count) +
                            " children must be numbered 0 to " + std::to_string(count - 1) + ")");
    Doc sorted = Doc::array();
    for (int number = 0; number < count; ++number) sorted.push_back(children[by_number[number]]);
    children = std::move(sorted);
    notes_.push_back("Sort: " + std::to_string(count) + " children of " + doc.PathOf(node) + " in order");
    return true;
}

// Sort runs first so that entry n of setActiveObj refers to the child numbered n; if it fails, the
// list stays as it was. An existing list is replaced whole, and becomes empty when there are no
// children.
bool AuthoringSession::InitSetActiveObj() {
    if (!Sort()) return false;
    Pointer node;
    Doc* component = nullptr;
    if (!Switcher(node, component)) return false;
    doc.EnsureId(node, doc.NameOf(node));
    Doc refs = Doc::array();
    for (const Pointer& child : doc.Children(node)) refs.push_back(doc.RefTo(child));
    Doc& n = doc.At(node);
    for (Doc& c : n["components"])
        if (c.is_object() && c.value("type", "") == "SetObjActiveOnLevel") {
            c["setActiveObj"] = std::move(refs);
            break;
        }
    notes_.push_back("InitSetActiveObj: setActiveObj holds the " + std::to_string(doc.Children(node).size()) +
                     " children of " + doc.PathOf(node));
    return true;
}

}  // namespace vantrel
