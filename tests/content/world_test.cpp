// The shipped survival world (content/templates/World.json, made by tools/make_world.py): it loads cleanly, it
// has ground of the two ground layers under every point, a clear and dry start and things to eat and drink.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/Content.h"
#include "platform/content/SceneBuilder.h"
#include "platform/headless/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "player/Food.h"
#include "player/InterractableSercher.h"
#include "player/PlayerStartPosition.h"

namespace vantrel {
namespace {

constexpr int GroundLayer = 12;
constexpr int RockLayer = 23;
constexpr uint32_t GroundMask = Physics::LayerBit(GroundLayer) | Physics::LayerBit(RockLayer);
// The world spans -512..512 on X and Z.
constexpr float HalfSize = 512;

class WorldContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_root = Content::Root();
        old_level = StaticData::MissionLevel;
        world = std::make_unique<World>(WorldOptions{.content_root = VANTREL_SOURCE_DIR "/content"});
    }
    void TearDown() override {
        world.reset();
        StaticData::MissionLevel = old_level;
        Content::SetRoot(old_root);
    }

    // Loads the world the way the game scene adds it: one object entry naming the template.
    GameObject& Load(const std::string& more_objects = "") {
        std::string scene = R"({"objects": [{"template": "World"})" + more_objects + "]}";
        EXPECT_TRUE(SceneBuilder::LoadSceneText(SceneManager::GetActiveScene(), scene, "world_test"));
        GameObject* root = GameObject::Find("World");
        EXPECT_NE(root, nullptr);
        return *root;
    }

    template <class T>
    static std::vector<T*> All(const GameObject& root) {
        return root.GetComponentsInChildren<T>(true);
    }

    std::unique_ptr<World> world;
    std::string old_root;
    int old_level = 0;
};

TEST_F(WorldContentTest, LoadsAndDrawsWithoutAWarning) {
    Log::Capture cap;
    GameObject& root = Load();
    world->RunFrames(2);
    // Meshes are built on first use, so a grid too big to draw shows only when asked for. Building every tile is
    // slow under the sanitizers; one of each kind (ground, rock crust, forest floor) stands for the rest, which
    // share its sizes.
    std::vector<TerrainRenderer*> terrains = All<TerrainRenderer>(root);
    EXPECT_GE(terrains.size(), 16u);
    std::set<std::string> kinds;
    for (TerrainRenderer* t : terrains) {
        EXPECT_TRUE(t->height_field) << t->gameObject().Path();
        std::string name = t->gameObject().name();
        if (kinds.insert(name.substr(0, name.find('_'))).second) {
            EXPECT_NE(t->Mesh(), nullptr) << t->gameObject().Path();
        }
    }
    EXPECT_EQ(kinds.size(), 3u);
    for (MeshRenderer* m : All<MeshRenderer>(root)) EXPECT_NE(m->Mesh(), nullptr) << m->gameObject().Path();
    for (const LogLine& line : cap.lines()) ADD_FAILURE() << line.text;
    EXPECT_EQ(cap.Count(LogLevel::Warning) + cap.Count(LogLevel::Error), 0);
}

TEST_F(WorldContentTest, EveryPointHasGroundOfBothKindsUnderIt) {
    Load();
    world->RunFrames(1);
    int soft = 0, rock = 0;
    std::vector<glm::vec2> misses;
    // A grid over the whole square, a metre in from its edges; some rows run along tile seams.
    constexpr int Steps = 72;
    for (int iz = 0; iz <= Steps; ++iz) {
        for (int ix = 0; ix <= Steps; ++ix) {
            glm::vec3 from(-HalfSize + 1 + (2 * HalfSize - 2) * float(ix) / Steps, 1000,
                           -HalfSize + 1 + (2 * HalfSize - 2) * float(iz) / Steps);
            RaycastHit hit;
            if (!Physics::Raycast(from, {0, -1, 0}, 2000, hit, GroundMask)) {
                misses.emplace_back(from.x, from.z);
                continue;
            }
            int layer = hit.collider->gameObject().layer();
            (layer == RockLayer ? rock : soft)++;
        }
    }
    if (!misses.empty())
        ADD_FAILURE() << misses.size() << " points without ground, the first at " << misses[0].x << ", " << misses[0].y;
    const int total = (Steps + 1) * (Steps + 1);
    // Both kinds of ground matter to the population's spawning by ground, so neither may be a rarity.
    EXPECT_GT(soft, total / 2) << "meadows, forests and shores are most of the world";
    EXPECT_GT(rock, total / 20) << "crags and mountains";
}

