#pragma once
// Messages by name (a button's click bindings, clip events, SendMessage) reach a component through the table
// its class declares once, beside its fields:
//
//     void MainConroller::Messages(MessageTable& m) {
//         Behaviour::Messages(m);
//         m("Pause", &MainConroller::Pause);
//         m("Play", &MainConroller::Play);  // takes the binding's Bool argument
//     }
//
// A handler takes nothing or one int, float, bool or string; that is the argument kind a sender must give.
// Because the table is known before anything is sent, the loader checks every message content names against
// it and refuses one that nothing takes, naming the file and object, instead of a tap doing nothing later.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vantrel {

class Component;
class GameObject;

// The one optional argument of a message bound in content (a button's click calling Play(true)).
struct MessageArg {
    enum class Kind { None, Int, Float, Bool, String };
    Kind kind = Kind::None;
    int int_value = 0;
    float float_value = 0;
    bool bool_value = false;
    std::string string_value;
};

// "no argument", "an Int", ... for messages about a binding.
const char* ArgKindName(MessageArg::Kind kind);

template <class A>
struct MessageArgOf;
template <>
struct MessageArgOf<int> {
    static constexpr MessageArg::Kind kind = MessageArg::Kind::Int;
    static int Get(const MessageArg& a) { return a.int_value; }
};
template <>
struct MessageArgOf<float> {
    static constexpr MessageArg::Kind kind = MessageArg::Kind::Float;
    static float Get(const MessageArg& a) { return a.float_value; }
};
template <>
struct MessageArgOf<bool> {
    static constexpr MessageArg::Kind kind = MessageArg::Kind::Bool;
    static bool Get(const MessageArg& a) { return a.bool_value; }
};
template <>
struct MessageArgOf<std::string> {
    static constexpr MessageArg::Kind kind = MessageArg::Kind::String;
    static const std::string& Get(const MessageArg& a) { return a.string_value; }
};
template <>
struct MessageArgOf<std::string_view> {
    static constexpr MessageArg::Kind kind = MessageArg::Kind::String;
    static std::string_view Get(const MessageArg& a) { return a.string_value; }
};

class MessageTable {
public:
    struct Entry {
        std::string_view name;
        MessageArg::Kind arg;
        std::function<void(Component&, const MessageArg&)> call;
    };

    // A member function of C taking nothing or one argument.
    template <class C, class R>
    void operator()(const char* name, R (C::*method)()) {
        Add(name, MessageArg::Kind::None, [method](Component& c, const MessageArg&) { (static_cast<C&>(c).*method)(); });
    }
    template <class C, class R, class A>
    void operator()(const char* name, R (C::*method)(A)) {
        using Arg = MessageArgOf<std::remove_cvref_t<A>>;
        Add(name, Arg::kind,
            [method](Component& c, const MessageArg& a) { (static_cast<C&>(c).*method)(Arg::Get(a)); });
    }
    // A function of the component, for a message that is not one member call: m("Method1", +[](X& x) {...}).
    template <class C>
    void operator()(const char* name, void (*fn)(C&)) {
        Add(name, MessageArg::Kind::None, [fn](Component& c, const MessageArg&) { fn(static_cast<C&>(c)); });
    }
    template <class C, class A>
    void operator()(const char* name, void (*fn)(C&, A)) {
        using Arg = MessageArgOf<std::remove_cvref_t<A>>;
        Add(name, Arg::kind, [fn](Component& c, const MessageArg& a) { fn(static_cast<C&>(c), Arg::Get(a)); });
    }

    // The handler of this message with this argument kind; null when the class takes none.
    const Entry* Find(std::string_view name, MessageArg::Kind arg) const;
    // Whether the class takes this message with any argument (for telling a wrong argument from a wrong name).
    bool TakesName(std::string_view name) const;
    const std::vector<Entry>& list() const { return list_; }

private:
    // A later declaration of the same message and argument (a subclass's) replaces the earlier one.
    void Add(std::string_view name, MessageArg::Kind arg, std::function<void(Component&, const MessageArg&)> call);
    std::vector<Entry> list_;
};

// The loader's check of what a component's content will send: each binding nothing takes becomes a problem,
// which the loader reports with the file and object.
class MessageCheck {
public:
    struct Problem {
        std::string field;  // where the binding sits in the component: "click_messages[1]"
        std::string text;
    };
    // False (and a problem) when no component of `target` takes the message with that argument kind; `then`
    // says what becomes of the binding ("the binding is dropped").
    bool Expect(const GameObject* target, std::string_view message, MessageArg::Kind arg, std::string field,
                std::string_view then);
    const std::vector<Problem>& problems() const { return problems_; }

private:
    std::vector<Problem> problems_;
};

// Whether some component of the object takes the message with this argument kind.
bool TakesMessage(const GameObject& target, std::string_view message, MessageArg::Kind arg);
// Why nothing on the object takes the message ("no component of Canvas/Menu takes 'Paus'"), empty when
// something does.
std::string MessageProblem(const GameObject& target, std::string_view message, MessageArg::Kind arg);

}  // namespace vantrel
