#pragma once
// What the vantrel can act on (food and water, creatures, companions), found by its searchers on the
// colliders that enter their volumes, and the list entry that holds one across frames.
#include <string>
#include <vector>

#include "platform/base/Object.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

enum class InterractableType : int { Food = 0, Enemy = 1, Ally = 2 };

class IInterractable {
public:
    virtual ~IInterractable() = default;
    // Read whenever an event arrives: a creature that entered alive may leave as a corpse.
    virtual InterractableType interractale_type() const = 0;
    // The component behind the interface, for its object's name.
    virtual Component* GetMB() = 0;
};

// An entry of the vantrel's near and enemy lists: it reads as null once the component behind it is gone,
// so a list never hands out a dangling interactable whatever removed it.
class InterractableRef {
public:
    explicit InterractableRef(IInterractable& target) : mb_(target.GetMB()), target_(&target) {}
    IInterractable* get() const { return mb_ ? target_ : nullptr; }
    bool Is(const IInterractable& other) const { return get() == &other; }

private:
    Ref<Component> mb_;
    IInterractable* target_;
};

using InterractableList = std::vector<InterractableRef>;

// The name of the entry's object, for log lines and dumps; empty once it is gone.
std::string InterractableName(IInterractable& target);

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::InterractableType, "Food", "Enemy", "Ally");
