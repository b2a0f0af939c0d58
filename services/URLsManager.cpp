#include "services/URLsManager.h"

#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "platform/system/Settings.h"

namespace vantrel {

VANTREL_COMPONENT(URLsManager);

void URLsManager::Visit(Fields& f) {
    f("gameURL", gameURL);
    f("freeGamesURL", freeGamesURL);
}

void URLsManager::Messages(MessageTable& m) {
    m("OpenGameURL", &URLsManager::OpenGameURL);
    m("OpenFreeGamesURL", &URLsManager::OpenFreeGamesURL);
}

void URLsManager::Awake() {
    if (gameURL.empty()) gameURL = Settings::GetString("links.game");
    if (freeGamesURL.empty()) freeGamesURL = Settings::GetString("links.free_games");
    // A later copy does not destroy its object: the buttons of its scene are bound to it and would go dead.
    if (instance && instance.get() != this) return;
    instance = this;
    // Only a whole tree can be kept: one inside a menu's tree stays with its menu, and the next copy takes
    // over once it is gone.
    if (!transform().parent()) DontDestroyOnLoad(gameObject());
}

void URLsManager::OpenGameURL() {
    Log::Info("GameURL");
    Application::OpenURL(gameURL);
}

void URLsManager::OpenFreeGamesURL() {
    Log::Info("FreeGamesURL");
    Application::OpenURL(freeGamesURL);
}

}  // namespace vantrel
