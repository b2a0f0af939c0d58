#pragma once
// A physics session written down line by line: what each listener is told and where the bodies stand and how
// they move each step, every float as its bits. A fast path is exact when a session played with it on and off
// writes the same lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"

namespace vantrel::play_journal {

inline std::string Bits(const void* data, size_t size) {
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    char hex[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}
inline std::string Bits(const glm::vec3& v) { return Bits(&v, sizeof v); }
inline std::string Bits(const glm::quat& q) { return Bits(&q, sizeof q); }

// Where the lines go while a session plays.
inline std::vector<std::string>* journal = nullptr;

// Writes down every trigger and collision its object is told of, with the contacts.
struct Listener : Component {
    void OnTriggerEnter(Collider& other) override { journal->push_back(name() + " enters " + other.name()); }
    void OnTriggerExit(Collider& other) override { journal->push_back(name() + " leaves " + other.name()); }
    void OnCollisionEnter(const Collision& c) override {
        std::string line = name() + " hits " + c.collider->name() + " " + Bits(c.relative_velocity);
        for (int i = 0; i < c.contact_count; ++i)
            line += " | " + Bits(c.contacts[size_t(i)].point) + " " + Bits(c.contacts[size_t(i)].normal);
        journal->push_back(line);
    }
};

// Writes the active bodies' poses and speeds each step, and changes the scene at given steps.
struct Director : Behaviour {
    std::vector<Rigidbody*> bodies;
    std::vector<std::pair<int, std::function<void()>>> acts;
    int step = 0;
    void FixedUpdate() override {
        ++step;
        for (Rigidbody* rb : bodies)
            if (rb->gameObject().activeInHierarchy())
                journal->push_back(std::to_string(step) + " " + rb->name() + " " + Bits(rb->position()) + " " +
                                   Bits(rb->rotation()) + " " + Bits(rb->velocity()) +
                                   (rb->IsSleeping() ? " asleep" : ""));
        for (auto& [at, act] : acts)
            if (at == step) act();
    }
};

inline void ExpectSameLines(const std::vector<std::string>& fast, const std::vector<std::string>& plain) {
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(fast[i], plain[i]) << "line " << i;
}

inline bool Seen(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace vantrel::play_journal
