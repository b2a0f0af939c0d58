/*
 * Prints the vantrel's position and ground state at intervals while it is pressed against the
 * ground or various obstacles. Nothing is asserted, so the printed lines are the result and have
 * to be read by eye.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/GameObject.h"
#include "tests/player/PlayerFixture.h"
namespace vantrel {
namespace {
class Scratch : public PlayerFixture {};
TEST_F(Scratch, Sink) {
    LoadLevel();
    Height().SetValue(-1);
    for (int i = 0; i < 10; ++i) {
        world->RunSeconds(0.2);
        glm::vec3 p = PlayerTransform().position();
        std::printf("t=%.1f y=%.3f grounded=%d vy=%.2f\n", 0.2 * (i + 1), p.y, Player().IsGrounded(), Body().velocity().y);
    }
}
// The wall stands from 0 to 1 m high at z 6. It is 0.15 m deep, slightly less than the 0.16 m that
// a full stick covers in one 0.02 s step, so a z beyond 6 means the vantrel got past it.
TEST_F(Scratch, Wall) {
    LoadLevel();
    GameObject& wall = GameObject::Create("wall");
    wall.SetLayer(23);
    wall.transform().SetPosition({0, 0.5f, 6});
    wall.AddComponent<BoxCollider>().SetSize({10, 1.0f, 0.15f});
    Stick(0, 1);
    for (int i = 0; i < 10; ++i) {
        world->RunSeconds(0.3);
        glm::vec3 p = PlayerTransform().position();
        std::printf("t=%.1f y=%.3f z=%.3f grounded=%d\n", 0.3 * (i + 1), p.y, p.z, Player().IsGrounded());
    }
}
// The trunk's axis is 0.2 m to the side of the vantrel's path, so the contact is off centre. The
// printed x shows whether the vantrel slides round it.
TEST_F(Scratch, Tree) {
    LoadLevel();
    GameObject& wall = GameObject::Create("tree");
    wall.SetLayer(23);
    wall.transform().SetPosition({0.2f, 3, 6});
    auto& cap = wall.AddComponent<CapsuleCollider>();
    cap.SetRadius(0.5f); cap.SetHeight(6);
    Stick(0, 1);
    for (int i = 0; i < 10; ++i) {
        world->RunSeconds(0.3);
        glm::vec3 p = PlayerTransform().position();
        std::printf("t=%.1f x=%.3f y=%.3f z=%.3f grounded=%d\n", 0.3 * (i + 1), p.x, p.y, p.z, Player().IsGrounded());
    }
}
TEST_F(Scratch, Cliff) {
    for (float slider : {0.0f, -1.0f}) {
    LoadLevel();
    GameObject& t = GameObject::Create("cliff");
    t.SetLayer(12);
    t.transform().SetPosition({-8, 0, 4});
    std::vector<float> h;
    // Height 0 along the near edge at z 4 and 17 from z 8 onwards: a face that climbs 17 m over
    // one 4 m cell, about 77 degrees steep.
    for (int z = 0; z <= 4; ++z) for (int x = 0; x <= 4; ++x) h.push_back(z >= 1 ? 17.0f : 0.0f);
    t.AddComponent<TerrainCollider>().SetHeights(4, 4, 4, h);
    Height().SetValue(slider);
    Stick(0, 1);
    for (int i = 0; i < 10; ++i) {
        world->RunSeconds(0.3);
        glm::vec3 p = PlayerTransform().position();
        std::printf("t=%.1f x=%.3f y=%.3f z=%.3f grounded=%d\n", 0.3 * (i + 1), p.x, p.y, p.z, Player().IsGrounded());
    }
    NewWorld({.content_root = {}});
    }
}
// The descent from 5 m at 16 m/s takes about 0.3 s, in which a full stick covers some 2.5 m, so
// the vantrel is down before it reaches the box's near face at z 5.
TEST_F(Scratch, Box) {
    LoadLevel();
    GameObject& wall = GameObject::Create("wall");
    wall.SetLayer(23);
    wall.transform().SetPosition({0, 1, 6});
    wall.AddComponent<BoxCollider>().SetSize({10, 2, 2});
    Hover(5);
    Body().SetUseGravity(true);
    Height().SetValue(-1);
    Stick(0, 1);
    for (int i = 0; i < 10; ++i) {
        world->RunSeconds(0.3);
        glm::vec3 p = PlayerTransform().position();
        std::printf("t=%.1f y=%.3f z=%.3f grounded=%d\n", 0.3 * (i + 1), p.y, p.z, Player().IsGrounded());
    }
}
}
}
