/*
 * Turns a message name and argument kind into a call on a component. A component's first lookup
 * fetches the table shared by its class, which the class's Messages fills once, and keeps a
 * pointer to it. Sending and checking search that same table, so a binding the check accepts is
 * one that delivery finds.
 */
#include "platform/scene/Messages.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace vantrel {

const char* ArgKindName(MessageArg::Kind kind) {
    switch (kind) {
        case MessageArg::Kind::None: return "no argument";
        case MessageArg::Kind::Int: return "an Int";
        case MessageArg::Kind::Float: return "a Float";
        case MessageArg::Kind::Bool: return "a Bool";
        case MessageArg::Kind::String: return "a String";
    }
    return "?";
}

void MessageTable::Add(std::string_view name, MessageArg::Kind arg,
                       std::function<void(Component&, const MessageArg&)> call) {
    // Name and kind together are the key, so "Play" with a Bool and "Play" with no argument can
    // both stand. Entries hold only a view of the name, whose text must outlive the table.
    for (Entry& e : list_)
        if (e.name == name && e.arg == arg) {
            e.call = std::move(call);
            return;
        }
    list_.push_back({name, arg, std::move(call)});
}

const MessageTable::Entry* MessageTable::Find(std::string_view name, MessageArg::Kind arg) const {
    for (const Entry& e : list_)
        if (e.arg == arg && e.name == name) return &e;
    return nullptr;
}

bool MessageTable::TakesName(std::string_view name) const {
    for (const Entry& e : list_)
        if (e.name == name) return true;
    return false;
}

namespace {
// One table per class, made from the first instance that is asked; classes are few and tables never change.
const MessageTable& TableFor(Component& component) {
    static std::mutex mutex;
    static std::map<std::type_index, std::unique_ptr<MessageTable>> tables;
    std::lock_guard<std::mutex> lock(mutex);
    // The key is the object's run-time class, so a subclass gets its own table, not its base's.
    std::unique_ptr<MessageTable>& table = tables[std::type_index(typeid(component))];
    if (!table) {
        table = std::make_unique<MessageTable>();
        // Runs with a non-recursive mutex held: a Messages that asked for a table not yet cached
        // would deadlock here.
        component.Messages(*table);
    }
    return *table;
}
}  // namespace

const MessageTable& Component::messageTable() {
    if (!message_table_) message_table_ = &TableFor(*this);
    return *message_table_;
}

bool Component::ReceiveMessage(std::string_view message, const MessageArg& arg) {
    // Kinds must match exactly: an Int 1 sent to a handler taking a Bool finds no entry.
    const MessageTable::Entry* entry = messageTable().Find(message, arg.kind);
    if (!entry) return false;
    entry->call(*this, arg);
    return true;
}

bool TakesMessage(const GameObject& target, std::string_view message, MessageArg::Kind arg) {
    for (auto& c : target.components())
        if (c->messageTable().Find(message, arg)) return true;
    return false;
}

std::string MessageProblem(const GameObject& target, std::string_view message, MessageArg::Kind arg) {
    if (TakesMessage(target, message, arg)) return {};
    // Nothing takes the pair by now, so a name match means the wrong argument kind; the first such
    // component is reported.
    for (auto& c : target.components())
        if (c->messageTable().TakesName(message))
            return Str(c->TypeName(), " of ", target.Path(), " takes '", message, "', but not with ",
                       ArgKindName(arg));
    return Str("no component of ", target.Path(), " takes the message '", message, "'");
}

bool MessageCheck::Expect(const GameObject* target, std::string_view message, MessageArg::Kind arg,
                          std::string field, std::string_view then) {
    std::string problem = target ? MessageProblem(*target, message, arg)
                                 : Str("the message '", message, "' has no target object");
    if (problem.empty()) return true;
    problems_.push_back({std::move(field), Str(problem, "; ", then)});
    return false;
}

}  // namespace vantrel
