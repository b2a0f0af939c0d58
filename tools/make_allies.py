#!/usr/bin/env python3
"""Writes the herd: the roster of wild vantrels that can join the player, each at its place in the world
(content/templates/Allies.json, added to the game scene with {"template": "Allies"}), the baby they hatch
(content/templates/AllyBaby.json) and their animator controller (content/controllers/ally.json).

Run from anywhere: python3 tools/make_allies.py [--content DIR]. The output is committed; the tool draws no
random numbers, so every run writes the same bytes.

The roster's order is the saved game's: "TamedAllies" names companions by their place in the list, so new
vantrels go at the end and none is ever taken out or moved up. Each stands where it was put, on the soft ground
(layer 12) under its spot, until the player comes by with a high enough level.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_cast import (  # noqa: E402
    BIRD_PARTS, clip, dump_controller, dump_node, hold, path_keys, pivot, vantrel_parts, wave, write)

GROUND_MASK = 1 << 12

# object name, nickname, where it waits (x, z, heading), plumage (body, wing, belly, beak). Never reorder: the
# saved game names these by position.
ROSTER = [
    ("Ally_Well", "Amber", (41.0, 11.0, 150), ("#d9a43a", "#a8741f", "#f4dc9a", "#c8552b")),
    ("Ally_Orchard", "Violet", (9.0, 66.0, 200), ("#8c5bb5", "#5e3a85", "#d9c2ee", "#f2c14e")),
    ("Ally_Windmill", "Fern", (-62.0, 74.0, 120), ("#3f8f4f", "#276335", "#b9e3b0", "#f2c14e")),
    ("Ally_Bridge", "Brook", (22.0, -92.0, 250), ("#3a6fc4", "#234d94", "#b7cff2", "#f2c14e")),
    ("Ally_Cabin", "Ruby", (-160.0, 248.0, 30), ("#b53a3a", "#7e2424", "#f0b3a6", "#f2c14e")),
    ("Ally_Watchtower", "Frost", (250.0, -58.0, 300), ("#e0e0e0", "#a0a0a8", "#ffffff", "#e8b13a")),
    ("Ally_Ruins", "Shade", (-104.0, -290.0, 60), ("#333340", "#1d1d26", "#9a9ab0", "#e8b13a")),
    ("Ally_Hilltop", "Ember", (75.0, -225.0, 330), ("#e07a2e", "#a8501a", "#f7c89b", "#f2c14e")),
    ("Ally_Summit", "Glacier", (-75.0, 400.0, 180), ("#6fc4c0", "#3d8f8b", "#d6f2ef", "#e8b13a")),
]

# A companion keeps up with the vantrel (base_speed 8) and bites like a fox.
TUNING = {"move_speed": 10, "rotation_speed": 6, "damage": 6, "attack_range_sqr": 9, "follow_range_sqr": 2.25,
          "agrro_time": 6, "attack_cd": 1.2, "bite_snd": "ally_bite"}
BABY_TUNING = dict(TUNING, move_speed=10, damage=2, attack_range_sqr=6.25, follow_range_sqr=4)

PARAMETERS = [{"name": "IsGrounded", "type": "bool"}, {"name": "Agrro", "type": "bool"},
              {"name": "InterractRange", "type": "bool", "default": True}, {"name": "AttackEnable", "type": "trigger"}]


def ally_controller():
    """On the ground it stands, or walks while its target is out of range; in the air it flies; with an enemy
    in reach it lunges, and the bite lands on the clip's "Method1" cue."""
    P = BIRD_PARTS
    fold_l, fold_r = (0, -75, 25), (0, 75, -25)
    folded = {"WingL": hold(fold_l), "WingR": hold(fold_r)}
    wings = lambda L, a: {"WingL": wave(L, a, axis=2), "WingR": wave(L, -a, axis=2)}
    idle = clip("Idle", 2, {**folded, "Head": wave(2, 6, offset=3), "Tail": wave(2, 5, axis=0)}, P, loop=True)
    walk = clip("Walk", 0.7, {**folded, "LegL": wave(0.7, 30), "LegR": wave(0.7, 30, 0.5),
                              "Head": wave(0.7, 10, steps=4), "Tail": wave(0.7, 6, axis=1)}, P, loop=True)
    fly = clip("Fly", 0.6, {**wings(0.6, 35), "LegL": hold((60, 0, 0)), "LegR": hold((60, 0, 0)),
                            "Tail": wave(0.6, 4), "Head": hold((-5, 0, 0))}, P, loop=True)
    attack = clip("Attack", 0.6, {"WingL": path_keys([(0, fold_l), (0.2, (0, 0, -70)), (0.4, (0, 0, 30)),
                                                      (0.6, fold_l)]),
                                  "WingR": path_keys([(0, fold_r), (0.2, (0, 0, 70)), (0.4, (0, 0, -30)),
                                                      (0.6, fold_r)]),
                                  "Rig": path_keys([(0, (0, 0, 0)), (0.2, (-20, 0, 0)), (0.3, (12, 0, 0)),
                                                    (0.6, (0, 0, 0))]),
                                  "Head": path_keys([(0, (0, 0, 0)), (0.2, (-30, 0, 0)), (0.3, (40, 0, 0)),
                                                     (0.6, (0, 0, 0))])}, P, behaviours=[{"type": "AllyAttackSMB"}])
    # The beak lands as the head comes down.
    attack["events"] = [{"time": 0.3, "message": "Method1"}]
    for state in (idle, walk, fly, attack):
        for track in state["pose"]:
            if track["path"].startswith("Rig/Wing"):
                for key in track["keys"]:
                    key["scale"] = [0.55 if abs(key["rotation"][1]) >= 60 else 1, 1, 1]
    grounded = lambda on: {"parameter": "IsGrounded", "is": on}
    in_range = lambda on: {"parameter": "InterractRange", "is": on}
    transitions = [
        {"from": "*", "to": "Attack", "conditions": [{"parameter": "AttackEnable"}, {"parameter": "Agrro", "is": True},
                                                      in_range(True)], "duration": 0.05},
        {"from": "Idle", "to": "Fly", "conditions": [grounded(False)], "duration": 0.2},
        {"from": "Walk", "to": "Fly", "conditions": [grounded(False)], "duration": 0.2},
        {"from": "Idle", "to": "Walk", "conditions": [in_range(False)], "duration": 0.15},
        {"from": "Walk", "to": "Idle", "conditions": [in_range(True)], "duration": 0.15},
        {"from": "Fly", "to": "Idle", "conditions": [grounded(True)], "duration": 0.2},
        {"from": "Attack", "to": "Idle", "exit_time": 1, "conditions": [grounded(True)], "duration": 0.1},
        {"from": "Attack", "to": "Fly", "exit_time": 1, "conditions": [grounded(False)], "duration": 0.1}]
    return {"parameters": PARAMETERS, "default_state": "Idle", "states": [idle, walk, fly, attack],
            "transitions": transitions}


