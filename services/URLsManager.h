#pragma once
// Opens the game's own page and a page of free games from buttons of the menus. The first manager is
// `instance` and, as a root object, survives scene changes; a later copy stays in its own scene and serves
// the buttons bound to it.
#include <string>
#include <string_view>

#include "platform/scene/Behaviour.h"

namespace vantrel {

class URLsManager : public Behaviour {
public:
    static inline Ref<URLsManager> instance;
    // Empty in the content takes the build settings "links.game" and "links.free_games".
    std::string gameURL;
    std::string freeGamesURL;

    void Visit(Fields& f) override;
    void Messages(MessageTable& m) override;
    void Awake() override;

    void OpenGameURL();
    void OpenFreeGamesURL();
};

}  // namespace vantrel
