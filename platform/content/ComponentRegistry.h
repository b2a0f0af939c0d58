#pragma once
// Component types by name: the factory content uses to create them and Instantiate uses to copy them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/Component.h"

namespace vantrel {

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
};

class ComponentRegistry {
public:
    template <class T>
    static bool Register(std::string_view name) {
        return Add(std::string(name), typeid(T), [] { return std::unique_ptr<Component>(new T()); });
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& type);
    static std::vector<const ComponentType*> All();

private:
    static bool Add(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> create);
};

// Put in the component's source file, inside namespace vantrel.
#define VANTREL_COMPONENT(T) \
    [[maybe_unused]] static const bool vantrel_registered_##T = ::vantrel::ComponentRegistry::Register<T>(#T)

}  // namespace vantrel
