/*
 * Flies a damaging ball in a straight line until its time runs out, it meets StopLayer or it
 * strikes its target. Ready supplies a ball, one of the Cast overloads activates and places it,
 * and Update moves it while trigger entries pass through Entered, Accepts and Hit. Hide ends the
 * flight, by destroying the ball or by deactivating it so that Ready can hand it out again.
 */
#include "creatures/Fireball.h"

#include "core/Sounder.h"
#include "creatures/NPCBehaviour.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/physics/Collider.h"
#include "platform/render/EffectPlayer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(Fireball);

// Reuses the first inactive ball and makes a copy only when there is none. A reused ball stays
// inactive until Cast, so call Cast before the next Ready, or both calls return the same ball.
Fireball* Fireball::Ready(std::vector<Ref<Fireball>>& kept, const Asset<Prefab>& from,
                          const Transform& caster) {
    // Dead entries go first, since the search below dereferences each one.
    std::erase_if(kept,
                  [](const Ref<Fireball>& ball) { return !ball || ball->gameObject().destroy_pending(); });
    Fireball* ball = nullptr;
    for (const Ref<Fireball>& k : kept)
        if (!k->gameObject().activeSelf()) {
            ball = k.get();
            break;
        }
    if (!ball) {
        GameObject* made = from ? Instantiate(from, caster.position(), caster.rotation()) : nullptr;
        ball = made ? made->GetComponent<Fireball>() : nullptr;
        if (!ball) {
            if (made) vantrel::Destroy(made);
            return nullptr;
        }
        // Hide must deactivate this copy rather than destroy it, or there would be nothing to
        // reuse.
        ball->destroy = false;
        // A copy made in play takes its room now, with the rest of its making, not at its first hit.
        ball->ReserveAhead();
        kept.emplace_back(ball);
    }
    // The launch offset is measured along the ball's own axes: those of the caster, as for a fresh copy.
    ball->transform().SetRotation(caster.rotation());
    return ball;
}

void Fireball::ReserveRoom() {
    // A pack's bodies and a rock, all in the volume at once.
    inside.reserve(8);
}

void Fireball::Visit(Fields& f) {
    f("start_local_pos", start_local_pos);
    f("damage", damage);
    f("speed", speed);
    f("TTL", TTL);
    f("destroy", destroy);
    f("fireSound", fireSound);
}

void Fireball::Launch(Transform& from) {
    caster = &from;
    // A count left from the last flight would make Entered ignore that body's first touch in this
    // one.
    inside.clear();
    gameObject().SetActive(true);
    life_time = 0;
}

void Fireball::Cast(Transform* targ, Transform& from) {
    Launch(from);
    Transform& self = transform();
    self.SetPosition(from.position());
    target = targ;
    self.Translate(start_local_pos, Space::Self);
    // Aimed once, here: the ball does not follow a target that moves afterwards.
    if (targ) self.LookAt(targ->position());
}

void Fireball::Cast(Transform& from, int damage_) {
    damage = damage_;
    Launch(from);
    target = nullptr;
    Transform& self = transform();
    self.SetPositionAndRotation(from.position(), from.rotation());
    self.Translate(start_local_pos, Space::Self);
}

void Fireball::Hide() {
    if (destroy) {
        vantrel::Destroy(&gameObject());
        return;
    }
    gameObject().SetActive(false);
    transform().SetLocalPosition(start_local_pos);
}

void Fireball::Update() {
    life_time += Time::deltaTime();
    if (TTL < life_time) {
        Hide();
        if (!gameObject().activeInHierarchy()) return;
    }
    transform().Translate(glm::vec3(0, 0, speed * Time::deltaTime()), Space::Self);
}

// Counts entries per object, so one with two colliders is struck once: the first entry makes 1 and
// returns true, the second makes 2 and returns false. Both must exit before a new entry counts.
bool Fireball::Entered(GameObject& obj) {
    for (auto& [who, count] : inside)
        if (who.get() == &obj) return ++count == 1;
    inside.emplace_back(&obj, 1);
    return true;
}

void Fireball::OnTriggerExit(Collider& other) {
    for (size_t i = 0; i < inside.size(); ++i) {
        if (inside[i].first.get() != &other.gameObject()) continue;
        if (--inside[i].second <= 0) inside.erase(inside.begin() + std::ptrdiff_t(i));
        return;
    }
}

bool Fireball::Accepts(Collider& other) {
    // With a target set, other bodies are passed through, including colliders on the target's
    // child objects.
    if (target) return &other.transform() == target.get();
    // A straight shot takes the first living creature it meets as its target.
    if (caster && other.transform().IsChildOf(*caster)) return false;
    NPCBehaviour* npc = other.GetComponent<NPCBehaviour>();
    if (!npc || npc->Dead() || npc->Inert()) return false;
    target = &other.transform();
    return true;
}

void Fireball::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() == StopLayer) {
        EffectPlayer::Play("FireballImpact", transform().position());
        Hide();
        return;
    }
    std::erase_if(inside, [](const auto& entry) { return !entry.first; });
    if (!Entered(other.gameObject()) || !Accepts(other)) return;
    Hit(other);
}

void Fireball::Hit(Collider& other) {
    if (Sounder::Instance) Sounder::Instance->Play(fireSound);
    EffectPlayer::Play("FireballImpact", transform().position());
    if (NPCBehaviour* npc = other.GetComponent<NPCBehaviour>()) {
        npc->TakeDamage(damage);
    } else if (PlayerController* player = other.GetComponent<PlayerController>()) {
        player->TakeDamege(damage, nullptr);
    }
    // Until the delay ends the ball stays active and Update keeps moving it.
    if (gameObject().activeInHierarchy()) Invoke("Hide", &Fireball::Hide, HideDelay);
}

}  // namespace vantrel
