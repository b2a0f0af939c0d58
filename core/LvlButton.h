#pragma once
// One button of the level selection: shows its mission number and, when pressed, selects that mission and
// runs what the menu gave it (the load of the game scene).
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace vantrel {

class LvlButton : public Component {
public:
    Ref<Text> lvlText;
    int lvl = 1;
    Ref<Button> btn;

    void Visit(Fields& f) override;
    void Awake() override;

    // Makes a fresh copy of the template the button of mission `level`.
    void Set(int level, std::function<void()> Loading);

    RectTransform* MyTransform() const { return myTransform.get(); }
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    float Width() const;
    float Heigth() const;

private:
    Ref<RectTransform> myTransform;
    Subscription click;
};

}  // namespace vantrel
