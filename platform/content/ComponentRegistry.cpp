/*
 * Keeps component factories indexed by name and by C++ type, filled by static initializers through
 * the registration macro. The name index owns the entries; the type index borrows them.
 */
#include "platform/content/ComponentRegistry.h"

#include <cstdio>
#include <map>

#include "platform/base/Log.h"
#include "platform/scene/Transform.h"

namespace vantrel {
namespace {
struct Tables {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> by_name;
    std::map<std::type_index, const ComponentType*> by_type;
};
Tables& tables() {
    // Built on first call, because registrations run during static initialization, whose order
    // across source files is unspecified.
    static Tables t;
    return t;
}
}  // namespace

bool ComponentRegistry::Add(std::string name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create) {
    Tables& t = tables();
    if (t.by_name.count(name)) {
        Log::Error(Str("vantrel: component type ", name, " registered twice"));
        return false;
    }
    auto entry = std::make_unique<ComponentType>(ComponentType{name, type, std::move(create)});
    // A type registered under a second name keeps its first entry here, since emplace does not
    // overwrite; both names still resolve.
    t.by_type.emplace(type, entry.get());
    t.by_name.emplace(std::move(name), std::move(entry));
    return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    Tables& t = tables();
    auto it = t.by_name.find(name);
    return it == t.by_name.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) {
    Tables& t = tables();
    auto it = t.by_type.find(std::type_index(type));
    return it == t.by_type.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> out;
    // Map order makes the result sorted by name, whatever order the registrations ran in.
    for (auto& [name, type] : tables().by_name) out.push_back(type.get());
    return out;
}

VANTREL_COMPONENT(Transform);

}  // namespace vantrel
