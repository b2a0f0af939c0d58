#pragma once
// A loaded scene: a name and the root objects it owns.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

namespace vantrel {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    size_t ObjectCount() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class TreeBuilder;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace vantrel
