// The runner's dump sections of the screens: which panels are open (with the loading bar, the counted
// reward and the tutorial's step), and the menu's level selection.
#include "core/ScreenDump.h"

#include "core/GameScreens.h"
#include "core/MainConroller.h"
#include "core/MenuController.h"
#include "missions/TutorialController.h"
#include "platform/automation/DumpSections.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

namespace vantrel {

// Lists the names of the open panels in the order they are tested, and adds a detail object under
// the panel's own name for loading, win and tutorial while they are open. With no menu, game
// screens or controller alive, the section holds just an empty list.
static void WriteScreen(Json& section) {
    Json open = Json::array();
    Json out = Json::object();
    auto note = [&open](const char* name, bool is_open) {
        if (is_open) open.push_back(name);
    };
    if (MenuController* menu = MenuController::Instance.get()) {
        note("menu", true);
        // A null reference counts as closed, here and in the tests below, so a scene that lacks a
        // panel can still be dumped.
        bool loading = menu->Loading && menu->Loading->activeInHierarchy();
        note("loading", loading);
        // The bar's value and the load's own progress are separate numbers; each reads 0 when its
        // source is absent.
        if (loading)
            out["loading"] = {{"progress", menu->ProgressBar ? menu->ProgressBar->value() : 0.0f},
                              {"load", menu->LoadOperation() ? menu->LoadOperation()->progress() : 0.0f}};
        note("settings", menu->settings && menu->settings->activeInHierarchy());
    }
    if (GameScreens* game = GameScreens::Instance.get()) {
        if (WinScreen* win = game->win.get(); win && win->gameObject().activeInHierarchy()) {
            note("win", true);
            out["win"] = {{"money", win->ShownMoney()},
                          {"reward", win->Reward()},
                          {"counting", win->Counting()},
                          {"next", win->Next && win->Next->activeSelf()}};
        }
        note("lose", game->LoseOpen());
        note("upgrade", game->upgrade && game->upgrade->gameObject().activeInHierarchy());
        note("game_menu", game->game_menu && game->game_menu->activeInHierarchy());
        note("statistics", game->statistics && game->statistics->gameObject().activeInHierarchy());
        // TutorialRunning() must be true only while there is a tutorial object, as its step is
        // read directly here.
        if (game->TutorialRunning()) {
            note("tutorial", true);
            out["tutorial"] = {{"step", game->tutorial->step}, {"message", game->tutorial->message
                                                                                ? game->tutorial->message->text
                                                                                : std::string()}};
        }
        note("pause", game->pause && game->pause->activeInHierarchy());
        note("settings", game->settings && game->settings->gameObject().activeInHierarchy());
    } else if (MainConroller* controller = MainConroller::Instance.get()) {
        // Without a GameScreens instance the lose panel is the only one reported here, through the
        // controller's own reference.
        note("lose", controller->lose_screen && controller->lose_screen->activeInHierarchy());
    }
    // Added last because the list is copied: a name noted after this would not reach the result.
    out["open"] = open;
    section = out;
}

// Null outside the menu scene. Pages count from 1, as their objects are named.
static void WriteMenu(Json& section) {
    MenuController* menu = MenuController::Instance.get();
    if (!menu) return;
    Json buttons = Json::array();
    for (const Ref<LvlButton>& b : menu->lvl_buttons) {
        // Empty entries are skipped, so a button's place in the output can differ from its place
        // in lvl_buttons.
        if (!b) continue;
        const Image* image = b->GetComponent<Image>();
        // The test of lvl_opened comes first so that a button without a sprite does not match a
        // menu without one.
        bool marked = image && menu->lvl_opened && image->sprite == menu->lvl_opened;
        buttons.push_back({{"number", b->lvl},
                           {"name", b->gameObject().name()},
                           {"interactable", b->btn && b->btn->interactable},
                           {"marked", marked}});
    }
    section = Json{{"page", menu->Page() + 1}, {"pages", menu->PageCount()}, {"buttons", buttons}};
}

// Both writers look up the live instances each time they run, so they can be added before any
// scene exists.
void AddScreenDumpSections(DumpSections& dumps) {
    dumps.Add("screen", WriteScreen);
    dumps.Add("menu", WriteMenu);
}

}  // namespace vantrel