def ally_template(name, nickname, plumage, tuning, size, baby, prefix=""):
    """A vantrel that can join the herd: a bird model under "Model" (the animator and its relay), a body that
    contacts push out of trees and walls, a volume the player's searcher finds, and a ground volume. Its ids
    start with `prefix`, so that several can share one file."""
    parts = vantrel_parts(*plumage, size)
    radius, height, centre_y = round(0.45 * size, 3), round(1.8 * size, 3), round(0.5 * size, 3)
    ally = {"type": "Ally", "nickname": nickname}
    ally.update(tuning)
    ally.update({"anim": prefix + "model", "anim_event": prefix + "model", "ground_mask": GROUND_MASK})
    if baby:
        ally["baby"] = baby
    return {
        "id": prefix + "ally", "name": name, "tag": "ally", "layer": 11,
        "components": [
            {"type": "Rigidbody", "mass": round(20 * size ** 3, 2), "drag": 3, "angular_drag": 5, "use_gravity": False,
             "constraints": {"freeze_rotation_x": True, "freeze_rotation_y": True, "freeze_rotation_z": True}},
            {"type": "CapsuleCollider", "direction": "Z", "radius": radius, "height": height, "center": [0, centre_y, 0]},
            # What the player's searchers find; nothing on the ally listens to it, so it skips terrain and scenery.
            {"type": "SphereCollider", "is_trigger": True, "radius": round(1.4 * size, 3), "center": [0, centre_y, 0],
             "exclude_layers": (1 << 12) | (1 << 23)},
            ally,
            {"type": "allyScript"},
            # A soft spot under it on soft ground and rock, as under every creature.
            {"type": "BlobShadow", "radius": round(0.75 * size, 2), "ground_mask": (1 << 12) | (1 << 23)}],
        "children": [
            {"id": prefix + "model", "name": "Model",
             "components": [{"type": "Animator", "controller": "ally"}, {"type": "AnimationEventRef"}],
             "children": [pivot("Rig", [0, 0, 0], parts)]},
            {"name": "GroundChecker", "layer": 11, "position": [0, round(0.1 * size, 3), 0],
             # Soft ground only counts for it: rock it skips.
             "components": [{"type": "SphereCollider", "is_trigger": True, "radius": round(0.3 * size, 3),
                             "exclude_layers": 1 << 23},
                            {"type": "AllyGroundChecker", "ally": prefix + "ally"}]}]}


def roster():
    """Every wild vantrel at its place, and the list that names them in the saved game's order."""
    children = []
    for n, (name, nickname, (x, z, yaw), plumage) in enumerate(ROSTER):
        ally = ally_template(name, nickname, plumage, TUNING, 1.0, "AllyBaby", f"a{n}_")
        # Put high above its spot: it settles on the ground under it before its first frame.
        head = {"id": ally.pop("id"), "name": ally.pop("name"), "position": [x, 120.0, z], "rotation": [0, yaw, 0]}
        children.append({**head, **ally})
    return {"id": "roster", "name": "Allies",
            "components": [{"type": "AllyController", "allies": [c["id"] for c in children]}],
            "children": children}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    write(os.path.join(args.content, "controllers", "ally.json"), dump_controller(ally_controller()))
    baby_plumage = ("#f0d9a0", "#d9b56a", "#fff3d6", "#f2a64e")
    write(os.path.join(args.content, "templates", "AllyBaby.json"),
          dump_node(ally_template("AllyBaby", "Chick", baby_plumage, BABY_TUNING, 0.8, None), 0) + "\n")
    write(os.path.join(args.content, "templates", "Allies.json"), dump_node(roster(), 0) + "\n")


if __name__ == "__main__":
    main()
