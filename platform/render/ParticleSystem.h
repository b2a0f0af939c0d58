#pragma once
// A cloud of small camera-facing particles: emitted at a rate and in bursts from a shape, each living a
// while, moving with its speed, gravity and drag, and changing colour and size over its life. Enough for
// clouds, fireball trails and hit sparks. The simulation runs on scaled game time with or without a window
// (so a headless run plays and stops effects exactly as the desktop does); only the drawing is the backend's.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/base/TrackedList.h"
#include "platform/content/Fields.h"
#include "platform/scene/Component.h"

namespace vantrel {

struct ParticleColorKey {
    // Fraction of the particle's life, 0 to 1.
    float time = 0.0f;
    Color color = Color::White();
    void Visit(Fields& f);
};

// Where new particles appear and which way they go: a cone opening along +Z from a disc, a sphere (or its
// upper half) from inside it outward, a box along +Z, or a point in every direction.
enum class ParticleShape { Cone, Sphere, Hemisphere, Box, Point };
// World: particles stay where they were emitted when the emitter moves (trails). Local: they move with it.
enum class ParticleSpace { Local, World };
enum class ParticleBlend { Alpha, Additive };

class ParticleSystem : public Component {
public:
    bool play_on_awake = true;
    bool looping = true;
    // Seconds of one emission cycle.
    float duration = 5.0f;
    // Particles per second while emitting.
    float emission_rate = 10.0f;
    // Emitted at once at the start of every cycle.
    int burst_count = 0;
    int max_particles = 1000;
    // Each picked at random between x and y for every new particle.
    glm::vec2 start_lifetime{5.0f};
    glm::vec2 start_speed{5.0f};
    glm::vec2 start_size{1.0f};
    Color start_color = Color::White();
    // Multiplies the start colour over the particle's life; empty leaves it alone.
    std::vector<ParticleColorKey> color_over_lifetime;
    // Size at the end of life as a fraction of the start size, reached linearly.
    float end_size = 1.0f;
    // Times the world's gravity (9.81 downward).
    float gravity_modifier = 0.0f;
    // Fraction of the speed lost per second.
    float drag = 0.0f;
    ParticleShape shape = ParticleShape::Cone;
    // Cone: degrees from the axis.
    float shape_angle = 25.0f;
    // Cone, sphere and hemisphere.
    float shape_radius = 1.0f;
    glm::vec3 shape_box{1.0f};
    ParticleSpace simulation_space = ParticleSpace::Local;
    ParticleBlend blend = ParticleBlend::Alpha;

    struct Particle {
        glm::vec3 position{0.0f};  // in simulation space
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float start_size = 1.0f;
        Color color = Color::White();  // start colour; see ColorOf
    };

    ParticleSystem();
    void Visit(Fields& f) override;
    // "Play", "Stop" and "Clear" (with children), so content can wire buttons and events to an effect.
    void Messages(MessageTable& m) override;

    // Starts emitting (from a fresh cycle when it was not), here and in the systems of child objects.
    void Play(bool with_children = true);
    // Stops emitting; the particles out there live on unless `clear`.
    void Stop(bool with_children = true, bool clear = false);
    void Clear(bool with_children = true);
    // Emits this many at once, playing or not.
    void Emit(int count);
    // Takes room for the whole allowance now (an effect emitter does as it comes up), so its first burst in
    // play takes no heap.
    void ReserveParticles();
    // Advances by scaled seconds; the engine does it once a frame for every live system.
    void Simulate(float dt);

    // Between Play and Stop (or the end of a cycle that does not loop, once its particles are gone).
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Not playing and no particle left.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // From simulation space to the world.
    glm::mat4 SimulationToWorld() const;
    // The particle's colour and size now.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    // This system, or it and every system below it, in a list kept here: playing an effect takes no heap.
    const std::vector<ParticleSystem*>& Family(bool with_children);
    void PlaySelf();
    void Spawn(float age, float along);
    float Pick(glm::vec2 range);
    float Unit();

    std::vector<Particle> particles_;
    std::vector<ParticleSystem*> family_;
    std::minstd_rand rng_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycle_time_ = 0.0f;
    float pending_ = 0.0f;  // fraction of a particle owed by the emission rate
    glm::vec3 last_emitter_{0.0f};
    glm::vec3 emitter_{0.0f};
    bool has_last_emitter_ = false;
    // The transform's version when an idle system (nothing emitting, nothing alive) last read its spot: while
    // it stands, the frame's pass has nothing to do for it.
    uint64_t idle_version_ = 0;
    TrackedSlot live_slot_;  // in the system's live list while live
};

}  // namespace vantrel

VANTREL_ENUM_NAMES(vantrel::ParticleShape, "Cone", "Sphere", "Hemisphere", "Box", "Point");
VANTREL_ENUM_NAMES(vantrel::ParticleSpace, "Local", "World");
VANTREL_ENUM_NAMES(vantrel::ParticleBlend, "Alpha", "Additive");
