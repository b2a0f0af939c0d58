#!/usr/bin/env python3
"""Survival soak: the headless runner (the ASan build by default) plays survival for HOURS of game time with an
autopilot on the player's controls, pressing Restart after every death; memory is sampled as it goes. Fails when
the runner stops, a sanitizer speaks, or memory keeps growing.

    python3 tools/soak.py HOURS [--bin build/test/vantrel-headless] [--seed 1] [--sample 60]
"""

import argparse
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import campaign_autopilot as ap  # noqa: E402


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def hunt(pilot, s, home):
    """Survival: eat when hurt, fight what is near, else wander."""
    me = pilot.pos()
    hp, hp_max = s["player"]["stats"]["health"]
    npcs = [n for n in s.get("npcs") or [] if n["active"]]
    if hp < 0.4 * hp_max:
        meal = ap.nearest(me, [n for n in npcs if n["edible"]])
        if meal is not None and ap.flat(me, meal["position"]) < 100:
            pilot.steer(meal["position"], meal["position"][1] + 0.4,
                        speed=1.0 if ap.flat(me, meal["position"]) > 1.5 else 0.0)
            pilot.eat()
            return
    prey = ap.nearest(me, [n for n in npcs if not n["dead"]])
    if prey is not None and ap.flat(me, prey["position"]) < 60:
        pilot.attack(prey)
    else:
        ap.wander(pilot, home, s)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("hours", type=float)
    parser.add_argument("--bin", default="build/test/vantrel-headless")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--sample", type=float, default=60, help="game seconds between memory samples")
    args = parser.parse_args()
    if not (args.hours > 0):
        parser.error("HOURS must be above 0")
    # A small quarantine: ASan's default holds back 256 MB of freed blocks, which reads as growth.
    os.environ.setdefault("ASAN_OPTIONS", "quarantine_size_mb=16:detect_leaks=1")
    os.environ.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" %
                          os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))
    goal = args.hours * 3600.0
    g = ap.Game(args.bin, 0, args.seed)
    err_path = os.path.join(g.dir.name, "stderr.txt")
    pilot = ap.Pilot(g)
    deaths, samples, failure = 0, [], None
    wall = time.monotonic()
    try:
        # A fresh saved game opens with the tutorial, which holds the game until it is skipped.
        s = g.look(0.05, "press TutorialSkip\n")
        home = list(pilot.pos())
        next_sample = 0.0
        while s["t"] < goal:
            if s["t"] >= next_sample:
                samples.append((s["t"], rss_mb(g.p.pid), deaths))
                print(f"t={s['t']:8.0f} s  rss={samples[-1][1]:7.1f} MB  deaths={deaths}", flush=True)
                next_sample += args.sample
            if s["player"].get("lose_screen"):
                deaths += 1
                g.axis("Vertical", 0)
                g.axis("Horizontal", 0)
                g.press("Restart")
                s = g.look(1.0)
                home = list(pilot.pos())
                continue
            hunt(pilot, s, home)
            # Coarser than the campaign's steps: every dump walks the scene, and a soak is long.
            s = g.look(0.5)
    except (RuntimeError, BrokenPipeError, ValueError, KeyError) as e:
        failure = f"the runner failed at t={(g.state or {}).get('t', 0):.0f}: {e!r}"
    finally:
        g.p.stdin.close() if not g.p.stdin.closed else None
        code = g.p.wait(timeout=120)
        with open(err_path, errors="replace") as f:
            err = f.read()
        g.err.close()
        g.dir.cleanup()
    if code != 0 and failure is None:
        failure = f"the runner exited {code}"
    for marker in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
        if marker in err:
            failure = (failure or "") + f" [{marker}]"
            print(err[err.index(marker) - 200:][:3000], file=sys.stderr)
    print(f"game time {(g.state or {}).get('t', 0):.0f} s in {time.monotonic() - wall:.0f} s wall, deaths {deaths}")
    # Growth: the last quarter of the samples against the second quarter (after warm-up).
    if len(samples) >= 8:
        q = len(samples) // 4
        early = sum(r for _, r, _ in samples[q:2 * q]) / q
        late = sum(r for _, r, _ in samples[-q:]) / q
        print(f"memory: {early:.1f} MB after warm-up, {late:.1f} MB at the end ({late - early:+.1f} MB)")
        if late > early * 1.25 + 20:
            failure = (failure or "") + " memory keeps growing"
    elif samples:
        print(f"memory: {samples[0][1]:.1f} MB at start, {samples[-1][1]:.1f} MB at the end (too short a run "
              f"to judge growth)")
    if failure:
        print("FAILED:", failure)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
