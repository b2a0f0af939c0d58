/*
 * Builds the level pages once in Awake, then reacts to taps and the back key. Awake copies the
 * page and button templates, sizes the strip to hold the pages, marks the buttons by progress and
 * brings one page into view. A pressed button stores its mission in StaticData and calls
 * LoadLevel, which starts the loading routine; survival takes the same path with mission 0. The
 * routine keeps the overlay up while a timed bar fills, and gives the menu back if the load fails.
 */
#include "core/MenuController.h"

#include <algorithm>

#include "core/GameSettings.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/system/Application.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace vantrel {

VANTREL_COMPONENT(MenuController);

void MenuController::Visit(Fields& f) {
    f("lvl_opened", lvl_opened);
    f("lvl_completed", lvl_completed);
    f("Levels", Levels);
    f("Scroll", Scroll);
    f("BtnTemplate", BtnTemplate);
    f("BlockTemplate", BlockTemplate);
    f("Loading", Loading);
    f("ProgressBar", ProgressBar);
    f("settings", settings);
    f("page_label", page_label);
    f("CountInGroup", CountInGroup);
}

void MenuController::Messages(MessageTable& m) {
    m("LoadSurvival", &MenuController::LoadSurvival);
    m("LoadLevel", &MenuController::LoadLevel);
    m("ClearData", &MenuController::ClearData);
    m("Quit", &MenuController::Quit);
    m("NextPage", &MenuController::NextPage);
    m("PreviousPage", &MenuController::PreviousPage);
}

// Returns null when no page could be made or it has no grid. In the second case an empty entry
// still goes into blocks, so readers of that list must check for it.
GridLayoutGroup* MenuController::NewBlock(int number) {
    GameObject* object = Instantiate(BlockTemplate, Levels ? &Levels->transform() : nullptr);
    if (!object) return nullptr;
    object->transform().SetLocalScale(glm::vec3(1));
    object->SetName(Str("Block_", number));
    GridLayoutGroup* grid = object->GetComponent<GridLayoutGroup>();
    if (!grid) Log::Error(Str("MenuController: the page template ", BlockTemplate ? BlockTemplate->AssetName() : "",
                              " has no GridLayoutGroup"));
    blocks.emplace_back(grid);
    return grid;
}

void MenuController::Awake() {
    Instance = this;
    StaticData::Init();
    GameSettings::Load();
    CountLevels = StaticData::MissionCount;
    lvl_buttons.clear();
    // CountInGroup is a divisor below, so 0 must not get through.
    if (CountInGroup < 1) {
        Log::Warning(Str("MenuController: CountInGroup ", CountInGroup, " is not a page size; 15 it is"));
        CountInGroup = 15;
    }
    if (!Levels || !BtnTemplate || !BlockTemplate) {
        Log::Error("MenuController: the level selection needs Levels, BtnTemplate and BlockTemplate");
        // Only the level selection is given up here; survival, loading and quitting need none of
        // these three.
        return;
    }
    // Made before the strip is sized, because PageWidth takes its cell size from the first page.
    GLG_Block = NewBlock(1);

    float height = Levels->LocalSize().y;
    GridLayoutGroup* strip = Levels->GetComponent<GridLayoutGroup>();
    Spacing = strip ? strip->spacing.x : 0;
    if (strip) {
        // Half a gap at each end: three pages then have two full gaps and two halves, three
        // spacings in all, which matches the one spacing per page in PageWidth.
        strip->padding.left = int(Spacing) / 2;
        strip->padding.right = int(Spacing) / 2;
    }
    // 40 levels at 15 a page give 40 / 15 + 1 = 3 pages. 45 levels would give 4, matching the
    // empty last page the loop below then creates.
    float width = PageWidth() * float(CountLevels / CountInGroup + 1);
    Levels->SetSize({width, height});
    if (Scroll) Scroll->anchored_position = {width * 0.5f, Levels->anchored_position.y};

    for (int level = 1; level <= CountLevels; ++level) {
        GameObject* object = Instantiate(BtnTemplate, GLG_Block ? &GLG_Block->transform() : nullptr);
        if (!object) break;
        object->transform().SetLocalScale(glm::vec3(1));
        LvlButton* button = object->GetComponent<LvlButton>();
        if (!button) {
            Log::Error(Str("MenuController: the button template ", BtnTemplate->AssetName(), " has no LvlButton"));
            break;
        }
        button->Set(level, [this] { LoadLevel(); });
        // Switched after the current button has been placed: level 15 closes the first page and 16
        // is the first button in Block_2.
        if (level % CountInGroup == 0) GLG_Block = NewBlock(level / CountInGroup + 1);
        lvl_buttons.emplace_back(button);
    }
    OpenLevels();
    // The page with the mission played last, or else the highest one reached.
    int shown = StaticData::MissionLevel >= 1 ? StaticData::MissionLevel : StaticData::HigestLevel;
    // Levels count from 1 and pages from 0: level 15 gives 14 / 15 = 0 and level 16 gives 15 / 15
    // = 1.
    ShowPage((std::clamp(shown, 1, CountLevels) - 1) / CountInGroup);
}

