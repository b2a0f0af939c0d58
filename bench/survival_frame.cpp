// One survival session of the shipped game, headless: the vantrel circles in the air attacking what comes
// near, comes down to bite and eat, and is refilled now and then. After a warm-up, prints what a frame costs
// (CPU time, split by phase), how many heap blocks it takes, the pools' sizes and the peak memory.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bench/BenchCommon.h"
#include "bench/BenchGame.h"
#include "bench/HeapCounter.h"
#include "core/MonoPull.h"
#include "platform/base/Log.h"
#include "platform/automation/RunnerControls.h"
#include "platform/automation/Script.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

namespace vantrel {
namespace {

// A 30 s round: climb while turning, then a level loop with a bite and a fireball at whatever comes near, a
// glide down, bites and eating on the ground, and the debug panel's refill (every 4 s in the loop, once on
// the ground).
std::string RoundScript() {
    std::ostringstream s;
    // A fresh save opens with the tutorial: skipped on the first round, a tap on nothing after.
    s << "press TutorialSkip\n";
    s << "slider HeightSlider 0.9\naxis Vertical 1\naxis Horizontal 0.35\nwait 3\nslider HeightSlider 0.5\n";
    // A refill every four seconds: the bears of the hills the loop reaches would otherwise end the vantrel
    // within the window, and a lose screen is no frame of play.
    for (int k = 0; k < 10; ++k) {
        s << "press Attack\nwait 1\npress Fireball\nwait 1\n";
        if (k % 2 == 1) s << "press RefreshPlayer\n";
    }
    s << "slider HeightSlider 0.1\nwait 3\naxis Vertical 0\n";
    for (int k = 0; k < 3; ++k) s << "press Attack\npress Eat\nwait 1\n";
    s << "press RefreshPlayer\nwait 1\n";
    return s.str();
}

// Plays the script round after round, one frame per call; the allocations its inputs take are kept apart.
class Autopilot {
public:
    Autopilot(World& world, const Script& script) : world_(world), script_(script) {}

    bool Frame() {
        while (frames_left_ == 0) {
            const ScriptCommand& c = script_.commands[next_];
            next_ = (next_ + 1) % script_.commands.size();
            if (c.kind == ScriptCommand::Kind::Wait) {
                frames_left_ = int(std::ceil(c.value * float(world_.fps()) - 1e-6f));
                continue;
            }
            const long before = HeapCounter::Total();
            std::string error;
            const bool ok = RunnerControls::Apply(c, error);
            input_allocations_ += HeapCounter::Total() - before;
            if (!ok) {
                std::fprintf(stderr, "survival_frame: script line %d: %s\n", c.line, error.c_str());
                return false;
            }
        }
        --frames_left_;
        world_.RunFrame();
        return true;
    }

    long input_allocations() const { return input_allocations_; }

private:
    World& world_;
    const Script& script_;
    size_t next_ = 0;
    int frames_left_ = 0;
    long input_allocations_ = 0;
};

// One line a frame: the frame number and a hash of every active object's pose, in both scenes. Two builds
// that play the session alike write the same file; the first differing line is the first frame they part.
class Trace {
public:
    explicit Trace(const std::string& path) : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "w")) {}
    ~Trace() {
        if (file_) std::fclose(file_);
    }
    bool wanted() const { return file_ != nullptr; }
    void Frame(long frame, Engine& engine) {
        if (!file_) return;
        hash_ = 1469598103934665603ull;
        for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
            for (const auto& root : scene->roots()) Add(*root);
        std::fprintf(file_, "%ld %016llx\n", frame, static_cast<unsigned long long>(hash_));
    }

private:
    void Mix(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    void Add(const GameObject& object) {
        if (!object.activeInHierarchy()) return;
        const glm::vec3 p = object.transform().localPosition();
        const glm::quat q = object.transform().localRotation();
        Mix(&p, sizeof p);
        Mix(&q, sizeof q);
        for (const auto& child : object.children()) Add(*child);
    }
    std::FILE* file_;
    uint64_t hash_ = 0;
};

// One line a frame: a hash of every contact point Bullet holds and every body's pose and speed, as the last
// physics step left them. Finer than the pose trace: two builds that push the same bodies apart alike, with
// the same impulses, write the same file.
class ContactTrace {
public:
    explicit ContactTrace(const std::string& path) : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "w")) {}
    ~ContactTrace() {
        if (file_) std::fclose(file_);
    }
    bool wanted() const { return file_ != nullptr; }
    void Frame(long frame) {
        if (!file_) return;
        hash_ = 1469598103934665603ull;
        btDiscreteDynamicsWorld& bt = PhysicsWorld::Get().bullet();
        btDispatcher& dispatcher = *bt.getDispatcher();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
            if (m.getNumContacts() == 0) continue;
            Name(m.getBody0());
            Name(m.getBody1());
            for (int j = 0; j < m.getNumContacts(); ++j) {
                const btManifoldPoint& p = m.getContactPoint(j);
                Mix(p.m_positionWorldOnA);
                Mix(p.m_positionWorldOnB);
                Mix(p.m_normalWorldOnB);
                const float values[] = {p.m_distance1, p.m_appliedImpulse, p.m_appliedImpulseLateral1,
                                        p.m_appliedImpulseLateral2};
                MixBytes(values, sizeof values);
            }
        }
        const btCollisionObjectArray& objects = bt.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (const btRigidBody* b = btRigidBody::upcast(objects[i])) {
                Mix(b->getWorldTransform().getOrigin());
                Mix(b->getLinearVelocity());
                Mix(b->getAngularVelocity());
            }
        std::fprintf(file_, "%ld %016llx\n", frame, static_cast<unsigned long long>(hash_));
    }

