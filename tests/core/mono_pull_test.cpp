/*
 * Tests the pool that hands out scene objects by key. Groups come either from the pool's child
 * objects, whose first child is the template, or from declared content fields. Init must run
 * before the first Pop; Pop wakes a free instance or copies the template when none is left, and
 * Return puts an instance back to sleep. PoolProbe counts lifecycle calls, which shows when a copy
 * really woke and that templates stay asleep.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/MonoPull.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace vantrel {

// Counts its lifecycle calls, to show when a pooled object wakes.
class PoolProbe : public Component {
public:
    // Marks where a copy came from: the default is 0, the template file gives 7 and the scene
    // object gives 3.
    int tint = 0;
    int awakes = 0, enables = 0, disables = 0;
    // Lists tint as a content field, which lets scene and template text set it.
    void Visit(Fields& f) override { f("tint", tint); }
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};
VANTREL_COMPONENT(PoolProbe);

namespace {

// A pool with two authored groups: "Wolf" with three ready-made instances and "Fox" with its template only.
constexpr const char* AuthoredScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "MonoPull"}], "children": [
    {"name": "Wolf", "children": [
      {"name": "WolfTemplate", "active": false, "components": [{"type": "PoolProbe"}]},
      {"name": "Wolf1", "active": false},
      {"name": "Wolf2", "active": false},
      {"name": "Wolf3", "active": false}]},
    {"name": "Fox", "position": [10, 0, 0], "children": [
      {"name": "FoxTemplate", "active": false, "position": [0, 1, 0], "components": [{"type": "PoolProbe"}]}]}]},
  {"name": "Stranger"}
]})";

// Keys declared as content fields: one from a template file, one from an object placed in the scene.
constexpr const char* DeclaredScene = R"({"objects": [
  {"name": "Pool", "components": [{"type": "MonoPull", "groups": [
    {"key": "Popup", "template": "pool_probe", "count": 2},
    {"key": "Coin", "object": "coin", "count": 1}]}]},
  {"id": "coin", "name": "CoinSource", "position": [5, 0, 0], "components": [{"type": "PoolProbe", "tint": 3}]}
]})";

// Gives each test a new world whose content root is the fixtures folder, where the "pool_probe"
// template is looked up.
class MonoPullTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept because the world is created with a content root of its own; TearDown puts this one
        // back for later tests.
        old_root = Content::Root();
        world =
            std::make_unique<World>(WorldOptions{.content_root = VANTREL_SOURCE_DIR "/tests/core/fixtures"});
    }
    void TearDown() override {
        // The world goes first, so it is not left running on a content root that is no longer its
        // own.
        world.reset();
        Content::SetRoot(old_root);
    }
    // Builds the scene but does not call Init, so a test can also look at the pool before it is
    // ready.
    MonoPull& Load(const char* text) {
        EXPECT_TRUE(SceneBuilder::LoadSceneText(world->engine().activeScene(), text, "pool test"));
        GameObject* pool_object = GameObject::Find("Pool");
        EXPECT_NE(pool_object, nullptr);
        return *pool_object->GetComponent<MonoPull>();
    }
    // Finds an object by its path below the "Pool" root, such as "Wolf/Wolf1". Other roots give
    // null in the condition and are skipped. It is used for sleeping objects as well, such as the
    // template.
    static GameObject& Named(const char* path) {
        GameObject* o = nullptr;
        for (auto& root : Engine::Get().activeScene().roots())
            if (Transform* t = root->name() == "Pool" ? root->transform().Find(path) : nullptr)
                o = &t->gameObject();
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }

    std::string old_root;
    std::unique_ptr<World> world;
};

TEST_F(MonoPullTest, HandsOutReadyMadeInstancesInOrderBeforeGrowing) {
    MonoPull& pool = Load(AuthoredScene);
    pool.Init();
    EXPECT_EQ(MonoPull::Instance.get(), &pool);

    // The expected order is the order of the children in the scene text, with the template left
    // out.
    const char* expected[] = {"Wolf/Wolf1", "Wolf/Wolf2", "Wolf/Wolf3"};
    for (const char* path : expected) {
        GameObject* got = pool.Pop("Wolf");
        ASSERT_EQ(got, &Named(path));
        EXPECT_TRUE(got->activeInHierarchy());
    }
    // All three ready-made instances are out, so this request has to copy the template.
    GameObject* grown = pool.Pop("Wolf");
    ASSERT_NE(grown, nullptr);
    GameObject& wolf_template = Named("Wolf/WolfTemplate");
    EXPECT_NE(grown, &wolf_template);
    EXPECT_FALSE(wolf_template.activeSelf()) << "the template is never handed out";
    EXPECT_EQ(grown->parent(), &Named("Wolf"));
    EXPECT_TRUE(grown->activeInHierarchy());
    // Three ready-made plus one grown; the template does not count.
    EXPECT_EQ(pool.Count("Wolf"), 4);
    // Built inactive, so its first wake is the hand-out itself.
    PoolProbe* probe = grown->GetComponent<PoolProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->enables, 1);
    // A copy built awake and then put to sleep would already show 1 here.
    EXPECT_EQ(probe->disables, 0);
}

TEST_F(MonoPullTest, ReturnedObjectIsHandedOutAgainAndNeverDestroyed) {
    MonoPull& pool = Load(AuthoredScene);
    pool.Init();
    // Ref handles are used because the test asks after some frames whether the objects still
    // exist, which a raw pointer cannot answer.
    Ref<GameObject> a = pool.Pop("Wolf"), b = pool.Pop("Wolf"), c = pool.Pop("Wolf");
    pool.Return(b.get(), "Wolf");
    EXPECT_FALSE(b->activeSelf());
    pool.Return(b.get(), "Wolf");  // already back: nothing changes
    // Destruction may wait for the end of a frame, so a few frames pass before the handles are
    // checked.
    world->RunFrames(3);
    EXPECT_TRUE(a && b && c);
    // b is the only free instance, so it must come back instead of a fourth being grown.
    EXPECT_EQ(pool.Pop("Wolf"), b.get());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(pool.Count("Wolf"), 3);
}

// "Fox" starts with no instances, so five requests grow five distinct copies. Their position is
// the group's (10, 0, 0) plus the template's local (0, 1, 0), which gives (10, 1, 0).
TEST_F(MonoPullTest, GrowsOnePerExtraRequestThenReuses) {
    MonoPull& pool = Load(AuthoredScene);
    pool.Init();
    std::vector<GameObject*> first;
    for (int i = 0; i < 5; ++i) first.push_back(pool.Pop("Fox"));
    EXPECT_EQ(pool.Count("Fox"), 5);
    EXPECT_EQ(std::set<GameObject*>(first.begin(), first.end()).size(), 5u);
    // Copies take the template's world pose.
    EXPECT_EQ(first[0]->transform().position(), glm::vec3(10, 1, 0));
    for (GameObject* o : first) pool.Return(o, "Fox");
    for (GameObject* o : first) EXPECT_FALSE(o->activeSelf());
    world->RunFrame();
    std::vector<GameObject*> second;
    for (int i = 0; i < 5; ++i) second.push_back(pool.Pop("Fox"));
    // Compares the order too: instances are reused in the order they were first handed out.
    EXPECT_EQ(second, first);
    EXPECT_EQ(pool.Count("Fox"), 5);
    PoolProbe* probe = second[0]->GetComponent<PoolProbe>();
    EXPECT_EQ(probe->awakes, 1);
    // One enable per hand-out and one disable for the return, while Awake ran only at the first.
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(probe->disables, 1);
}

TEST_F(MonoPullTest, ReturnWithoutKeyFindsTheOwningKey) {
    MonoPull& pool = Load(AuthoredScene);
    pool.Init();
    // One object of each group is out, so a return that picked the wrong group would show up in
    // the next Pop.
    GameObject* wolf = pool.Pop("Wolf");
    GameObject* fox = pool.Pop("Fox");
    pool.Return(fox);
    EXPECT_FALSE(fox->activeSelf());
    EXPECT_TRUE(wolf->activeSelf());
    EXPECT_EQ(pool.Pop("Fox"), fox);
    pool.Return(wolf);
    // Wolf2 and Wolf3 are free as well, so getting wolf back shows that it regained its earlier
    // place.
    EXPECT_EQ(pool.Pop("Wolf"), wolf);
}

TEST_F(MonoPullTest, UnknownKeysAndForeignObjectsAreLoggedAndIgnored) {
    MonoPull& pool = Load(AuthoredScene);
    Log::Capture cap;
    EXPECT_EQ(pool.Pop("Wolf"), nullptr) << "before Init";
    EXPECT_TRUE(cap.Contains("not been initialised"));
    pool.Init();
    // Drops the message from the Pop before Init, so the count below starts at zero.
    cap.Clear();

    GameObject* wolf = pool.Pop("Wolf");
    GameObject& stranger = *GameObject::Find("Stranger");
    EXPECT_EQ(pool.Pop("Bear"), nullptr);
    EXPECT_FALSE(pool.Extend("Bear").obj);
    pool.Return(wolf, "Bear");
    // The key exists but the object belongs to "Wolf", so the return is refused.
    pool.Return(wolf, "Fox");
    pool.Return(&stranger);
    pool.Return(nullptr);
    // One error per bad call: Pop and Extend with "Bear", two returns under a wrong key, the
    // stranger and the null.
    EXPECT_EQ(cap.Count(LogLevel::Error), 6);
    EXPECT_TRUE(cap.Contains("no key 'Bear'"));
    // A refused return must not put the object to sleep, since whoever took it is still using it.
    EXPECT_TRUE(wolf->activeSelf());
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(pool.Count("Bear"), 0);
}

TEST_F(MonoPullTest, ObjectDestroyedBehindThePoolsBackIsReplaced) {
    MonoPull& pool = Load(AuthoredScene);
    pool.Init();
    GameObject* first = pool.Pop("Wolf");
    Destroy(first);
    // Lets the destruction finish, so the pool meets a dead entry at the next Pop.
    world->RunFrame();
    Log::Capture cap;
    GameObject* replacement = pool.Pop("Wolf");
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->parent(), &Named("Wolf"));
    // Still three: the new copy takes the dead entry's slot instead of adding one. That is also
    // why the next Pop gives Wolf2.
    EXPECT_EQ(pool.Count("Wolf"), 3);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(pool.Pop("Wolf"), &Named("Wolf/Wolf2"));
}

TEST_F(MonoPullTest, DeclaredGroupsBuildTheirInstancesAsleep) {
    Log::Capture cap;
    MonoPull& pool = Load(DeclaredScene);
    pool.Init();
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
    EXPECT_EQ(pool.Count("Popup"), 2);
    EXPECT_EQ(pool.Count("Coin"), 1);

    GameObject& popup_group = Named("Popup");
    ASSERT_EQ(popup_group.children().size(), 3u);  // the template, then the instances
    PoolProbe* template_probe = popup_group.children()[0]->GetComponent<PoolProbe>();
    // The template has never been active, so its Awake has not run.
    EXPECT_EQ(template_probe->awakes, 0);
    for (auto& child : popup_group.children()) EXPECT_FALSE(child->activeSelf());

    GameObject* popup = pool.Pop("Popup");
    ASSERT_NE(popup, nullptr);
    // Index 0 is the template, so the first instance handed out is at index 1.
    EXPECT_EQ(popup, popup_group.children()[1].get());
    PoolProbe* probe = popup->GetComponent<PoolProbe>();
    EXPECT_EQ(probe->tint, 7);
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->disables, 0);
    EXPECT_EQ(popup->transform().position(), glm::vec3(1, 2, 3));

    GameObject* coin = pool.Pop("Coin");
    ASSERT_NE(coin, nullptr);
    // The copy hangs under the pool's "Coin" group and still stands at the source object's world
    // position.
    EXPECT_EQ(coin->parent(), &Named("Coin"));
    EXPECT_EQ(coin->transform().position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(coin->GetComponent<PoolProbe>()->tint, 3);
    EXPECT_TRUE(GameObject::Find("CoinSource")) << "a scene-object template stays where it is";
}

TEST_F(MonoPullTest, BrokenDeclarationsAreLogged) {
    Log::Capture cap;
    MonoPull& pool = Load(R"({"objects": [{"name": "Pool", "components": [{"type": "MonoPull", "groups": [
        {"key": "Empty", "count": 2}, {"key": "Empty", "template": "pool_probe"}, {"template": "pool_probe"}]}]}]})");
    pool.Init();
    EXPECT_EQ(cap.Count(LogLevel::Error), 3);  // no template, a duplicate key, no key
    cap.Clear();
    // The first "Empty" has no template, and the later duplicate is rejected whole, so its valid
    // template does not fill the gap.
    EXPECT_EQ(pool.Pop("Empty"), nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace vantrel