// The step from one page to the next: the cells side by side plus one gap of the strip. Without a
// usable first page only the gap remains.
float MenuController::PageWidth() const {
    const GridLayoutGroup* first = blocks.empty() ? nullptr : blocks.front().get();
    if (!first) return Spacing;
    return Spacing + first->cell_size.x * float(first->constraint_count);
}

int MenuController::PageCount() const {
    // Rounds up: 40 levels give 54 / 15 = 3. 45 levels give 59 / 15 = 3 as well, so an empty last
    // page is not counted.
    return CountInGroup > 0 ? (CountLevels + CountInGroup - 1) / CountInGroup : 0;
}

void MenuController::ShowPage(int index) {
    // The clamp lets NextPage and PreviousPage step without checking; at either end the page stays
    // where it is.
    page = std::clamp(index, 0, std::max(PageCount() - 1, 0));
    if (page_label) page_label->text = Str(page + 1, " / ", PageCount());
    if (!Scroll || !Levels) return;
    // The strip hangs from Scroll by its right edge: this puts the middle of the page on Scroll's parent's
    // middle; the neighbours lie a page's spacing away, off the screen.
    float width = Levels->LocalSize().x;
    // With three pages 100 wide, page 0 gives 300 - 50 = 250 and page 2 gives 300 - 250 = 50.
    Scroll->anchored_position.x = width - (float(page) + 0.5f) * PageWidth();
}

void MenuController::OpenLevels() {
    int n = openAllLevels ? CountLevels : StaticData::HigestLevel;
    // Limited to the buttons that exist, since Awake can stop early on a bad template.
    n = std::clamp(n, 0, int(lvl_buttons.size()));
    auto look = [](LvlButton& button, const Asset<Sprite>& sprite) {
        if (button.btn) button.btn->interactable = true;
        if (Image* image = button.GetComponent<Image>()) image->sprite = sprite;
    };
    for (int i = 0; i < n; ++i)
        if (lvl_buttons[size_t(i)]) look(*lvl_buttons[size_t(i)], lvl_completed);
    // Comes after the loop so that the played mission's sprite replaces the one the loop may have
    // set. In survival the value is 0 and no button is marked.
    int last = StaticData::MissionLevel;
    if (last >= 1 && last <= int(lvl_buttons.size()) && lvl_buttons[size_t(last - 1)])
        look(*lvl_buttons[size_t(last - 1)], lvl_opened);
}

void MenuController::LoadSurvival() {
    StaticData::MissionLevel = 0;
    LoadLevel();
}

void MenuController::LoadLevel() {
    // A second tap while the game scene loads would start a second load.
    if (IsLoading()) return;
    if (Loading) Loading->SetActive(true);
    StartRoutine("cr_Loading", cr_Loading());
}

Routine MenuController::cr_Loading() {
    operation = SceneManager::LoadSceneAsync("game");
    float counter = 0;
    if (ProgressBar) ProgressBar->SetValue(0);
    // Checked after each wait, since the load can fail in any frame. It hides the overlay and
    // drops the operation; the routine then ends, so IsLoading turns false and a new tap can try
    // again.
    auto failed = [this] {
        if (!operation || !operation->failed()) return false;
        Log::Error("MenuController: the game scene did not load; staying in the menu");
        if (Loading) Loading->SetActive(false);
        operation.reset();
        return true;
    };
    // The length depends on frames, not on real time: with a physics step of 0.02 the bar takes
    // about 250 frames.
    while (counter < LoadingSeconds) {
        // The physics step, once a frame: the bar shows activity, not the load's own progress.
        counter += Time::fixedDeltaTime();
        if (ProgressBar) ProgressBar->SetValue(counter / LoadingSeconds);
        co_await NextFrame();
        if (failed()) co_return;
    }
    if (ProgressBar) ProgressBar->SetValue(1);
    // The bar is full by now; a slower load goes on behind it until it is done or fails.
    while (operation && !operation->isDone()) {
        operation->allowSceneActivation = true;
        co_await NextFrame();
        if (failed()) co_return;
    }
}

void MenuController::ClearData() {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
}

void MenuController::Quit() { Application::Quit(); }

void MenuController::Update() {
    if (!Input::BackPressed()) return;
    if (settings && settings->activeSelf()) {
        settings->SetActive(false);
        return;
    }
    Quit();
}

}  // namespace vantrel
