/*
 * Simulates particles and works out the colour, size and space they are drawn with. PlaySelf
 * starts a cycle; Simulate then moves and removes the living particles before it emits new ones,
 * so newcomers are not moved twice in a frame. Everything new goes through Spawn, which holds the
 * limit. emitter_ and last_emitter_ are the ends of the emitter's path over a frame, and
 * has_last_emitter_ is cleared on a restart so that no path leads from an old place. When a cycle
 * runs out, emitting_ ends first and playing_ follows once the last particle is gone.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace vantrel {

VANTREL_COMPONENT(ParticleSystem);

namespace {
constexpr float Gravity = 9.81f;
// Keeps a broken max_particles from reserving the machine's memory.
constexpr int ParticleCap = 20000;

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

void ParticleColorKey::Visit(Fields& f) {
    f("time", time);
    f("color", color);
}

ParticleSystem::ParticleSystem() {
    // Each system its own sequence: effects must not shift the game's random numbers, which headless runs
    // and the desktop share.
    static uint32_t next_seed = 1;
    rng_.seed(next_seed++);
}

void ParticleSystem::Visit(Fields& f) {
    f("play_on_awake", play_on_awake);
    f("looping", looping);
    f("duration", duration);
    f("emission_rate", emission_rate);
    f("burst_count", burst_count);
    f("max_particles", max_particles);
    f("start_lifetime", start_lifetime);
    f("start_speed", start_speed);
    f("start_size", start_size);
    f("start_color", start_color);
    f("color_over_lifetime", color_over_lifetime);
    f("end_size", end_size);
    f("gravity_modifier", gravity_modifier);
    f("drag", drag);
    f("shape", shape);
    f("shape_angle", shape_angle);
    f("shape_radius", shape_radius);
    f("shape_box", shape_box);
    f("simulation_space", simulation_space);
    f("blend", blend);
}

void ParticleSystem::Messages(MessageTable& m) {
    m("Play", +[](ParticleSystem& p) { p.Play(); });
    m("Stop", +[](ParticleSystem& p) { p.Stop(); });
    m("Clear", +[](ParticleSystem& p) { p.Clear(); });
}

// The list belongs to this system and is overwritten by its next call, so use the result at once
// and do not keep it.
const std::vector<ParticleSystem*>& ParticleSystem::Family(bool with_children) {
    if (with_children) {
        gameObject().GetComponentsInChildren(family_, true);
    } else {
        family_.clear();
        family_.push_back(this);
    }
    return family_;
}

void ParticleSystem::Play(bool with_children) {
    for (ParticleSystem* p : Family(with_children)) p->PlaySelf();
}

void ParticleSystem::PlaySelf() {
    // Play on a system that is already emitting changes nothing. One that has stopped emitting
    // starts a fresh cycle, with its old particles still alive.
    if (emitting_) return;
    playing_ = emitting_ = true;
    cycle_time_ = 0;
    pending_ = 0;
    has_last_emitter_ = false;
    int cap = std::clamp(max_particles, 0, ParticleCap);
    if (particles_.capacity() < size_t(cap)) particles_.reserve(size_t(cap));
    if (burst_count > 0 && isActiveAndEnabled()) Emit(burst_count);
}

void ParticleSystem::Stop(bool with_children, bool clear) {
    for (ParticleSystem* p : Family(with_children)) {
        p->playing_ = p->emitting_ = false;
        if (clear) p->particles_.clear();
    }
}

void ParticleSystem::Clear(bool with_children) {
    for (ParticleSystem* p : Family(with_children)) p->particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Read afresh, because the transform may have moved since the last Simulate. An `along` of 1
    // puts the particles at this end of the path.
    emitter_ = transform().position();
    if (!has_last_emitter_) last_emitter_ = emitter_;
    for (int i = 0; i < count; ++i) Spawn(0.0f, 1.0f);
}

float ParticleSystem::Unit() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
}

float ParticleSystem::Pick(glm::vec2 range) {
    // A broken upper end falls back to the lower one, which makes the pick constant. The ends may
    // be in either order.
    float lo = Finite(range.x, 0), hi = Finite(range.y, lo);
    return lo + (hi - lo) * Unit();
}

void ParticleSystem::ReserveParticles() {
    const int cap = std::clamp(max_particles, 0, ParticleCap);
    // Only ever grows: lowering max_particles gives no memory back, and raising it takes more at
    // the next spawn.
    if (particles_.capacity() < size_t(cap)) particles_.reserve(size_t(cap));
}

void ParticleSystem::Spawn(float age, float along) {
    const int cap = std::clamp(max_particles, 0, ParticleCap);
    // At the limit the new particle is dropped and the old ones live on. A max_particles of zero
    // or less lets none appear.
    if (int(particles_.size()) >= cap) return;
    // The whole allowance at once, as PlaySelf does: a burst fired without Play grows the list one time only.
    ReserveParticles();
    const float pi = std::numbers::pi_v<float>;
    glm::vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    auto random_direction = [&] {
        // An even z with an even angle covers the sphere evenly; an even latitude would crowd the
        // poles.
        float z = Unit() * 2 - 1, a = Unit() * 2 * pi, r = std::sqrt(std::max(0.0f, 1 - z * z));
        return glm::vec3(r * std::cos(a), r * std::sin(a), z);
    };
    float radius = std::max(0.0f, Finite(shape_radius, 0));
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc's area; without it they would
            // crowd the centre.
            float a = Unit() * 2 * pi, r = std::sqrt(Unit());
            glm::vec2 disc(std::cos(a) * r, std::sin(a) * r);
            pos = glm::vec3(disc * radius, 0.0f);
            float spread = std::tan(glm::radians(std::clamp(Finite(shape_angle, 0), 0.0f, 89.0f)));
            // The direction leans with the place on the disc: straight along +Z from the centre,
            // the full shape_angle at the rim. The angle stops at 89 because the tangent has no
            // bound near 90.
            dir = glm::normalize(glm::vec3(disc * spread, 1.0f));
            break;
        }
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere:
            dir = random_direction();
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius,
            // which encloses an eighth of the ball.
            pos = dir * radius * std::cbrt(Unit());
            break;
        case ParticleShape::Box:
            pos = (glm::vec3(Unit(), Unit(), Unit()) - 0.5f) * shape_box;
            break;
        case ParticleShape::Point:
            dir = random_direction();
            break;
    }
    Particle p;
    p.velocity = dir * Pick(start_speed);
    // Never zero, since ColorOf and SizeOf divide by it.
    p.lifetime = std::max(1e-3f, Pick(start_lifetime));
    p.start_size = std::max(0.0f, Pick(start_size));
    p.color = start_color;
    if (simulation_space == ParticleSpace::World) {
        const Transform& t = transform();
        glm::quat rot = t.rotation();
        // Spread along the emitter's path this frame, so a fast emitter leaves a trail rather than clumps.
        glm::vec3 origin = last_emitter_ + (emitter_ - last_emitter_) * along;
        // The emitter's scale stretches the shape but not the speed.
        p.position = origin + rot * (pos * t.lossyScale());
        p.velocity = rot * p.velocity;
    } else {
        p.position = pos;
    }
    // A particle born earlier in the frame gets the straight-line distance it has already covered,
    // without gravity or drag.
    p.position += p.velocity * age;
    p.age = age;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that NaN is turned away as well as zero and negative time.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const bool idle = !emitting_ && particles_.empty();
    // The version is stored only by a pass that began idle, so the pass in which the last particle
    // dies does not store it. A moved transform makes the versions differ and the full pass runs
    // again.
    if (idle && has_last_emitter_ && transform().version() == idle_version_) {
        playing_ = false;
        return;
    }
    glm::vec3 gravity(0.0f, -Gravity * Finite(gravity_modifier, 0), 0.0f);
    // Local velocities are turned by the emitter's rotation when drawn, so gravity is turned back
    // first to keep pulling down in the world.
    if (simulation_space == ParticleSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    // Exponential, so the loss does not depend on the frame rate: drag 1 leaves about 37% of the
    // speed after one second, however it is cut into frames.
    float keep = std::exp(-std::max(0.0f, Finite(drag, 0)) * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and `i` stays put, so that one is still advanced in
            // this pass. Order in the list is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = p.velocity * keep + gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    emitter_ = transform().position();
    if (!has_last_emitter_) {
        last_emitter_ = emitter_;
        has_last_emitter_ = true;
    }
    if (emitting_) {
        float cycle = Finite(duration, 0) > 0 ? duration : 1.0f;
        float left = dt;
        while (left > 0 && emitting_) {
            // A long frame is cut at the end of each cycle. The floor of 0 covers a duration
            // shortened during play, when cycle_time_ is already past the end.
            float step = std::max(0.0f, std::min(left, cycle - cycle_time_));
            float owed = pending_ + std::max(0.0f, Finite(emission_rate, 0)) * step;
            int n = int(owed);
            // The fraction carries over: at rate 25 and dt 0.1, 2.5 are owed, two appear and 0.5
            // waits, so the next frame emits three.
            pending_ = owed - float(n);
            for (int i = 0; i < n; ++i) {
                float at = (float(i) + 0.5f) / float(n);  // fraction of the step when it appeared
                float along = (dt - left + step * at) / dt;
                // The age is the time from birth to the end of the frame. With dt 0.1 and two
                // particles in one step, `at` is 0.25 and 0.75, giving ages 0.075 and 0.025.
                Spawn(step * (1 - at) + (left - step), along);
            }
            cycle_time_ += step;
            left -= step;
            if (cycle_time_ >= cycle - 1e-6f) {
                if (looping) {
                    cycle_time_ = 0;
                    if (burst_count > 0) {
                        // Born at the moment the cycle turns: if 0.05 of a 0.1 frame is left, the
                        // burst has age 0.05 and sits halfway along the path.
                        for (int i = 0; i < burst_count; ++i) Spawn(left, (dt - left) / dt);
                    }
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    last_emitter_ = emitter_;
    if (!emitting_ && particles_.empty()) {
        playing_ = false;
        if (idle) idle_version_ = transform().version();
    }
}

glm::mat4 ParticleSystem::SimulationToWorld() const {
    if (simulation_space == ParticleSpace::World) return glm::mat4(1.0f);
    const Transform& t = transform();
    // Leaves out the scale, so a scaled emitter does not stretch local particles.
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.color;
    if (color_over_lifetime.empty()) return c;
    // The clamp matters for a particle spawned with an age already past its lifetime, which stays
    // until the next pass.
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const auto& keys = color_over_lifetime;
    Color k = keys.front().color;
    if (t >= keys.back().time) {
        k = keys.back().color;
    } else {
        for (size_t i = 1; i < keys.size(); ++i) {
            // Finds the first key at or after t, so keys must be in order of time. Between keys at
            // 0.2 and 0.8, t 0.5 gives u 0.5; before the first key its colour holds unchanged.
            if (t > keys[i].time) continue;
            float span = keys[i].time - keys[i - 1].time;
            float u = span > 0 ? std::clamp((t - keys[i - 1].time) / span, 0.0f, 1.0f) : 1.0f;
            k = t < keys[i - 1].time ? keys[i - 1].color : Color::Lerp(keys[i - 1].color, keys[i].color, u);
            break;
        }
    }
    return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // With end_size 0.5, a particle halfway through its life has 1 - 0.5 * 0.5 = 0.75 of its start
    // size.
    return p.start_size * (1.0f + (Finite(end_size, 1) - 1.0f) * t);
}

void ParticleSystem::EngineEnable() {
    RenderSystem::Get().particle_systems.Add(this, live_slot_);
    // Forgets where the emitter was before it was disabled, or the next particles would be strewn
    // between the two places.
    has_last_emitter_ = false;
    if (play_on_awake) PlaySelf();
}

void ParticleSystem::EngineDisable() {
    live_slot_.Leave();
    playing_ = emitting_ = false;
    particles_.clear();
}

}  // namespace vantrel