private:
    void MixBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    void Mix(const btVector3& v) {
        const float xyz[] = {v.x(), v.y(), v.z()};
        MixBytes(xyz, sizeof xyz);
    }
    void Name(const btCollisionObject* o) {
        const Collider* c = PhysicsWorld::ColliderOf(o, -1);
        if (!c) {
            MixBytes("", 1);
            return;
        }
        const std::string& name = c->gameObject().name();
        MixBytes(name.data(), name.size() + 1);
    }
    std::FILE* file_;
    uint64_t hash_ = 0;
};

struct Settings {
    double warmup = 30;
    double seconds = 60;
    long seed = 12345;
    std::string content = BenchGame::DefaultContentRoot();
    long sites = 0;
    std::string trace;
    std::string contacts;
    // Off: every pair computes its narrow phase each step (to measure, or compare traces with, the memo).
    bool pair_memo = true;
    // Off: the contact search tests every terrain triangle in a shape's box, as Bullet alone does.
    bool terrain_filter = true;
    // Off: each step walks every collision object for boxes and islands, as Bullet alone does.
    bool short_walks = true;
};

int Run(const Settings& settings) {
    Script script;
    std::string error;
    if (!Script::Parse(RoundScript(), script, error)) {
        std::fprintf(stderr, "survival_frame: %s\n", error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    // Warnings and errors only: the info lines (taps on hidden buttons, say) then cost no heap in the window.
    Log::Capture log(LogLevel::Warning);
    BenchGame game(settings.content, uint32_t(settings.seed));
    if (!game.LoadScene("game")) {
        std::fprintf(stderr, "survival_frame: the game scene did not load from %s\n", settings.content.c_str());
        return 1;
    }
    World& world = game.world();
    if (!settings.pair_memo) PhysicsWorld::Get().SetPairMemo(false);
    TerrainCollider::SetContactFilter(settings.terrain_filter);
    if (!settings.short_walks) PhysicsWorld::Get().SetShortWalks(false);
    Autopilot pilot(world, script);
    const long warmup_frames = std::lround(settings.warmup * world.fps());
    const long frames = std::max(1L, std::lround(settings.seconds * world.fps()));
    Trace trace(settings.trace);
    ContactTrace contacts(settings.contacts);
    if (!settings.contacts.empty() && !contacts.wanted()) {
        std::fprintf(stderr, "survival_frame: cannot write %s\n", settings.contacts.c_str());
        return 1;
    }
    if (!settings.trace.empty() && !trace.wanted()) {
        std::fprintf(stderr, "survival_frame: cannot write %s\n", settings.trace.c_str());
        return 1;
    }
    for (long i = 0; i < warmup_frames; ++i) {
        if (!pilot.Frame()) return 1;
        trace.Frame(i, world.engine());
        contacts.Frame(i);
    }

    // The pools' sizes as the window opens: a pool that still grows in it takes blocks for its new objects.
    std::vector<std::pair<std::string, int>> pools_before;
    if (MonoPull* pool = MonoPull::Instance.get())
        for (const std::string& key : pool->Keys()) pools_before.emplace_back(key, pool->Count(key));

    std::vector<double> totals;
    totals.reserve(size_t(frames));
    FrameStats stats;
    double fixed_sum = 0, update_sum = 0, total_sum = 0;
    long fixed_steps = 0, frame_allocations = 0;
    const long new_before = HeapCounter::NewCount(), malloc_before = HeapCounter::MallocCount();
    const long inputs_before = pilot.input_allocations();
    const size_t log_before = log.lines().size();
    world.engine().SetFrameStats(&stats);
    if (settings.sites > 0) HeapCounter::RecordSites(true);
    for (long i = 0; i < frames; ++i) {
        const long before = HeapCounter::Total() - pilot.input_allocations();
        if (!pilot.Frame()) return 1;
        frame_allocations += HeapCounter::Total() - pilot.input_allocations() - before;
        totals.push_back(stats.total_seconds);
        fixed_sum += stats.fixed_seconds;
        update_sum += stats.update_seconds;
        total_sum += stats.total_seconds;
        fixed_steps += stats.fixed_steps;
        trace.Frame(warmup_frames + i, world.engine());
        contacts.Frame(warmup_frames + i);
    }
    HeapCounter::RecordSites(false);
    world.engine().SetFrameStats(nullptr);
    const long new_count = HeapCounter::NewCount() - new_before, malloc_count = HeapCounter::MallocCount() - malloc_before;
    const long input_allocations = pilot.input_allocations() - inputs_before;

    std::sort(totals.begin(), totals.end());
    const double n = double(frames);
    const double p99 = totals[std::min(totals.size() - 1, size_t(std::ceil(0.99 * n)) - 1)];
    const double all_allocations = double(new_count + malloc_count);
    std::printf(
        "vantrel survival_frame mean_us=%.1f p99_us=%.1f physics_us=%.1f update_us=%.1f other_us=%.1f "
        "allocs_per_frame=%.2f peak_rss_mb=%.1f\n",
        1e6 * total_sum / n, 1e6 * p99, 1e6 * fixed_sum / n, 1e6 * update_sum / n,
        1e6 * (total_sum - fixed_sum - update_sum) / n, all_allocations / n, BenchCommon::PeakRssMb());
    std::fflush(stdout);

    std::string pools;
    if (MonoPull* pool = MonoPull::Instance.get())
        for (const std::string& key : pool->Keys()) {
            pools += " " + key + "=" + std::to_string(pool->Count(key));
            for (const auto& [before_key, before] : pools_before)
                if (before_key == key && before != pool->Count(key)) pools += " (" + std::to_string(before) + " before)";
        }
    int warnings = 0, errors = 0;
    for (size_t i = log_before; i < log.lines().size(); ++i) {
        const LogLine& line = log.lines()[i];
        warnings += line.level == LogLevel::Warning;
        errors += line.level == LogLevel::Error;
        if (line.level != LogLevel::Info && warnings + errors <= 5)
            std::fprintf(stderr, "log %s: %s\n", Log::LevelName(line.level), line.text.c_str());
    }
    std::fprintf(stderr,
                 "checks survival_frame: frames=%ld fixed_steps=%ld t=%.1f allocations: in frames %ld, in the "
                 "script's inputs %ld (operator new %ld, malloc and kin %ld); log lines in window: %d warnings, "
                 "%d errors\npools:%s\n",
                 frames, fixed_steps, Time::time(), frame_allocations, input_allocations, new_count, malloc_count,
                 warnings, errors, pools.empty() ? " (no pool)" : pools.c_str());
    if (settings.sites > 0) HeapCounter::PrintSites(stderr, int(settings.sites), frames);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: survival_frame [--warmup S] [--seconds S] [--seed N] [--content DIR] [--sites N]\n"
                 "  [--trace FILE] [--contacts FILE] [--pair-memo on|off] [--terrain-filter on|off]\n"
                 "  [--short-walks on|off]\n"
                 "  defaults: --warmup 30 --seconds 60 --seed 12345; --sites N lists the N commonest call\n"
                 "  stacks that allocate in the measured window (slow: for hunting, not for figures);\n"
                 "  --trace FILE writes a hash of every pose each frame, to compare two builds' play;\n"
                 "  --contacts FILE writes a hash of every contact point, impulse and body speed each frame;\n"
                 "  --pair-memo off computes every pair's narrow phase each step, as Bullet alone does;\n"
                 "  --terrain-filter off tests every terrain triangle in a shape's box, as Bullet alone does;\n"
                 "  --short-walks off walks every collision object each step for boxes and islands\n");
    return 2;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    Settings settings;
    const bool ok = BenchCommon::ReadOptions(argc, argv, [&](std::string_view name, const char* value) {
        if (name == "--warmup") return BenchCommon::ParseNumber(value, 0, 86400, settings.warmup);
        if (name == "--seconds") return BenchCommon::ParseNumber(value, 0.01, 86400, settings.seconds);
        if (name == "--seed") return BenchCommon::ParseInt(value, 0, 0xffffffffL, settings.seed);
        if (name == "--sites") return BenchCommon::ParseInt(value, 1, 1000, settings.sites);
        if (name == "--pair-memo") {
            const std::string_view v = value;
            settings.pair_memo = v == "on";
            return v == "on" || v == "off";
        }
        if (name == "--short-walks") {
            const std::string_view v = value;
            settings.short_walks = v == "on";
            return v == "on" || v == "off";
        }
        if (name == "--terrain-filter") {
            const std::string_view v = value;
            settings.terrain_filter = v == "on";
            return v == "on" || v == "off";
        }
        if (name == "--contacts") {
            settings.contacts = value;
            return true;
        }
        if (name == "--trace") {
            settings.trace = value;
            return true;
        }
        if (name != "--content") return false;
        settings.content = value;
        return true;
    });
    if (!ok) return Usage();
    return Run(settings);
}
