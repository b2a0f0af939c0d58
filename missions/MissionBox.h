#pragma once
// The HUD box with the current mission's text and how much of it is done.
#include <string>

#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"

namespace vantrel {

class MissionBox : public Behaviour {
public:
    Ref<Text> task;
    Ref<Text> progress;

    void Visit(Fields& f) override;

    void SetText(const std::string& text);
    void SetProgress(int now, int req);
    void HideProgress();
};

}  // namespace vantrel
