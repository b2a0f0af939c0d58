// What the sensors of the shipped game scene meet: each still meets what its handlers look for, and the kinds
// every handler on both sides ignores no longer pair with it (terrain and scenery for the creatures' own
// triggers and the player's enemy searcher, everyone but the player for wizard posts and spawn zones).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "allies/Ally.h"
#include "core/StaticData.h"
#include "creatures/ConfineBot.h"
#include "creatures/NPCBehaviour.h"
#include "creatures/WizardsSpawn.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneWalk.h"
#include "platform/scene/Transform.h"
#include "player/EnemiesInterractibleSercher.h"
#include "player/PlayerController.h"
#include "tests/core/ShellFixture.h"

namespace vantrel {
namespace {

constexpr int GroundLayer = 12, RockLayer = 23, PlayerLayer = 8;

// Hears the trigger enters of every collider on its object.
struct Partners : Component {
    struct Meeting {
        std::string path;
        int layer;
    };
    std::vector<Meeting> met;
    void OnTriggerEnter(Collider& other) override {
        met.push_back({other.gameObject().Path(), other.gameObject().layer()});
    }
    bool MetLayer(int layer) const {
        for (const Meeting& m : met)
            if (m.layer == layer) return true;
        return false;
    }
    bool Met(const GameObject& object) const {
        for (const auto& m : met)
            if (m.path == object.Path()) return true;
        return false;
    }
    std::string List() const {
        std::string out;
        for (const auto& m : met) out += m.path + " (layer " + std::to_string(m.layer) + ")\n";
        return out;
    }
};

bool BoxesOverlap(const Bounds& a, const Bounds& b) {
    const glm::vec3 gap = glm::abs(a.center - b.center) - (a.extents + b.extents);
    return gap.x < 0 && gap.y < 0 && gap.z < 0;
}

class SensorPairs : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StaticData::MissionLevel = 0;
        TutorialDone();
        ASSERT_TRUE(world->LoadScene("game"));
        ASSERT_TRUE(PlayerController::Instance);
    }
    static GameObject& Named(const std::string& name) {
        GameObject* found = GameObject::Find(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    static GameObject& Child(GameObject& parent, const std::string& name) {
        Transform* found = parent.transform().Find(name);
        EXPECT_NE(found, nullptr) << parent.name() << "/" << name;
        return found->gameObject();
    }
    // Added before the first frame, so it hears every first meeting.
    static Partners& Listen(GameObject& object) { return object.AddComponent<Partners>(); }
    static Bounds BoundsOf(GameObject& object) { return object.GetComponent<Collider>()->bounds(); }
    GameObject& Player() { return PlayerController::Instance->gameObject(); }
    void Teleport(GameObject& object, const glm::vec3& to) {
        object.transform().SetPosition(to);
        Physics::SyncTransforms();
    }
};

// Every one of these once paired each step with what it ignores; now only the meetings its handlers and
// its partners' handlers read are left.
TEST_F(SensorPairs, SensorsNoLongerPairWithWhatEveryHandlerIgnores) {
    GameObject& player = Player();
    Partners& enemy_searcher = Listen(Child(player, "EnemySearcher"));
    Partners& near_searcher = Listen(Child(player, "NearSearcher"));
    Partners& player_feet = Listen(Child(player, "GroundChecker"));
    GameObject& ally = Named("Ally_Cabin");
    Partners& ally_self = Listen(ally);
    Partners& ally_feet = Listen(Child(ally, "GroundChecker"));
    GameObject& wild = Named("WildVantrel_Ruins");
    Partners& wild_self = Listen(wild);
    GameObject& post = Named("WizardPost_HuntersCabin");
    Partners& post_box = Listen(post);
    GameObject& zone = Named("SnakeZone_Ruins");
    Partners& zone_sphere = Listen(zone);
    world->RunSeconds(2);

    // The feet still stand on the ground.
    EXPECT_TRUE(player_feet.MetLayer(GroundLayer)) << player_feet.List();
    EXPECT_TRUE(PlayerController::Instance->IsGrounded());
    EXPECT_TRUE(ally_feet.MetLayer(GroundLayer)) << ally_feet.List();
    EXPECT_TRUE(ally.GetComponent<Ally>()->IsGrounded());
    EXPECT_FALSE(ally_feet.MetLayer(RockLayer)) << ally_feet.List();

    // The searcher's 12 m sphere and the creatures' own spheres reach into the ground they stand on.
    for (const Partners* p : {&enemy_searcher, &ally_self, &wild_self}) {
        SCOPED_TRACE(p->gameObject().Path());
        EXPECT_FALSE(p->MetLayer(GroundLayer)) << p->List();
        EXPECT_FALSE(p->MetLayer(RockLayer)) << p->List();
    }
    EXPECT_FALSE(near_searcher.MetLayer(GroundLayer)) << near_searcher.List();

    // The ally stands in the post's box, the wild vantrel in the snakes' zone: neither pairs with it.
    ASSERT_TRUE(BoxesOverlap(BoundsOf(ally), BoundsOf(post)));
    ASSERT_TRUE(BoxesOverlap(BoundsOf(wild), BoundsOf(zone)));
    for (const Partners* p : {&post_box, &zone_sphere})
        for (const auto& m : p->met) EXPECT_EQ(m.layer, PlayerLayer) << p->gameObject().Path() << " met " << m.path;
    EXPECT_FALSE(ally_self.Met(post));
    EXPECT_FALSE(wild_self.Met(zone));
}

TEST_F(SensorPairs, SensorsStillMeetWhatTheyLookFor) {
    world->RunFrames(2);
    GameObject& player = Player();
    auto& searcher = *Child(player, "EnemySearcher").GetComponent<EnemiesInterractibleSercher>();

    // A creature at the middle of the enemy searcher's sphere is taken in.
    GameObject& wild = Named("WildVantrel_Cabin");
    ASSERT_TRUE(wild.CompareTag(EnemiesInterractibleSercher::EnemyTag));
    Teleport(player, wild.transform().position() - player.transform().forward() * 10.0f);
    world->RunSeconds(0.3);
    EXPECT_GT(searcher.Overlaps(wild), 0);

    // The player in a wizard post's box wakes its wizards, and the post hears the player.
    auto& post = *Named("WizardPost_Windmill").GetComponent<WizardsSpawn>();
    Partners& post_box = Listen(post.gameObject());
    ASSERT_TRUE(post.parent);
    EXPECT_FALSE(post.parent->activeSelf());
    Teleport(player, post.transform().position() + glm::vec3(0, 2, 0));
    world->RunSeconds(0.3);
    EXPECT_TRUE(post.parent->activeSelf());
    EXPECT_TRUE(post_box.Met(player)) << post_box.List();

    // A creature's own trigger still finds a lake (kept from walking back to its camp).
    GameObject& lake = Named("Drink_00");
    auto& npc = *wild.GetComponent<NPCBehaviour>();
    wild.GetComponent<ConfineBot>()->SetEnabled(false);
    EXPECT_FALSE(npc.InWater());
    Teleport(wild, BoundsOf(lake).center);
    world->RunFrames(3);
    EXPECT_TRUE(npc.InWater());
}

// Content that asks a body's own solid shape to skip layers would be asking for nothing: a body pairs as one.
TEST_F(SensorPairs, OnlyCollidersOfTheirOwnSkipLayers) {
    world->RunFrames(1);
    int skipping = 0;
    for (Collider* c : WokenComponents<Collider>()) {
        if (c->excludeLayers() == 0) continue;
        ++skipping;
        const Rigidbody* body = c->attachedRigidbody();
        EXPECT_TRUE(c->isTrigger() || !body || &body->gameObject() != &c->gameObject()) << c->gameObject().Path();
    }
    EXPECT_GT(skipping, 0);
}

}  // namespace
}  // namespace vantrel
