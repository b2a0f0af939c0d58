#!/usr/bin/env python3
"""Plays campaign missions the way a player would, through the headless runner's standard input.

Each mission starts from a fresh saved game (`--mission N`). The autopilot only uses the player's controls
(the joystick axes, the height slider, the buttons) and reads the state dumps to steer: the task (action,
pairs, zone), the player and the creatures. It never teleports and never touches the debug panel.

    python3 tools/campaign_autopilot.py --missions 1,4,7          # a few
    python3 tools/campaign_autopilot.py --all                     # all forty, one line each
    python3 tools/campaign_autopilot.py --all --jobs 4            # four at a time

Prints one line per mission: number, action, completed or not, and the game time it took. Exit code 0 when
every mission played completed.
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

STEP = 0.2  # seconds of game time between two looks at the state


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def flat(a, b):
    return math.hypot(a[0] - b[0], a[2] - b[2])


class Game:
    """One runner process, driven line by line: commands go to its standard input, a dump comes back."""

    def __init__(self, binary, mission, seed, content=None, log=None):
        self.dir = tempfile.TemporaryDirectory(prefix=f"autopilot_{mission}_")
        # A cross build's runner runs through its emulator (VANTREL_EMULATOR, which CTest sets on such a build).
        args = os.environ.get("VANTREL_EMULATOR", "").split() + [
            binary, "--mission", str(mission), "--seed", str(seed), "--release",
            "--prefs", os.path.join(self.dir.name, "prefs.sqlite"), "--script", "-"]
        if content:
            args += ["--content", content]
        self.err = open(os.path.join(self.dir.name, "stderr.txt"), "w")
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, text=True,
                                  bufsize=1)
        self.axes = {"Horizontal": 0.0, "Vertical": 0.0}
        self.height = 0.5
        self.log = log
        self.state = None

    def send(self, text):
        self.p.stdin.write(text)
        self.p.stdin.flush()

    def look(self, seconds=STEP, extra=""):
        """Runs `seconds` of game time with the controls as set, then reads the state."""
        self.send(extra + f"wait {seconds:.3f}\ndump\n")
        line = self.p.stdout.readline()
        if not line:
            raise RuntimeError("the runner stopped")
        self.state = json.loads(line)
        if self.log:
            self.log.write(line)
        return self.state

    def axis(self, name, value):
        value = round(max(-1.0, min(1.0, value)), 2)
        if self.axes[name] != value:
            self.axes[name] = value
            self.send(f"axis {name} {value}\n")

    def slider(self, value):
        value = round(max(0.0, min(1.0, value)), 2)
        if self.height != value:
            self.height = value
            self.send(f"slider HeightSlider {value}\n")

    def press(self, name):
        self.send(f"press {name}\n")

    def close(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.err.close()
        self.dir.cleanup()


class Pilot:
    """Steering and fighting on top of the raw controls."""

    def __init__(self, game):
        self.g = game
        self.cruise_extra = 18.0
        self.last_attack = -10.0
        self.stuck_since = None
        self.last_pos = None
        self.resting = False
        self.orbit = 0.0

    @property
    def s(self):
        return self.g.state

    @property
    def me(self):
        return self.s["player"]

    def pos(self):
        return self.me["position"]

    def energy(self):
        cur, top = self.me["stats"]["energy"]
        return cur / max(top, 1)

    def steer(self, target, alt, speed=1.0, arrive=0.0):
        """Turns toward a point on the ground and flies there at height `alt`; returns the flat distance."""
        p = self.pos()
        dx, dz = target[0] - p[0], target[2] - p[2]
        dist = math.hypot(dx, dz)
        err = wrap(math.degrees(math.atan2(dx, dz)) - self.me["heading"]) if dist > 0.3 else 0.0
        grounded = self.me["grounded"]
        # Turning: on the ground the stick turns at once; in the air the turn carries on after the stick is
        # let go, so it is eased off early.
        a = abs(err)
        if a < (4 if grounded else 8):
            turn = 0.0
        elif a < 30:
            turn = math.copysign(0.58, err)
        else:
            turn = math.copysign(1.0, err)
        self.g.axis("Horizontal", turn)
        # Energy: rest when it runs low (standing still or gliding fills it again).
        e = self.energy()
        if e < 0.15:
            self.resting = True
        elif e > 0.6:
            self.resting = False
        if dist <= arrive or self.resting:
            forward = 0.0
        elif a > 70:
            forward = 0.15
        else:
            forward = speed * (1.0 if a < 35 else 0.5)
            if dist < 6:
                forward = min(forward, 0.35 + dist / 10)
        self.g.axis("Vertical", forward)
        # Height: proportional to the error, full slider at 8 m.
        self.g.slider(0.5 + max(-0.5, min(0.5, (alt - p[1]) / 8.0)))
        self.check_stuck(forward)
        return dist

    def check_stuck(self, forward):
        p = self.pos()
        if self.last_pos is not None and forward > 0.5 and flat(p, self.last_pos) < 0.3 and abs(p[1] - self.last_pos[1]) < 0.3:
            self.stuck_since = self.stuck_since if self.stuck_since is not None else self.s["t"]
            if self.s["t"] - self.stuck_since > 1.0:
                self.cruise_extra = min(self.cruise_extra + 12, 70)
                self.stuck_since = None
        else:
            self.stuck_since = None
        self.last_pos = p

    def travel_alt(self, target, dist):
        """Cruise over whatever is in the way, come down near the target."""
        ground = target[1]
        if dist > 35:
            return max(ground, self.pos()[1] if self.me["grounded"] else ground) + self.cruise_extra
        return ground + 1.0 + max(0.0, dist - 8) * 0.6

    def go(self, target, arrive=0.0, low=1.0):
        p = self.pos()
        dist = flat(p, target)
        alt = self.travel_alt(target, dist) if dist > 8 else target[1] + low
        return self.steer(target, alt, arrive=arrive)

    def attack(self, npc, bite_only=False):
        """Fights a creature. Fireballs cost nothing and need no cooldown, so the safe way is from the air: hang
        a few metres above and ahead of it, facing it, and cast. Bites (the only thing that counts in a Bite
        task) need the tail within reach: dive in, bite, climb out again until the tail is ready."""
        p, q = self.pos(), npc["position"]
        dist = flat(p, q)
        t = self.s["t"]
        err = abs(wrap(math.degrees(math.atan2(q[0] - p[0], q[2] - p[2])) - self.me["heading"]))
        if dist > 14:
            self.go(q, low=4)
            return
        if (not bite_only and npc["max_hp"] <= 60 and dist < 3.0 and abs(p[1] - q[1]) > 2.5
                and t - self.last_attack > 1.5):
            # Straight underneath, out of sight of the fireballs: drop onto it for one bite, then up again.
            bite_only = True
        if not bite_only:
            # Stand off at about 7 metres, 7 metres up: out of reach of teeth and claws, still in sight.
            hold = 7.0
            speed = max(-0.4, min(1.0, (dist - hold) / 4))
            self.steer(q, q[1] + 7.0, speed=max(speed, 0.0))
            if speed < 0:
                self.g.axis("Vertical", speed)
            if err < 30:
                self.g.press("Fireball")
            return
        ready = t - self.last_attack >= 0.85
        if not ready:
            # Out of reach while the tail recovers.
            self.steer(q, q[1] + 4.5, speed=0.0)
            return
        self.steer(q, q[1] + 0.3, speed=1.0 if dist > 2.2 else 0.0)
        if dist < 3.4 and abs(p[1] - q[1]) < 2.0 and err < 50:
            self.g.press("Attack")
            self.last_attack = t

    def eat(self):
        if self.me["eat_button"]["visible"]:
            self.g.press("Eat")
            return True
        return False


def living(state, keys):
    out = []
    for n in state.get("npcs") or []:
        if n["active"] and not n["dead"] and n["key"] in keys:
            out.append(n)
    return out


def corpses(state, keys):
    return [n for n in state.get("npcs") or [] if n["active"] and n["dead"] and n["edible"] and n["key"] in keys]


def nearest(pos, npcs):
    return min(npcs, key=lambda n: flat(pos, n["position"])) if npcs else None


def task_of(state):
    return state.get("task") or {}


def done(state):
    task = task_of(state)
    return bool(task.get("completed")) or (state.get("win") or {}).get("visible", False)


def play(binary, mission, seed=1, limit=600.0, content=None, log_path=None, verbose=False):
    """Plays one mission; returns (completed, game seconds, action, note)."""
    log = open(log_path, "w") if log_path else None
    g = Game(binary, mission, seed, content, log)
    pilot = Pilot(g)
    note = ""
    try:
        # A fresh saved game opens with the tutorial, which holds the game until it is skipped.
        s = g.look(0.05, "press TutorialSkip\n")
        task = task_of(s)
        action = task.get("action", "?")
        start = s["t"]
        home = list(pilot.pos())
        while s["t"] - start < limit:
            if done(s):
                return True, s["t"] - start, action, note
            if s["player"].get("lose_screen"):
                return False, s["t"] - start, action, "the vantrel died"
            task = task_of(s)
            step(pilot, task, s, home)
            s = g.look()
            if verbose and int(s["t"] * 5) % 25 == 0:
                p = s["player"]
                print(f"  t={s['t']:.1f} pos={[round(v, 1) for v in p['position']]} hdg={p['heading']:.0f} "
                      f"task={task.get('progress')} pairs={task.get('pairs')} zone={task.get('zone')}", file=sys.stderr)
        return False, s["t"] - start, action, "out of time"
    except (RuntimeError, BrokenPipeError, json.JSONDecodeError) as e:
        return False, (g.state or {}).get("t", 0), "?", f"runner failed: {e}"
    finally:
        g.close()
        if log:
            log.close()


def step(pilot, task, s, home):
    """One decision: what to do for this task right now."""
    action = task.get("action")
    pairs = [(k, v) for k, v in task.get("pairs") or [] if v > 0]
    keys = {k for k, _ in pairs}
    zone = task.get("zone")
    timer = s.get("timer") or {}
    me = pilot.pos()

    # A survival test: stay out of reach until the time is up, resting in the air.
    if timer.get("visible") and not (action in ("Kill", "Bite") and living(s, keys)):
        pilot.g.axis("Vertical", 0)
        pilot.g.axis("Horizontal", 0)
        pilot.g.slider(0.5 + max(-0.5, min(0.5, (home[1] + 30 - me[1]) / 8.0)))
        return

    # Hurt: a meal heals. The nearest carcass or corpse that nothing dangerous stands over, else keep high.
    hp, hp_max = s["player"]["stats"]["health"]
    if hp < 0.35 * hp_max and action not in ("Reach", "Bring"):
        meals = [n for n in s.get("npcs") or [] if n["active"] and n["edible"]
                 and not any(flat(n["position"], e["position"]) < 8 for e in s["npcs"]
                             if e["active"] and not e["dead"] and e["state"] == "Agressive")]
        meal = nearest(me, meals)
        if meal is not None and flat(me, meal["position"]) < 120:
            pilot.steer(meal["position"], meal["position"][1] + 0.4,
                        speed=1.0 if flat(me, meal["position"]) > 1.5 else 0.0)
            pilot.eat()
            return

    if action in ("Reach", "Bring"):
        if zone:
            centre = zone["centre"]
            pilot.go(centre, low=0.8)
        return

    if action in ("Kill", "Save", "Bite") or (action == "Eat" and keys & ANIMAL_KEYS):
        if action == "Eat":
            food = nearest(me, corpses(s, keys))
            if food is not None:
                pilot.steer(food["position"], food["position"][1] + 0.4,
                            speed=1.0 if flat(me, food["position"]) > 1.5 else 0.0)
                pilot.eat()
                return
        prey = living(s, keys)
        if action == "Save" and zone:
            # The attackers gather round the animal to save: the ones nearest to it first.
            prey.sort(key=lambda n: flat(zone["centre"], n["position"]))
            target = prey[0] if prey else None
        else:
            target = nearest(me, prey)
        if target is None:
            if zone:
                pilot.go(zone["centre"], low=4)
            else:
                wander(pilot, home, s)
            return
        pilot.attack(target, bite_only=action == "Bite")
        return

    if action == "Eat":
        # Quest food or breakables: they lie round the zone's centre. Walk in and about it and eat what is in
        # reach.
        if pilot.eat():
            pilot.g.axis("Vertical", 0)
            return
        if zone:
            c = zone["centre"]
            d = flat(me, c)
            if d > 9:
                pilot.go(c, low=0.6)
                return
            pilot.orbit += STEP
            r = 1.0 + (pilot.orbit * 0.8) % 6.0
            a = pilot.orbit * 0.9
            pilot.steer([c[0] + r * math.sin(a), c[1], c[2] + r * math.cos(a)], c[1] + 0.3, speed=0.6)
        else:
            wander(pilot, home, s)
        return

    # Survival or anything else: stand still.
    pilot.g.axis("Vertical", 0)
    pilot.g.axis("Horizontal", 0)


def wander(pilot, home, s):
    """A slow widening circle round where the mission started, to meet what is about."""
    pilot.orbit += STEP
    r = 15 + pilot.orbit * 1.5
    a = pilot.orbit * 0.15
    pilot.go([home[0] + r * math.sin(a), home[1], home[2] + r * math.cos(a)])


ANIMAL_KEYS = {"Horse", "Wolf", "Fox", "Snake", "Boar", "Bear", "Vantrel", "Unicorn", "Wizard", "Peasant"}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", default="build/release/vantrel-headless")
    ap.add_argument("--content", default=None)
    ap.add_argument("--missions", default="", help="comma-separated mission numbers")
    ap.add_argument("--all", action="store_true", help="missions 1 to 40")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit", type=float, default=420, help="game seconds allowed per mission")
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--log-dir", default=None, help="keep every mission's dumps here")
    ap.add_argument("--results", default=None, help="also write one JSON line per mission to this file")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    missions = list(range(1, 41)) if args.all else [int(m) for m in args.missions.split(",") if m.strip()]
    if not missions:
        ap.error("give --missions or --all")

    def run(m):
        log = os.path.join(args.log_dir, f"mission_{m:02d}.jsonl") if args.log_dir else None
        return m, play(args.bin, m, args.seed, args.limit, args.content, log, args.verbose)

    if args.log_dir:
        os.makedirs(args.log_dir, exist_ok=True)
    failed = 0
    results = open(args.results, "w") if args.results else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for m, (ok, seconds, action, note) in pool.map(run, missions):
            failed += not ok
            if results:
                results.write(json.dumps({"mission": m, "action": action, "completed": ok,
                                          "seconds": round(seconds, 1), "note": note}) + "\n")
            print(f"mission {m:2d} {action:<6} {'completed' if ok else 'NOT completed'} in {seconds:6.1f} s"
                  + (f"  ({note})" if note else ""), flush=True)
    if results:
        results.close()
    print(f"{len(missions) - failed} of {len(missions)} completed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
