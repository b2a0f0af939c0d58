#pragma once
// The level switcher: one container of placed objects per mission level. When the game scene is created it
// switches on the container of the mission being played and off all the others, and it tells the mission
// controller which of the mission's objects carries a key.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

class SetObjActiveOnLevel : public Behaviour {
public:
    // Entry i holds mission i's objects (entry 0 survival).
    std::vector<Ref<GameObject>> setActiveObj;
    // Entry i is hidden in mission i.
    std::vector<Ref<GameObject>> setInactiveObj;

    void Visit(Fields& f) override;
    void Awake() override;

    void Init();
    Transform* FindInMissiongOjectsNPCWithKey(const std::string& key);
    bool FindWhitKey(const std::string& key);
    float GetRadius();
    Transform* GetPointTarget(int Mission);
    void TeleportFollowNPC();
    static void DestroyObjByName(GameObject& root, const std::vector<std::string>& names);

private:
    GameObject* Container() const;
};

}  // namespace vantrel