TEST_F(WorldContentTest, ThePlayerStartsOnClearDryGroundNearTheMiddle) {
    StaticData::MissionLevel = 0;
    GameObject& root = Load(R"(, {"name": "Player", "position": [300, 80, 300]})");
    world->RunFrames(2);
    std::vector<PlayerStartPosition*> starts = All<PlayerStartPosition>(root);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(starts[0]->startPosition);
    const glm::vec3 start = starts[0]->startPosition->position();
    EXPECT_LT(glm::length(glm::vec2(start.x, start.z)), 100) << "near the middle";
    EXPECT_LT(glm::distance(GameObject::Find("Player")->transform().position(), start), 1e-3f)
        << "survival play puts the player there";

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(start + glm::vec3(0, 50, 0), {0, -1, 0}, 100, hit, GroundMask));
    EXPECT_EQ(hit.collider->gameObject().layer(), GroundLayer);
    Transform* water = root.transform().Find("Water/Surface");
    ASSERT_NE(water, nullptr);
    EXPECT_GT(hit.point.y, water->position().y + 1.0f) << "well above the water";
    EXPECT_NEAR(hit.point.y, 0, 0.05f) << "scenes place things on the old flat ground at height 0";
    EXPECT_NEAR(start.y, hit.point.y, 0.5f) << "standing on the ground, not buried or dropped";
    EXPECT_LT(hit.normal.y, 1.0f + 1e-4f);
    EXPECT_GT(hit.normal.y, 0.95f) << "level ground";
    // Room for the vantrel to stand, turn and take off: nothing solid around it but the ground below.
    for (Collider* c : Physics::OverlapSphere(start + glm::vec3(0, 2.5f, 0), 2.2f))
        ADD_FAILURE() << "blocked by " << c->gameObject().Path();
    for (Collider* c : Physics::OverlapSphere(start + glm::vec3(0, 6, 0), 5))
        ADD_FAILURE() << "blocked above by " << c->gameObject().Path();
}

TEST_F(WorldContentTest, ThereIsWaterToDrinkAndFoodToEatThatThePlayersSearcherFinds) {
    GameObject& root = Load();
    std::vector<Food*> water, food;
    for (Food* f : All<Food>(root)) {
        (Food::IsWater(f->TypeOfFood()) ? water : food).push_back(f);
        EXPECT_TRUE(f->enable_to_eat) << f->gameObject().Path();
        EXPECT_FALSE(f->values.empty()) << f->gameObject().Path();
        EXPECT_NE(f->gameObject().GetComponent<Collider>(), nullptr) << f->gameObject().Path() << " cannot be found";
    }
    auto count = [](const std::vector<Food*>& list, FoodType type) {
        int n = 0;
        for (Food* f : list) n += f->TypeOfFood() == type;
        return n;
    };
    EXPECT_GT(count(water, FoodType::WaterEndless), 0);
    EXPECT_GT(count(water, FoodType::WaterSingle), 0) << "water barrels";
    EXPECT_GT(count(food, FoodType::FoodEndless), 0);
    EXPECT_GT(count(food, FoodType::FoodSingle), 0);

    // A stand-in for the vantrel's near searcher, walked along the shore of a lake and to a berry bush.
    GameObject& probe = GameObject::Create("Probe");
    probe.SetLayer(8);
    probe.AddComponent<Rigidbody>().SetIsKinematic(true);
    probe.AddComponent<SphereCollider>().SetIsTrigger(true);
    probe.GetComponent<SphereCollider>()->SetRadius(2.2f);
    auto& searcher = probe.AddComponent<InterractableSercher>();
    std::vector<FoodType> found;
    searcher.Init([&](IInterractable& x) {
        if (auto* f = dynamic_cast<Food*>(&x)) found.push_back(f->TypeOfFood());
    }, [](IInterractable&) {});

    // Lakes and the river are drunk from inside volumes the vantrel walks and flies through.
    Food* lake = nullptr;
    for (Food* f : water) {
        if (f->gameObject().Path().rfind("World/Water/", 0) != 0) continue;
        EXPECT_EQ(f->TypeOfFood(), FoodType::WaterEndless) << f->gameObject().Path();
        EXPECT_TRUE(f->gameObject().GetComponent<Collider>()->isTrigger()) << f->gameObject().Path();
        if (!lake) lake = f;
    }
    ASSERT_NE(lake, nullptr);
    probe.transform().SetPosition(lake->transform().position() + glm::vec3(0, 1, 0));
    world->RunFrames(3);
    EXPECT_NE(std::find(found.begin(), found.end(), FoodType::WaterEndless), found.end());

    Food* bush = nullptr;
    for (Food* f : food)
        if (f->TypeOfFood() == FoodType::FoodEndless) bush = f;
    found.clear();
    probe.transform().SetPosition(bush->transform().position() + glm::vec3(1.5f, 0.5f, 0));
    world->RunFrames(3);
    EXPECT_NE(std::find(found.begin(), found.end(), FoodType::FoodEndless), found.end());
}

}  // namespace
}  // namespace vantrel
