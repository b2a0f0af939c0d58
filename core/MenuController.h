#pragma once
// The menu scene: builds the level selection (40 numbered buttons in pages of CountInGroup), unlocks the
// missions reached, marks the one played last, and starts the game scene on a mission or in survival behind a
// loading overlay. The back key quits from here.
#include <memory>
#include <string_view>
#include <vector>

#include "core/LvlButton.h"
#include "platform/content/Fields.h"
#include "platform/content/SceneBuilder.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace vantrel {

class MenuController : public Behaviour {
public:
    static inline Ref<MenuController> Instance;
    // The nominal length of the loading bar, in counted physics steps.
    static constexpr float LoadingSeconds = 5;

    Asset<Sprite> lvl_opened;
    Asset<Sprite> lvl_completed;
    // The horizontal strip of pages; its grid spaces them.
    Ref<RectTransform> Levels;
    Ref<RectTransform> Scroll;
    Asset<Prefab> BtnTemplate;
    Asset<Prefab> BlockTemplate;
    std::vector<Ref<LvlButton>> lvl_buttons;
    Ref<GameObject> Loading;
    Ref<Slider> ProgressBar;
    // A panel over the menu that the back key closes before it quits (the settings).
    Ref<GameObject> settings;
    // Shows "page / pages".
    Ref<Text> page_label;
    int CountLevels = 40;
    int CountInGroup = 15;

    void Visit(Fields& f) override;
    // The scene's buttons bind these names.
    void Messages(MessageTable& m) override;
    void Awake() override;
    void Update() override;

    void OpenLevels();
    void LoadSurvival();
    void LoadLevel();
    void ClearData();
    void Quit();

    // Pages that hold buttons, and the one in view (0 first).
    int PageCount() const;
    int Page() const { return page; }
    void ShowPage(int index);
    void NextPage() { ShowPage(page + 1); }
    void PreviousPage() { ShowPage(page - 1); }
    // The pages as created ("Block_1", ...), an empty last one included when CountInGroup divides the count.
    const std::vector<Ref<GridLayoutGroup>>& Blocks() const { return blocks; }
    // The load started by LoadLevel, while it runs.
    const AsyncOperation* LoadOperation() const { return operation.get(); }
    bool IsLoading() const { return IsRunning("cr_Loading"); }

private:
    Routine cr_Loading();
    GridLayoutGroup* NewBlock(int number);
    float PageWidth() const;

    bool openAllLevels = false;
    float Spacing = 0;
    Ref<GridLayoutGroup> GLG_Block;
    std::vector<Ref<GridLayoutGroup>> blocks;
    int page = 0;
    std::shared_ptr<AsyncOperation> operation;
};

}  // namespace vantrel
