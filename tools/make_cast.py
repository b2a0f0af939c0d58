#!/usr/bin/env python3
"""Writes the NPC cast: one template per kind (content/templates/<Kind>.json), the animator controllers of their
body plans (content/controllers/npc_*.json) and a scene that lines them all up, content/scenes/cast_preview.json;
and the player's vantrel, content/templates/PlayerModel.json (which the hand-written Player.json instantiates),
with the same bird model as the wild ones.

Run from anywhere: python3 tools/make_cast.py [--content DIR]. The output is committed; the tool draws no random
numbers, so every run writes the same bytes.

Every model hangs under "Model" (the animator) from one pivot, "Rig", set at the edge the creature falls over:
the death clip only turns the rig, whatever the creature's size, and it comes to rest lying on the ground. Every
part a clip moves is an unrotated pivot whose meshes are its children, so a clip can set its rotation outright.
"""
import argparse
import json
import math
import os

# --- models ----------------------------------------------------------------------------------------------------


def r3(v):
    return [round(x, 3) + 0.0 for x in v]


def mesh(name, shape, position, scale, color, rotation=None, unlit=False):
    node = {"name": name, "position": r3(position)}
    if rotation:
        node["rotation"] = r3(rotation)
    node["scale"] = r3(scale)
    renderer = {"type": "MeshRenderer", "primitive": shape, "color": color}
    if unlit:
        renderer["unlit"] = True
    node["components"] = [renderer]
    return node


def pivot(name, position, children):
    return {"name": name, "position": r3(position), "children": children}


def mirror(x):
    """The same parts on both sides: L at -x, R at +x."""
    return [(side, sx * x) for side, sx in (("L", -1), ("R", 1))]


def eyes(y, z, spread, size=0.07):
    return [mesh(f"Eye{s}", "Sphere", [x, y, z], [size] * 3, "#111111") for s, x in mirror(spread)]


def quadruped(p):
    """A four-legged animal from its measures: body length/width/height, leg length, colours and extras."""
    L, w, h, leg, t = p["length"], p["width"], p["height"], p["leg"], p["leg_thick"]
    body_y = leg + h * 0.42
    rig = []
    rig.append(mesh("Body", "Sphere", [0, body_y, 0], [w, h, L], p["color"]))
    rig += p.get("body_extras", lambda by: [])(body_y)
    for name, x, z in (("LegFL", -1, 1), ("LegFR", 1, 1), ("LegBL", -1, -1), ("LegBR", 1, -1)):
        top = leg + h * 0.15
        thick = t * (1.15 if z < 0 else 1.0)
        parts = [mesh("Leg", "Cylinder", [0, -top / 2, 0], [thick, top / 2, thick], p.get("leg_color", p["color"])),
                 mesh("Foot", "Cube", [0, -top + 0.04, 0.02], [thick * 1.15, 0.08, thick * 1.3],
                      p.get("foot_color", "#2b2118"))]
        rig.append(pivot(name, [x * w * 0.3, top, z * L * p.get("leg_spread", 0.3)], parts))
    head_at = [0, body_y + h * p.get("neck_rise", 0.2), L * 0.42]
    rig.append(pivot("Head", head_at, p["head"]()))
    rig.append(pivot("Tail", [0, body_y + h * 0.15, -L * 0.47], p["tail"]()))
    return rig


def horse_head(coat, mane, muzzle, horn=None):
    def build():
        parts = [mesh("Neck", "Cylinder", [0, 0.28, 0.2], [0.3, 0.34, 0.38], coat, rotation=[35, 0, 0]),
                 mesh("Mane", "Cube", [0, 0.36, 0.04], [0.08, 0.62, 0.2], mane, rotation=[35, 0, 0]),
                 mesh("Skull", "Cube", [0, 0.62, 0.5], [0.3, 0.3, 0.62], coat, rotation=[25, 0, 0]),
                 mesh("Muzzle", "Cube", [0, 0.44, 0.8], [0.26, 0.24, 0.22], muzzle, rotation=[25, 0, 0])]
        parts += [mesh(f"Ear{s}", "Cone", [x, 0.86, 0.3], [0.09, 0.2, 0.07], coat) for s, x in mirror(0.1)]
        parts += eyes(0.7, 0.58, 0.155, 0.06)
        if horn:
            parts.append(mesh("Horn", "Cone", [0, 0.96, 0.74], [0.08, 0.55, 0.08], horn, rotation=[40, 0, 0]))
        return parts
    return build


def long_tail(color, angle=30, length=0.8, thick=0.14):
    """A tail that hangs from the rump, leaning back by `angle` degrees."""
    a = math.radians(angle)
    half = length / 2
    return lambda: [mesh("Hair", "Cylinder", [0, -half * math.cos(a), -half * math.sin(a) - 0.05],
                         [thick, half, thick], color, rotation=[angle, 0, 0])]


def canine_head(coat, snout, ear, scale, nose="#1a1a1a"):
    def build():
        s = scale
        parts = [mesh("Skull", "Sphere", [0, 0.12 * s, 0.12 * s], [0.42 * s, 0.38 * s, 0.46 * s], coat),
                 mesh("Snout", "Cube", [0, 0.05 * s, 0.38 * s], [0.18 * s, 0.16 * s, 0.3 * s], snout),
                 mesh("Nose", "Sphere", [0, 0.1 * s, 0.53 * s], [0.08 * s] * 3, nose)]
        parts += [mesh(f"Ear{sd}", "Cone", [x, 0.38 * s, 0.06 * s], [0.14 * s, 0.24 * s, 0.08 * s], ear)
                  for sd, x in mirror(0.12 * s)]
        parts += eyes(0.2 * s, 0.3 * s, 0.1 * s, 0.06 * s)
        return parts
    return build


def bushy_tail(color, tip, length, thick, droop):
    def build():
        a = math.radians(droop)
        dy, dz = -math.sin(a) * length / 2, -math.cos(a) * length / 2
        parts = [mesh("Brush", "Sphere", [0, dy, dz], [thick, thick, length], color, rotation=[-droop, 0, 0])]
        if tip:
            parts.append(mesh("Tip", "Sphere", [0, dy * 1.9, dz * 1.9], [thick * 0.7] * 2 + [length * 0.3], tip,
                              rotation=[-droop, 0, 0]))
        return parts
    return build


def boar_head():
    parts = [mesh("Skull", "Sphere", [0, -0.05, 0.15], [0.55, 0.5, 0.6], "#4a3328"),
             mesh("Snout", "Cylinder", [0, -0.12, 0.46], [0.24, 0.08, 0.24], "#b07a6a", rotation=[90, 0, 0]),
             mesh("Disc", "Cylinder", [0, -0.12, 0.545], [0.2, 0.01, 0.2], "#d79a8a", rotation=[90, 0, 0])]
    parts += [mesh(f"Tusk{s}", "Cone", [x, -0.14, 0.48], [0.05, 0.16, 0.05], "#f3ecd9", rotation=[-20, 0, 0])
              for s, x in mirror(0.13)]
    parts += [mesh(f"Ear{s}", "Cone", [x, 0.2, 0.05], [0.12, 0.18, 0.06], "#3a271e", rotation=[-20, 0, 0])
              for s, x in mirror(0.17)]
    return parts + eyes(0.06, 0.36, 0.16, 0.05)


def bear_head():
    parts = [mesh("Skull", "Sphere", [0, 0.05, 0.2], [0.62, 0.58, 0.6], "#5b3a24"),
             mesh("Muzzle", "Sphere", [0, -0.06, 0.5], [0.3, 0.26, 0.32], "#a07552"),
             mesh("Nose", "Sphere", [0, -0.01, 0.66], [0.12, 0.09, 0.08], "#1a1a1a")]
    parts += [mesh(f"Ear{s}", "Sphere", [x, 0.33, 0.12], [0.18, 0.18, 0.08], "#4a2f1c") for s, x in mirror(0.22)]
    return parts + eyes(0.14, 0.46, 0.15, 0.06)


def bear_back(body_y):
    return [mesh("Hump", "Sphere", [0, body_y + 0.4, 0.45], [0.8, 0.55, 0.8], "#5b3a24")]


def boar_back(body_y):
    return [mesh("Bristles", "Cube", [0, body_y + 0.33, 0.05], [0.1, 0.14, 1.0], "#2e2019")]


QUADRUPEDS = {
    "Horse": {"length": 2.0, "width": 0.72, "height": 0.85, "leg": 1.05, "leg_thick": 0.17, "color": "#8b5a2b",
              "foot_color": "#2b2118", "neck_rise": 0.25, "leg_spread": 0.34,
              "head": horse_head("#8b5a2b", "#2e1e12", "#6b4423"), "tail": long_tail("#2e1e12")},
    "Unicorn": {"length": 1.85, "width": 0.62, "height": 0.78, "leg": 1.0, "leg_thick": 0.14, "color": "#f4f1f8",
                "foot_color": "#d8b44a", "neck_rise": 0.25, "leg_spread": 0.34,
                "head": horse_head("#f4f1f8", "#c28ee6", "#e8dff0", horn="#e9c84f"), "tail": long_tail("#c28ee6")},
    "Wolf": {"length": 1.3, "width": 0.45, "height": 0.55, "leg": 0.55, "leg_thick": 0.12, "color": "#6e6e73",
             "leg_color": "#5d5d62", "foot_color": "#3c3c40",
             "head": canine_head("#7d7d82", "#a7a7ab", "#4a4a4f", 1.0),
             "tail": bushy_tail("#5d5d62", "#d0d0d4", 0.7, 0.18, 35)},
    "Fox": {"length": 0.8, "width": 0.3, "height": 0.34, "leg": 0.3, "leg_thick": 0.07, "color": "#d9772b",
            "leg_color": "#2b1d16", "foot_color": "#1c1410",
            "head": canine_head("#de7f33", "#f5efe6", "#2b1d16", 0.7),
            "tail": bushy_tail("#d9772b", "#f5efe6", 0.6, 0.2, 15)},
    "Boar": {"length": 1.4, "width": 0.65, "height": 0.72, "leg": 0.35, "leg_thick": 0.13, "color": "#5a4032",
             "foot_color": "#1f1712", "neck_rise": 0.0, "body_extras": boar_back,
             "head": boar_head, "tail": long_tail("#3a271e", angle=20, length=0.3, thick=0.05)},
    "Bear": {"size": 1.3, "length": 2.0, "width": 1.0, "height": 1.05, "leg": 0.6, "leg_thick": 0.3, "color": "#5b3a24",
             "foot_color": "#2f1e12", "neck_rise": 0.12, "body_extras": bear_back,
             "head": bear_head, "tail": lambda: [mesh("Stub", "Sphere", [0, 0, -0.05], [0.2, 0.2, 0.2], "#4a2f1c")]},
}


def grown(node, k):
    """The same part tree k times larger: positions and sizes scale, angles stay."""
    out = dict(node)
    out["position"] = r3([v * k for v in node["position"]])
    if "scale" in node:
        out["scale"] = r3([v * k for v in node["scale"]])
    if "children" in node:
        out["children"] = [grown(c, k) for c in node["children"]]
    return out


def quadruped_rig(kind):
    p = QUADRUPEDS[kind]
    k = p.get("size", 1.0)
    parts = quadruped(p)
    if k != 1.0:
        parts = [grown(part, k) for part in parts]
    return p["width"] / 2 * k, parts


def snake_rig():
    """A chain of segments, each the parent of the next, so a wave along the chain bends the whole body."""
    radius, count, step = 0.16, 9, 0.3

    def segment(i):
        s = 1.0 - 0.07 * i
        color = "#4f8a2e" if i % 2 == 0 else "#3e7024"
        parts = [mesh("Scales", "Sphere", [0, 0, 0], [radius * 2 * s, radius * 1.7 * s, step * 1.5], color),
                 mesh("Belly", "Sphere", [0, -radius * 0.45 * s, 0], [radius * 1.7 * s, radius * 0.8 * s, step * 1.3],
                      "#d8cf6a")]
        if i + 1 < count:
            parts.append(pivot(f"Seg{i + 1}", [0, 0, -step], segment(i + 1)))
        else:
            parts.append(mesh("Tip", "Cone", [0, 0, -step * 0.6], [radius * s, step, radius * s], color,
                              rotation=[-90, 0, 0]))
        return parts

    head = [mesh("Skull", "Sphere", [0, 0.02, 0.14], [0.26, 0.16, 0.34], "#3e7024"),
            mesh("Jaw", "Sphere", [0, -0.04, 0.12], [0.22, 0.08, 0.3], "#d8cf6a"),
            mesh("Tongue", "Cube", [0, -0.03, 0.36], [0.03, 0.01, 0.14], "#c0282d")]
    head += eyes(0.07, 0.22, 0.08, 0.05)
    chain = pivot("Seg0", [0, 0, 0.9], [pivot("Head", [0, 0.02, step * 0.45], head)] + segment(0))
    return 0.0, [chain], radius


def vantrel_parts(body, wing, belly, beak, size=1.0):
    """The vantrel's bird model: body, neck and head with beak and crest, two wings, a tail fan and two legs."""
    s = size
    rig = [mesh("Body", "Sphere", [0, 0.62 * s, 0], [0.8 * s, 0.7 * s, 1.5 * s], body),
           mesh("Belly", "Sphere", [0, 0.52 * s, 0.12 * s], [0.62 * s, 0.5 * s, 1.0 * s], belly)]
    head = [mesh("Neck", "Cylinder", [0, 0.1 * s, 0.0], [0.26 * s, 0.22 * s, 0.26 * s], body, rotation=[25, 0, 0]),
            mesh("Skull", "Sphere", [0, 0.32 * s, 0.12 * s], [0.52 * s, 0.5 * s, 0.6 * s], body),
            mesh("Beak", "Cone", [0, 0.26 * s, 0.52 * s], [0.2 * s, 0.36 * s, 0.2 * s], beak, rotation=[90, 0, 0]),
            mesh("Crest", "Cone", [0, 0.62 * s, -0.05 * s], [0.1 * s, 0.3 * s, 0.22 * s], wing, rotation=[-35, 0, 0])]
    head += eyes(0.4 * s, 0.33 * s, 0.17 * s, 0.08 * s)
    rig.append(pivot("Head", [0, 0.85 * s, 0.62 * s], head))
    for side, sx in (("L", -1), ("R", 1)):
        feathers = [mesh("Feathers", "Cube", [sx * 0.6 * s, 0, 0], [1.2 * s, 0.08 * s, 0.8 * s], wing),
                    mesh("Tip", "Cube", [sx * 1.35 * s, 0, -0.12 * s], [0.5 * s, 0.06 * s, 0.55 * s], belly)]
        rig.append(pivot(f"Wing{side}", [sx * 0.38 * s, 0.8 * s, 0.05 * s], feathers))
        legs = [mesh("Shank", "Cylinder", [0, -0.14 * s, 0], [0.08 * s, 0.14 * s, 0.08 * s], beak),
                mesh("Toes", "Cube", [0, -0.27 * s, 0.06 * s], [0.16 * s, 0.04 * s, 0.22 * s], beak)]
        rig.append(pivot(f"Leg{side}", [sx * 0.2 * s, 0.3 * s, 0.1 * s], legs))
    tail = [mesh("Feathers", "Cube", [0, 0, -0.45 * s], [0.55 * s, 0.07 * s, 0.95 * s], wing, rotation=[-10, 0, 0]),
            mesh("Fan", "Cube", [0, 0.03 * s, -0.9 * s], [0.8 * s, 0.05 * s, 0.35 * s], belly, rotation=[-10, 0, 0])]
    rig.append(pivot("Tail", [0, 0.68 * s, -0.68 * s], tail))
    return rig


def vantrel_rig():
    return 0.4 * 1.15, vantrel_parts("#2f7f8c", "#1f5a66", "#9fd0c8", "#e8b13a", 1.15)


def biped(skin, shirt, trousers, extras_head, extras_arm_r, robe=None, shoes="#3a2a1e"):
    """A person: legs under a torso (or a robe), arms at the shoulders, a head; the rig stands at the heels."""
    rig = []
    if robe:
        rig.append(mesh("Body", "Cone", [0, 0.78, 0], [0.75, 1.45, 0.6], robe))
        rig.append(mesh("Chest", "Cylinder", [0, 1.32, 0], [0.42, 0.16, 0.32], robe))
    else:
        rig.append(mesh("Body", "Cube", [0, 1.22, 0], [0.48, 0.6, 0.28], shirt))
        rig.append(mesh("Belt", "Cube", [0, 0.93, 0], [0.5, 0.07, 0.3], "#4a3423"))
    for side, sx in (("L", -1), ("R", 1)):
        leg = [mesh("Thigh", "Cylinder", [0, -0.42, 0], [0.17, 0.42, 0.17], trousers),
               mesh("Shoe", "Cube", [0, -0.86, 0.06], [0.16, 0.1, 0.28], shoes)]
        rig.append(pivot(f"Leg{side}", [sx * 0.12, 0.92, 0], leg))
        sleeve = robe or shirt
        arm = [mesh("Sleeve", "Cylinder", [0, -0.3, 0], [0.13, 0.3, 0.13], sleeve),
               mesh("Hand", "Sphere", [0, -0.64, 0], [0.12, 0.12, 0.12], skin)]
        if side == "R":
            arm += extras_arm_r
        rig.append(pivot(f"Arm{side}", [sx * 0.31, 1.48, 0], arm))
    head = [mesh("Neck", "Cylinder", [0, 0.04, 0], [0.12, 0.06, 0.12], skin),
            mesh("Face", "Sphere", [0, 0.2, 0], [0.3, 0.34, 0.3], skin)]
    head += eyes(0.24, 0.14, 0.065, 0.05)
    rig.append(pivot("Head", [0, 1.55, 0], head + extras_head))
    return rig


def wizard_rig():
    hat = [mesh("Brim", "Cylinder", [0, 0.36, 0], [0.56, 0.015, 0.56], "#3b2a7a"),
           mesh("Hat", "Cone", [0, 0.66, -0.03], [0.36, 0.62, 0.36], "#3b2a7a", rotation=[-8, 0, 0]),
           mesh("Band", "Cylinder", [0, 0.41, 0], [0.34, 0.03, 0.34], "#e2c04a"),
           mesh("Beard", "Cone", [0, 0.0, 0.12], [0.24, 0.42, 0.14], "#eeeeee", rotation=[190, 0, 0])]
    staff = [mesh("Staff", "Cylinder", [0, -0.55, 0.12], [0.06, 0.85, 0.06], "#6b4a2b"),
             mesh("Crystal", "Sphere", [0, 0.32, 0.12], [0.16, 0.2, 0.16], "#7fe8ff", unlit=True),
             {"name": "CastGlow", "position": [0, 0.32, 0.12], "components": [CAST_GLOW]}]
    return 0.18, biped("#e9c4a0", None, "#2a2140", hat, staff, robe="#4b37a0")


# Sparks that burst from the staff's crystal while a wizard casts: the casting clip plays them.
CAST_GLOW = {"type": "ParticleSystem", "play_on_awake": False, "looping": False, "duration": 0.6,
             "emission_rate": 30, "burst_count": 14, "max_particles": 60, "start_lifetime": [0.35, 0.7],
             "start_speed": [0.6, 1.8], "start_size": [0.12, 0.3], "start_color": "#c9a2ff",
             "color_over_lifetime": [{"time": 0, "color": "#ffffffff"}, {"time": 0.6, "color": "#b080ffc0"},
                                     {"time": 1, "color": "#6a2cff00"}],
             "end_size": 0.2, "drag": 1.5, "shape": "Sphere", "shape_radius": 0.12, "simulation_space": "World",
             "blend": "Additive"}


def peasant_rig():
    hat = [mesh("Brim", "Cylinder", [0, 0.34, 0], [0.62, 0.015, 0.62], "#e3c770"),
           mesh("Crown", "Cylinder", [0, 0.42, 0], [0.3, 0.08, 0.3], "#d6b75c")]
    fork = [mesh("Handle", "Cylinder", [0, -0.45, 0.1], [0.05, 0.9, 0.05], "#8a6a44"),
            mesh("Bar", "Cube", [0, 0.45, 0.1], [0.3, 0.04, 0.04], "#5c5c60")]
    fork += [mesh(f"Tine{i}", "Cylinder", [x, 0.6, 0.1], [0.025, 0.15, 0.025], "#5c5c60")
             for i, x in enumerate((-0.13, 0.0, 0.13))]
    return 0.15, biped("#e0b58c", "#d9d2b8", "#6a4a30", hat, fork)


# --- animation -------------------------------------------------------------------------------------------------


def wave(length, amplitude, phase=0.0, axis=0, offset=0.0, steps=8):
    """Rotation keys for a sine swing about one axis over a looping clip."""
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        a = offset + amplitude * math.sin(2 * math.pi * (i / steps + phase))
        rot = [0.0, 0.0, 0.0]
        rot[axis] = round(a, 2) + 0.0
        keys.append({"time": round(t, 3), "rotation": rot})
    return keys


def hold(rot=(0, 0, 0)):
    return [{"time": 0, "rotation": list(rot)}]


def path_keys(points, channel="rotation"):
    return [{"time": t, channel: list(v)} for t, v in points]


ROOT_REST = [{"time": 0, "position": [0, 0, 0]}]


def clip(name, length, tracks, parts, loop=False, behaviours=None, root=None):
    """A state whose pose covers every moving part, so nothing keeps the last pose of the state before."""
    pose = [{"path": "", "keys": root or ROOT_REST}]
    for part in parts:
        pose.append({"path": "Rig/" + part if part != "Rig" else "Rig", "keys": tracks.get(part, hold())})
    state = {"name": name, "length": length}
    if loop:
        state["loop"] = True
    if behaviours:
        state["behaviours"] = behaviours
    state["pose"] = pose
    return state


PARAMETERS = [{"name": "Idle", "type": "bool", "default": True}, {"name": "Agrro", "type": "bool"},
              {"name": "AttackRange", "type": "bool"}, {"name": "AttackEnable", "type": "trigger"},
              {"name": "Rnd", "type": "float"}, {"name": "DamageTaken", "type": "trigger"}]


def transitions(idle_variant, walk_variant=None):
    """The NPC's locomotion graph: calm Idle/Walk, aroused Run, the attack cycle; variants come from "Rnd"."""
    t = [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Agrro", "is": True}], "duration": 0.1},
         {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Idle", "is": False}], "duration": 0.2},
         {"from": "Idle", "to": idle_variant, "conditions": [{"parameter": "Rnd", "greater": 0.998}], "duration": 0.2},
         {"from": idle_variant, "to": "Run", "conditions": [{"parameter": "Agrro", "is": True}], "duration": 0.1},
         {"from": idle_variant, "to": "Walk", "conditions": [{"parameter": "Idle", "is": False}], "duration": 0.2},
         {"from": idle_variant, "to": "Idle", "exit_time": 1, "duration": 0.2},
         {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Agrro", "is": True}], "duration": 0.1},
         {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Idle", "is": True}], "duration": 0.2}]
    if walk_variant:
        t += [{"from": "Walk", "to": walk_variant, "conditions": [{"parameter": "Rnd", "greater": 0.996}],
               "duration": 0.3},
              {"from": walk_variant, "to": "Run", "conditions": [{"parameter": "Agrro", "is": True}], "duration": 0.1},
              {"from": walk_variant, "to": "Idle", "conditions": [{"parameter": "Idle", "is": True}], "duration": 0.3},
              {"from": walk_variant, "to": "Walk", "exit_time": 1, "duration": 0.3}]
    t += [{"from": "Run", "to": "Idle", "conditions": [{"parameter": "Agrro", "is": False}], "duration": 0.2},
          {"from": "Run", "to": "Attack", "conditions": [{"parameter": "AttackRange", "is": True}]},
          {"from": "Attack", "to": "Recover", "exit_time": 1},
          {"from": "Recover", "to": "Attack", "conditions": [{"parameter": "AttackEnable"},
                                                              {"parameter": "Agrro", "is": True},
                                                              {"parameter": "AttackRange", "is": True}]},
          {"from": "Recover", "to": "Run", "conditions": [{"parameter": "AttackEnable"}], "duration": 0.1}]
    return t


STRIKE = [{"type": "NPCAttackSMB"}]


def bob(length, height, steps=4):
    return [{"time": round(length * i / steps, 3),
             "position": [0, round(height * abs(math.sin(math.pi * i / steps * 2)), 3) + 0.0, 0]}
            for i in range(steps + 1)]


def death(rotation, length=1.2, fall=0.8):
    return {"Rig": path_keys([(0, (0, 0, 0)), (fall, rotation)])}


def controller(states, idle_variant, walk_variant=None):
    return {"parameters": PARAMETERS, "default_state": "Idle", "states": states,
            "transitions": transitions(idle_variant, walk_variant)}


QUAD_PARTS = ["Rig", "Head", "LegFL", "LegFR", "LegBL", "LegBR", "Tail"]


def quadruped_controller(grazer):
    legs = lambda L, a: {"LegFL": wave(L, a), "LegBR": wave(L, a), "LegFR": wave(L, a, 0.5), "LegBL": wave(L, a, 0.5)}
    gallop = lambda L, a: {"LegFL": wave(L, a), "LegFR": wave(L, a, 0.1), "LegBL": wave(L, a, 0.5),
                           "LegBR": wave(L, a, 0.6)}
    P = QUAD_PARTS
    idle = clip("Idle", 2, {"Head": wave(2, 4, offset=4), "Tail": wave(2, 12, axis=1)}, P, loop=True)
    if grazer:
        # Head down to the grass, a chew, head up.
        variant = clip("Graze", 3, {"Head": path_keys([(0, (0, 0, 0)), (0.6, (50, 0, 0)), (1.5, (46, 0, 0)),
                                                      (2.4, (50, 0, 0)), (3, (0, 0, 0))]),
                                    "Tail": wave(3, 15, axis=1)}, P)
        # Rears up and strikes with the forelegs, then butts with the head.
        attack = clip("Attack", 0.7, {"Rig": path_keys([(0, (0, 0, 0)), (0.25, (-22, 0, 0)), (0.45, (4, 0, 0)),
                                                       (0.7, (0, 0, 0))]),
                                      "LegFL": path_keys([(0, (0, 0, 0)), (0.25, (-60, 0, 0)), (0.5, (10, 0, 0)),
                                                          (0.7, (0, 0, 0))]),
                                      "LegFR": path_keys([(0, (0, 0, 0)), (0.3, (-55, 0, 0)), (0.55, (10, 0, 0)),
                                                          (0.7, (0, 0, 0))]),
                                      "Head": path_keys([(0, (0, 0, 0)), (0.25, (-20, 0, 0)), (0.5, (35, 0, 0)),
                                                         (0.7, (0, 0, 0))])}, P, behaviours=STRIKE)
        walk_len, run_len = 1.0, 0.5
    else:
        # Nose to the ground, sniffing left and right.
        variant = clip("Sniff", 2.4, {"Head": path_keys([(0, (0, 0, 0)), (0.4, (30, -15, 0)), (1.2, (32, 15, 0)),
                                                        (2.0, (30, -5, 0)), (2.4, (0, 0, 0))]),
                                      "Tail": wave(2.4, 8, axis=1)}, P)
        # A lunge: the body crouches back, springs forward, the head snaps down.
        attack = clip("Attack", 0.5, {"Head": path_keys([(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (0.3, (30, 0, 0)),
                                                         (0.5, (0, 0, 0))]),
                                      "LegFL": path_keys([(0, (0, 0, 0)), (0.15, (15, 0, 0)), (0.3, (-35, 0, 0)),
                                                          (0.5, (0, 0, 0))]),
                                      "LegFR": path_keys([(0, (0, 0, 0)), (0.15, (15, 0, 0)), (0.3, (-35, 0, 0)),
                                                          (0.5, (0, 0, 0))]),
                                      "Tail": path_keys([(0, (0, 0, 0)), (0.3, (-30, 0, 0)), (0.5, (0, 0, 0))])},
                      P, behaviours=STRIKE,
                      root=[{"time": 0, "position": [0, 0, 0]}, {"time": 0.15, "position": [0, 0, -0.12]},
                            {"time": 0.3, "position": [0, 0.05, 0.3]}, {"time": 0.5, "position": [0, 0, 0]}])
        walk_len, run_len = 0.8, 0.4
    walk = clip("Walk", walk_len, {**legs(walk_len, 22), "Head": wave(walk_len, 4, axis=0, steps=4),
                                   "Tail": wave(walk_len, 10, axis=1)}, P, loop=True)
    run = clip("Run", run_len, {**gallop(run_len, 42), "Head": wave(run_len, 8, 0.25),
                                "Tail": hold((-25, 0, 0))}, P, loop=True, root=bob(run_len, 0.08))
    recover = clip("Recover", 0.6 if grazer else 0.5, {"Head": wave(0.6 if grazer else 0.5, 5)}, P, loop=True)
    die = clip("Death", 1.2, {**death((0, 0, -90)), "LegFL": path_keys([(0, (0, 0, 0)), (0.8, (-30, 0, 0))]),
                               "LegBL": path_keys([(0, (0, 0, 0)), (0.8, (30, 0, 0))]),
                               "Head": path_keys([(0, (0, 0, 0)), (0.8, (20, 0, 0))])}, P)
    return controller([idle, variant, walk, run, attack, recover, die], variant["name"])


def snake_controller():
    count = 9
    parts = ["Rig", "Seg0/Head"] + ["/".join(f"Seg{j}" for j in range(i + 1)) for i in range(count)]
    segs = parts[2:]

    def slither(length, amplitude, lag=0.11):
        return {p: wave(length, amplitude * (0.6 if i == 0 else 1.0), -lag * i, axis=1) for i, p in enumerate(segs)}

    # Coiled up: the chain bends one way along its length, the head sways.
    idle = clip("Idle", 3, {**{p: hold((0, 14, 0)) for p in segs[1:]}, "Seg0/Head": wave(3, 12, axis=1)},
                parts, loop=True)
    taste = clip("Taste", 1.6, {**{p: hold((0, 14, 0)) for p in segs[1:]},
                                "Seg0": path_keys([(0, (0, 0, 0)), (0.4, (-25, 0, 0)), (1.2, (-25, 0, 0)),
                                                   (1.6, (0, 0, 0))]),
                                # The rest of the chain hangs from the raised front: turned back, it lies flat.
                                "Seg0/Seg1": path_keys([(0, (0, 14, 0)), (0.4, (25, 14, 0)), (1.2, (25, 14, 0)),
                                                        (1.6, (0, 14, 0))]),
                                "Seg0/Head": wave(1.6, 20, axis=1)}, parts)
    walk = clip("Walk", 1.4, {**slither(1.4, 18), "Seg0/Head": wave(1.4, -8, axis=1)}, parts, loop=True)
    run = clip("Run", 0.7, {**slither(0.7, 26), "Seg0/Head": wave(0.7, -12, axis=1)}, parts, loop=True)
    # Rears the front of the body, pulls back and strikes.
    attack = clip("Attack", 0.6, {"Seg0": path_keys([(0, (0, 0, 0)), (0.2, (-40, 0, 0)), (0.35, (10, 0, 0)),
                                                    (0.6, (0, 0, 0))]),
                                  "Seg0/Seg1": path_keys([(0, (0, 0, 0)), (0.2, (40, 0, 0)), (0.35, (-10, 0, 0)),
                                                         (0.6, (0, 0, 0))]),
                                  "Seg0/Head": path_keys([(0, (0, 0, 0)), (0.2, (20, 0, 0)), (0.35, (-10, 0, 0)),
                                                          (0.6, (0, 0, 0))])},
                  parts, behaviours=STRIKE,
                  root=[{"time": 0, "position": [0, 0, 0]}, {"time": 0.2, "position": [0, 0, -0.15]},
                        {"time": 0.35, "position": [0, 0, 0.35]}, {"time": 0.6, "position": [0, 0, 0]}])
    recover = clip("Recover", 0.8, {"Seg0/Head": wave(0.8, 10, axis=1), **slither(0.8, 6)}, parts, loop=True)
    die = clip("Death", 1.2, {**death((0, 0, 180)), **{p: path_keys([(0, (0, 0, 0)), (0.8, (0, 10, 0))])
                                                       for p in segs}}, parts)
    return controller([idle, taste, walk, run, attack, recover, die], "Taste")


BIPED_PARTS = ["Rig", "Head", "ArmL", "ArmR", "LegL", "LegR"]


def biped_controller():
    P = BIPED_PARTS
    stride = lambda L, a, arm: {"LegL": wave(L, a), "LegR": wave(L, a, 0.5), "ArmL": wave(L, arm, 0.5),
                                "ArmR": wave(L, arm * 0.5)}
    idle = clip("Idle", 2.5, {"Head": wave(2.5, 6, axis=1), "ArmL": wave(2.5, 3, axis=2, offset=-4)}, P, loop=True)
    # Looks about: left, right, a glance at the sky.
    variant = clip("LookAround", 3, {"Head": path_keys([(0, (0, 0, 0)), (0.6, (0, -45, 0)), (1.4, (0, 45, 0)),
                                                      (2.2, (-25, 0, 0)), (3, (0, 0, 0))])}, P)
    walk = clip("Walk", 1.0, {**stride(1.0, 25, 20), "Head": wave(1.0, 2, steps=4)}, P, loop=True)
    run = clip("Run", 0.55, {**stride(0.55, 45, 45), "Rig": hold((8, 0, 0))}, P, loop=True, root=bob(0.55, 0.07))
    # An overhead swing of whatever is in the right hand.
    attack = clip("Attack", 0.7, {"ArmR": path_keys([(0, (0, 0, 0)), (0.25, (-150, 0, 0)), (0.45, (-20, 0, 0)),
                                                     (0.7, (0, 0, 0))]),
                                  "Rig": path_keys([(0, (0, 0, 0)), (0.25, (-6, 0, 0)), (0.45, (12, 0, 0)),
                                                    (0.7, (0, 0, 0))]),
                                  "LegL": hold((-15, 0, 0)), "LegR": hold((10, 0, 0))}, P, behaviours=STRIKE)
    recover = clip("Recover", 0.6, {"ArmR": hold((-20, 0, 0))}, P, loop=True)
    die = clip("Death", 1.4, {**death((-88, 0, 0), fall=0.9),
                              "ArmL": path_keys([(0, (0, 0, 0)), (0.9, (0, 0, -70))]),
                              "ArmR": path_keys([(0, (0, 0, 0)), (0.9, (0, 0, 70))])}, P)
    return controller([idle, variant, walk, run, attack, recover, die], "LookAround")


def wizard_controller():
    """The biped's graph with a cast for the attack: the staff comes up and points at the player, the
    crystal flares (the "Play" cue reaches the model's effects) and the fireball leaves on "AE_Attack"."""
    c = biped_controller()
    P = BIPED_PARTS
    cast = clip("Attack", 1.0, {"ArmR": path_keys([(0, (0, 0, 0)), (0.3, (-160, 0, -10)), (0.45, (-95, 0, 0)),
                                                   (0.8, (-90, 0, 0)), (1.0, (-20, 0, 0))]),
                                "ArmL": path_keys([(0, (0, 0, 0)), (0.3, (-40, 0, -30)), (0.6, (-30, 0, -20)),
                                                   (1.0, (0, 0, 0))]),
                                "Head": path_keys([(0, (0, 0, 0)), (0.3, (-12, 0, 0)), (0.45, (6, 0, 0)),
                                                   (1.0, (0, 0, 0))]),
                                "Rig": path_keys([(0, (0, 0, 0)), (0.3, (-8, 0, 0)), (0.45, (6, 0, 0)),
                                                  (1.0, (0, 0, 0))]),
                                "LegL": hold((-12, 0, 0)), "LegR": hold((8, 0, 0))}, P,
                behaviours=[{"type": "WizardAttackSMB"}])
    cast["events"] = [{"time": 0.2, "message": "Play"}, {"time": 0.45, "message": "AE_Attack"}]
    c["states"] = [cast if st["name"] == "Attack" else st for st in c["states"]]
    return c


BIRD_PARTS = ["Rig", "Head", "WingL", "WingR", "LegL", "LegR", "Tail"]


def bird_controller():
    P = BIRD_PARTS
    wings = lambda L, a, offset=0.0: {"WingL": wave(L, a, axis=2, offset=-offset),
                                      "WingR": wave(L, -a, axis=2, offset=offset)}
    # At rest the wings fold back along the body.
    fold_l, fold_r = (0, -75, 25), (0, 75, -25)
    folded = {"WingL": hold(fold_l), "WingR": hold(fold_r)}
    idle = clip("Idle", 2, {**folded, "Head": wave(2, 6, offset=3), "Tail": wave(2, 5, axis=0)}, P, loop=True)
    # Stretches up and beats its wings a few times.
    flap = clip("Flap", 1.6, {**wings(0.4, 45, 10), "Head": hold((-15, 0, 0)), "Tail": wave(1.6, 10)}, P,
                root=bob(1.6, 0.1, 8))
    flap["pose"] = [t if not t["path"].startswith("Rig/Wing") else
                    {"path": t["path"], "keys": [dict(k, time=round(k["time"] + n * 0.4, 3))
                                                 for n in range(4) for k in t["keys"][(1 if n else 0):]]}
                    for t in flap["pose"]]
    walk = clip("Walk", 0.7, {**folded, "LegL": wave(0.7, 30), "LegR": wave(0.7, 30, 0.5),
                              "Head": wave(0.7, 10, steps=4), "Tail": wave(0.7, 6, axis=1)}, P, loop=True)
    # Wings spread flat, held still, the legs tucked: a hop that carries on the air.
    glide = clip("Glide", 2.0, {"WingL": wave(2.0, 4, axis=2, offset=-5), "WingR": wave(2.0, -4, axis=2, offset=5),
                                "LegL": hold((50, 0, 0)), "LegR": hold((50, 0, 0)), "Head": hold((-8, 0, 0))}, P,
                 root=[{"time": 0, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 0.35, 0]},
                       {"time": 1.5, "position": [0, 0.35, 0]}, {"time": 2.0, "position": [0, 0, 0]}])
    run = clip("Run", 0.4, {**wings(0.4, 40), "LegL": wave(0.4, 50), "LegR": wave(0.4, 50, 0.5),
                            "Head": hold((-10, 0, 0)), "Tail": hold((-15, 0, 0))}, P, loop=True, root=bob(0.4, 0.18))
    # Rears with wings high, then stabs with the beak.
    attack = clip("Attack", 0.6, {"WingL": path_keys([(0, fold_l), (0.2, (0, 0, -70)), (0.4, (0, 0, 30)),
                                                      (0.6, fold_l)]),
                                  "WingR": path_keys([(0, fold_r), (0.2, (0, 0, 70)), (0.4, (0, 0, -30)),
                                                      (0.6, fold_r)]),
                                  "Rig": path_keys([(0, (0, 0, 0)), (0.2, (-20, 0, 0)), (0.4, (12, 0, 0)),
                                                    (0.6, (0, 0, 0))]),
                                  "Head": path_keys([(0, (0, 0, 0)), (0.2, (-30, 0, 0)), (0.4, (40, 0, 0)),
                                                     (0.6, (0, 0, 0))])}, P, behaviours=STRIKE)
    recover = clip("Recover", 0.5, {**folded, "Head": wave(0.5, 5)}, P, loop=True)
    die = clip("Death", 1.2, {**death((0, 0, -90)), "WingL": path_keys([(0, fold_l), (0.8, (0, -50, 10))]),
                               "WingR": path_keys([(0, fold_r), (0.8, fold_r)]),
                               "Head": path_keys([(0, (0, 0, 0)), (0.8, (30, 0, 0))])}, P)
    # Folded wings are also drawn in, shorter along their span; every wing key says how far, so no state keeps
    # another's.
    for state in (idle, flap, walk, glide, run, attack, recover, die):
        for track in state["pose"]:
            if track["path"].startswith("Rig/Wing"):
                for key in track["keys"]:
                    key["scale"] = [0.55 if abs(key["rotation"][1]) >= 60 else 1, 1, 1]
    return controller([idle, flap, walk, glide, run, attack, recover, die], "Flap", "Glide")


# The player's vantrel falls over the same edge as the wild ones; its rig stands that far to the side.
PLAYER_EDGE = 0.4

PLAYER_PARAMETERS = [{"name": "IsGrounded", "type": "bool", "default": False}, {"name": "Speed", "type": "float", "default": 0},
                     {"name": "Jump", "type": "trigger"}, {"name": "AttackTail", "type": "trigger"},
                     {"name": "Event", "type": "trigger"}, {"name": "Climb", "type": "float", "default": 0},
                     {"name": "Drinking", "type": "bool", "default": False}, {"name": "Cast", "type": "trigger"},
                     {"name": "Hit", "type": "trigger"}, {"name": "Dead", "type": "bool", "default": False}]


def player_clip(name, length, tracks, loop=False, speed=None):
    """As clip(), without a track for the animator's own object: that is the player's body, which physics
    moves. The rig carries any bob, and its keys keep it at its place beside the body."""
    state = clip(name, length, tracks, BIRD_PARTS, loop=loop)
    state["pose"] = [t for t in state["pose"] if t["path"]]
    for track in state["pose"]:
        if track["path"] == "Rig":
            for key in track["keys"]:
                y = key.pop("lift", 0.0)
                key["position"] = [PLAYER_EDGE, round(y, 3) + 0.0, 0]
        if track["path"].startswith("Rig/Wing"):
            for key in track["keys"]:
                key["scale"] = [0.55 if abs(key["rotation"][1]) >= 60 else 1, 1, 1]
    if speed:
        state["speed_parameter"] = speed
    return state


def rig_keys(points):
    """Rig keys of (time, rotation, lift)."""
    return [{"time": t, "rotation": list(r), "lift": y} for t, r, y in points]


def player_controller():
    fold_l, fold_r = (0, -75, 25), (0, 75, -25)
    folded = {"WingL": hold(fold_l), "WingR": hold(fold_r)}
    beats = lambda L, a, offset=0.0: {"WingL": wave(L, a, axis=2, offset=-offset),
                                      "WingR": wave(L, -a, axis=2, offset=offset)}
    tucked = {"LegL": hold((55, 0, 0)), "LegR": hold((55, 0, 0))}
    idle = player_clip("Idle", 2, {**folded, "Head": wave(2, 6, offset=3), "Tail": wave(2, 5, axis=0)}, loop=True)
    # A waddle: legs in turn, the body rocking over the foot that carries it.
    walk = player_clip("Walk", 0.5, {**folded, "LegL": wave(0.5, 35), "LegR": wave(0.5, 35, 0.5),
                                     "Rig": rig_keys([(0, (0, 0, -4), 0), (0.125, (0, 0, 0), 0.05),
                                                      (0.25, (0, 0, 4), 0), (0.375, (0, 0, 0), 0.05),
                                                      (0.5, (0, 0, -4), 0)]),
                                     "Head": wave(0.5, 8, steps=4), "Tail": wave(0.5, 6, axis=1)},
                       loop=True, speed="Speed")
    # Wings spread and still but for a slow sway, legs tucked, head a little down to look ahead.
    glide = player_clip("Glide", 2.0, {"WingL": wave(2.0, 5, axis=2, offset=-4), "WingR": wave(2.0, -5, axis=2, offset=4),
                                       **tucked, "Head": hold((-6, 0, 0)), "Tail": wave(2.0, 4, axis=0)}, loop=True)
    # Climbing: quick deep beats.
    flap = player_clip("Flap", 0.45, {**beats(0.45, 50, 8), **tucked, "Head": hold((-12, 0, 0)),
                                      "Tail": wave(0.45, 8, axis=0),
                                      "Rig": rig_keys([(0, (-6, 0, 0), 0), (0.225, (-6, 0, 0), 0.08),
                                                       (0.45, (-6, 0, 0), 0)])}, loop=True)
    # Take-off: two big beats, the legs pushing off then drawn in.
    jump = player_clip("Jump", 0.6, {**beats(0.3, 65, 10),
                                     "LegL": path_keys([(0, (-20, 0, 0)), (0.2, (30, 0, 0)), (0.6, (55, 0, 0))]),
                                     "LegR": path_keys([(0, (-20, 0, 0)), (0.2, (30, 0, 0)), (0.6, (55, 0, 0))]),
                                     "Head": hold((-15, 0, 0))})
    jump["pose"] = [t if not t["path"].startswith("Rig/Wing") else
                    {"path": t["path"], "keys": [dict(k, time=round(k["time"] + n * 0.3, 3))
                                                 for n in range(2) for k in t["keys"][(1 if n else 0):]]}
                    for t in jump["pose"]]
    # The tail whips round while the body twists the other way.
    attack = player_clip("AttackTail", 0.5, {**folded,
                                             "Tail": path_keys([(0, (0, 0, 0)), (0.12, (0, -45, 0)), (0.26, (0, 75, 0)),
                                                                (0.5, (0, 0, 0))]),
                                             "Rig": rig_keys([(0, (0, 0, 0), 0), (0.12, (0, 15, 0), 0),
                                                              (0.26, (0, -22, 0), 0.05), (0.5, (0, 0, 0), 0)]),
                                             "Head": path_keys([(0, (0, 0, 0)), (0.26, (0, 20, 0)), (0.5, (0, 0, 0))])})
    # Two pecks at the food.
    eat = player_clip("Eat", 0.8, {**folded,
                                   "Head": path_keys([(0, (0, 0, 0)), (0.18, (55, 0, 0)), (0.32, (30, 0, 0)),
                                                      (0.48, (58, 0, 0)), (0.8, (0, 0, 0))]),
                                   "Rig": rig_keys([(0, (0, 0, 0), 0), (0.18, (14, 0, 0), 0), (0.48, (14, 0, 0), 0),
                                                    (0.8, (0, 0, 0), 0)])})
    # Beak in the water, then the head tipped back to swallow.
    drink = player_clip("Drink", 1.0, {**folded,
                                       "Head": path_keys([(0, (0, 0, 0)), (0.25, (62, 0, 0)), (0.6, (62, 0, 0)),
                                                          (0.8, (-28, 0, 0)), (1.0, (0, 0, 0))]),
                                       "Rig": rig_keys([(0, (0, 0, 0), 0), (0.25, (16, 0, 0), 0), (0.6, (16, 0, 0), 0),
                                                        (0.8, (-4, 0, 0), 0), (1.0, (0, 0, 0), 0)])})
    # A cast: rears back, wings thrown forward, head up at the throw.
    cast = player_clip("Cast", 0.5, {"WingL": path_keys([(0, (0, 0, 10)), (0.15, (0, 35, 55)), (0.3, (0, -30, -20)),
                                                        (0.5, (0, 0, 10))]),
                                     "WingR": path_keys([(0, (0, 0, -10)), (0.15, (0, -35, -55)), (0.3, (0, 30, 20)),
                                                        (0.5, (0, 0, -10))]),
                                     "Head": path_keys([(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (0.3, (10, 0, 0)),
                                                        (0.5, (0, 0, 0))]),
                                     "Rig": rig_keys([(0, (0, 0, 0), 0), (0.15, (-12, 0, 0), 0.05),
                                                      (0.3, (6, 0, 0), 0), (0.5, (0, 0, 0), 0)])})
    # A flinch: knocked back and to the side, wings up, then steady.
    hit = player_clip("Hit", 0.35, {"WingL": path_keys([(0, fold_l), (0.08, (0, -20, 45)), (0.35, fold_l)]),
                                    "WingR": path_keys([(0, fold_r), (0.08, (0, 20, -45)), (0.35, fold_r)]),
                                    "Head": path_keys([(0, (0, 0, 0)), (0.08, (-25, 10, 0)), (0.35, (0, 0, 0))]),
                                    "Rig": rig_keys([(0, (0, 0, 0), 0), (0.08, (-16, 0, 8), 0.06),
                                                     (0.35, (0, 0, 0), 0)])})
    # Rolls over onto its side and lies there, wings limp, legs up.
    die = player_clip("Death", 1.2, {"Rig": rig_keys([(0, (0, 0, 0), 0), (0.8, (0, 0, -90), 0)]),
                                     "WingL": path_keys([(0, fold_l), (0.8, (0, -50, 10))]),
                                     "WingR": path_keys([(0, fold_r), (0.8, fold_r)]),
                                     "LegL": path_keys([(0, (0, 0, 0)), (0.8, (-40, 0, 0))]),
                                     "LegR": path_keys([(0, (0, 0, 0)), (0.8, (-55, 0, 0))]),
                                     "Head": path_keys([(0, (0, 0, 0)), (0.8, (30, 0, 0))])})
    alive = {"parameter": "Dead", "is": False}
    grounded = {"parameter": "IsGrounded", "is": True}
    flying = {"parameter": "IsGrounded", "is": False}
    t = [{"from": "*", "to": "Jump", "conditions": [{"parameter": "Jump"}, alive]},
         {"from": "*", "to": "AttackTail", "conditions": [{"parameter": "AttackTail"}, alive], "duration": 0.05},
         {"from": "*", "to": "Drink", "conditions": [{"parameter": "Event"}, {"parameter": "Drinking", "is": True}, alive],
          "duration": 0.1},
         {"from": "*", "to": "Eat", "conditions": [{"parameter": "Event"}, {"parameter": "Drinking", "is": False}, alive],
          "duration": 0.1},
         {"from": "*", "to": "Cast", "conditions": [{"parameter": "Cast"}, alive], "duration": 0.05},
         {"from": "*", "to": "Hit", "conditions": [{"parameter": "Hit"}, alive], "duration": 0.03},
         {"from": "Idle", "to": "Glide", "conditions": [flying], "duration": 0.2},
         {"from": "Walk", "to": "Glide", "conditions": [flying], "duration": 0.2},
         {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.05}], "duration": 0.15},
         {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.05}], "duration": 0.15},
         {"from": "Glide", "to": "Flap", "conditions": [{"parameter": "Climb", "greater": 0.1}], "duration": 0.15},
         {"from": "Flap", "to": "Glide", "conditions": [{"parameter": "Climb", "less": 0.1}], "duration": 0.3},
         {"from": "Glide", "to": "Idle", "conditions": [grounded], "duration": 0.2},
         {"from": "Flap", "to": "Idle", "conditions": [grounded], "duration": 0.2}]
    for one_shot in ("Jump", "AttackTail", "Eat", "Drink", "Cast", "Hit"):
        t += [{"from": one_shot, "to": "Idle", "exit_time": 1, "conditions": [grounded], "duration": 0.1},
              {"from": one_shot, "to": "Glide", "exit_time": 1, "conditions": [flying], "duration": 0.1}]
    states = [idle, walk, glide, flap, jump, attack, eat, drink, cast, hit, die]
    return {"parameters": PLAYER_PARAMETERS, "default_state": "Glide", "states": states, "transitions": t}


CONTROLLERS = {"npc_grazer": lambda: quadruped_controller(True), "npc_predator": lambda: quadruped_controller(False),
               "npc_snake": snake_controller, "npc_biped": biped_controller, "npc_bird": bird_controller,
               "npc_wizard": wizard_controller, "vantrel": player_controller}

# --- kinds -----------------------------------------------------------------------------------------------------

# What sets each kind apart. Cowards flee from trouble; "agressive" ones hunt the player once within
# sqrt(distanceAgressive) metres; the rest keep to themselves and fight back when hurt. Rewards grow with the
# danger, food with the size of the corpse.
KINDS = [
    # name, sound, controller, rig, collider (radius, height, centre y, axis), tuning
    ("Horse", "horse", "npc_grazer", lambda: quadruped_rig("Horse"), (0.8, 2.4, 0.8, "Z"),
     dict(coward=True, reward=15, mobility=0.5, rotation_speed=3, walk_speed=1.5, min_state_time=3, max_state_time=7,
          dash_speed=9, attack_cd=2, attack_range=2.5, calm_down_distance=35, damage=0, max_hp=40, mass=60,
          food=(45, 10))),
    ("Wolf", "wolf", "npc_predator", lambda: quadruped_rig("Wolf"), (0.45, 1.6, 0.45, "Z"),
     dict(agressive=True, reward=25, mobility=0.6, rotation_speed=5, walk_speed=2, min_state_time=2, max_state_time=5,
          dash_speed=7, attack_cd=1.5, attack_range=2.2, calm_down_distance=45, damage=8, max_hp=50,
          distanceAgressive=900, mass=40, food=(30, 5))),
    ("Fox", "fox", "npc_predator", lambda: quadruped_rig("Fox"), (0.28, 1.0, 0.28, "Z"),
     dict(coward=True, reward=10, mobility=0.7, rotation_speed=6, walk_speed=1.8, min_state_time=1.5,
          max_state_time=4, dash_speed=8.5, attack_cd=1.2, attack_range=1.5, calm_down_distance=30, damage=3,
          max_hp=20, mass=8, food=(15, 5))),
    ("Snake", "snake", "npc_snake", snake_rig, (0.2, 2.6, 0.2, "Z"),
     dict(agressive=True, reward=20, mobility=0.3, rotation_speed=4, walk_speed=0.8, min_state_time=3,
          max_state_time=8, dash_speed=4.5, attack_cd=1.4, attack_range=1.8, calm_down_distance=20, damage=12,
          max_hp=25, distanceAgressive=100, mass=6, food=(15, 0))),
    ("Boar", "boar", "npc_grazer", lambda: quadruped_rig("Boar"), (0.45, 1.6, 0.45, "Z"),
     dict(reward=20, mobility=0.4, rotation_speed=4, walk_speed=1.2, min_state_time=2, max_state_time=6,
          dash_speed=6, attack_cd=1.8, attack_range=2.2, calm_down_distance=25, damage=10, max_hp=70, mass=50,
          food=(40, 15))),
    ("Bear", "bear", "npc_predator", lambda: quadruped_rig("Bear"), (0.98, 3.1, 0.98, "Z"),
     dict(agressive=True, reward=60, mobility=0.35, rotation_speed=3, walk_speed=1.4, min_state_time=3,
          max_state_time=8, dash_speed=7.5, attack_cd=2.2, attack_range=3.0, calm_down_distance=40, damage=20,
          max_hp=160, distanceAgressive=400, mass=150, food=(80, 25))),
    ("Vantrel", "wild_vantrel", "npc_bird", vantrel_rig, (0.5, 1.9, 0.55, "Z"),
     dict(npc_type="vantrel", reward=45, mobility=0.5, rotation_speed=4, walk_speed=1.5, min_state_time=2,
          max_state_time=6, dash_speed=8, attack_cd=1.6, attack_range=2.8, calm_down_distance=40, damage=14,
          max_hp=90, mass=30, food=(50, 20))),
    ("Unicorn", "unicorn", "npc_grazer", lambda: quadruped_rig("Unicorn"), (0.75, 2.3, 0.75, "Z"),
     dict(coward=True, reward=35, mobility=0.45, rotation_speed=3.5, walk_speed=1.6, min_state_time=3,
          max_state_time=7, dash_speed=11, attack_cd=2, attack_range=2.5, calm_down_distance=45, damage=0, max_hp=60,
          mass=55, food=(40, 40))),
    # Casts from afar: it closes in until the player is within attack_range, then stands and casts; the
    # fireball's template carries the damage.
    ("Wizard", "wizard", "npc_wizard", wizard_rig, (0.35, 1.9, 0.95, "Y"),
     dict(agressive=True, reward=55, mobility=0.4, rotation_speed=4, walk_speed=1.2, min_state_time=2,
          max_state_time=6, dash_speed=3.5, attack_cd=2.6, attack_range=18, calm_down_distance=45, damage=0,
          max_hp=80, distanceAgressive=625, mass=70, food=(35, 10), component="Wizard",
          fireball="WizardFireball")),
    ("Peasant", "peasant", "npc_biped", peasant_rig, (0.35, 1.85, 0.93, "Y"),
     dict(coward=True, reward=8, mobility=0.6, rotation_speed=4, walk_speed=1.3, min_state_time=2, max_state_time=6,
          dash_speed=6, attack_cd=1.5, attack_range=2.0, calm_down_distance=30, damage=0, max_hp=30, mass=70,
          food=(30, 5))),
]

FIELD_ORDER = ["coward", "agressive", "reward", "mobility", "rotation_speed", "walk_speed", "min_state_time",
               "max_state_time", "dash_speed", "attack_cd", "attack_range", "calm_down_distance", "dead_timer",
               "damage", "max_hp", "distanceAgressive"]


def model_height(node, base=0.0):
    """Top of the highest mesh: a rough box top per part is enough to place the health bar."""
    y = base + node.get("position", [0, 0, 0])[1]
    top = y
    if "components" in node and "primitive" in node["components"][0]:
        sy = node.get("scale", [1, 1, 1])[1]
        shape = node["components"][0]["primitive"]
        top = y + sy * (1.0 if shape == "Cylinder" else 0.5)
    for child in node.get("children", []):
        top = max(top, model_height(child, y))
    return top


# Soft ground and rock: what a shadow lies on.
GROUND_MASK = (1 << 12) | (1 << 23)


def shadow_radius(radius, height, axis):
    """About the creature's footprint: its girth, or half its length for the long ones."""
    return round(max(radius * 1.3, (height * 0.42 if axis == "Z" else radius * 1.6)), 2)


def template(name, sound, controller_name, rig, collider, tuning):
    edge, parts, *rest = rig()
    lift = rest[0] if rest else 0.0
    radius, height, centre_y, axis = collider
    # The rig's pivot is the edge it falls over; the parts are shifted back so the creature stands centred.
    if axis == "Y":
        rig_at, shift = [0, 0, -edge], [0, 0, edge]
    elif lift:
        # Rolls over on the spot: the pivot is the body's own axis.
        rig_at, shift = [0, lift, 0], [0, 0, 0]
    else:
        rig_at, shift = [edge, 0, 0], [-edge, 0, 0]
    for part in parts:
        part["position"] = r3([a + b for a, b in zip(part["position"], shift)])
    rig_node = pivot("Rig", rig_at, parts)
    top = max(model_height(p, rig_at[1]) for p in parts)
    kind = tuning.get("npc_type", name)
    hunger, health = tuning["food"]
    npc = {"type": tuning.get("component", "NPCBehaviour"), "obj_interractable_type": "Enemy", "type_of_food": "FoodSingle",
           "values": [{"type": "hunger", "value": hunger}, {"type": "health", "value": health}], "task_keys": [name],
           "npc_type": kind}
    for field in FIELD_ORDER:
        if field in tuning:
            npc[field] = tuning[field]
    npc.setdefault("dead_timer", 20)
    npc.setdefault("distanceAgressive", 0)
    npc.update({"attack_snd": f"{sound}_attack", "hit_snd": f"{sound}_hit", "die_snd": f"{sound}_die",
                "anim": "model", "anim_ref": "model", "head": "head", "InteractableTrigger": "npc",
                "indicator": "bar"})
    model_components = [{"type": "Animator", "controller": controller_name}, {"type": "AnimationEventRef"}]
    if "fireball" in tuning:
        npc["fireball"] = tuning["fireball"]
        # The cast's cue goes to the wizard; the "Play" cue to the effects under the model.
        model_components += [{"type": "WizardAnimEvents", "obj": "npc"},
                             {"type": "ParticleSystem", "play_on_awake": False, "looping": False,
                              "emission_rate": 0, "max_particles": 1}]
    centre = [0, centre_y, 0]
    trigger = round(max(height, radius * 2) * 0.6 + 0.4, 2)
    head_point = [0, round(min(top, 1.6) * 0.8, 2), round(height / 2 * 0.9, 2)] if axis == "Z" else [0, 1.3, 0.25]
    return {
        "id": "npc", "name": name, "tag": "Enemy", "layer": 10,
        "components": [
            {"type": "Rigidbody", "mass": tuning["mass"], "drag": 3, "angular_drag": 5, "use_gravity": False,
             "constraints": {"freeze_rotation_x": True, "freeze_rotation_y": True, "freeze_rotation_z": True}},
            {"type": "CapsuleCollider", "direction": axis, "radius": radius, "height": height, "center": centre},
            # The creature's own trigger looks only for water: it skips the terrain and the scenery.
            {"type": "SphereCollider", "is_trigger": True, "radius": trigger, "center": centre,
             "exclude_layers": GROUND_MASK},
            npc,
            {"type": "BlobShadow", "radius": shadow_radius(radius, height, axis), "ground_mask": GROUND_MASK}],
        "children": [
            {"id": "model", "name": "Model", "components": model_components,
             "children": [rig_node]},
            {"id": "head", "name": "HeadPoint", "position": head_point},
            {"id": "bar", "name": "HealthBar", "position": [0, round(top + 0.45, 2), 0],
             "components": [{"type": "HealthIndicator", "sr_fill": "fill", "sr_back": "back", "anim_time": 0.4}],
             "children": [
                 {"id": "back", "name": "Back",
                  "components": [{"type": "SpriteRenderer", "sprite": "health_back", "color": [1, 1, 1, 0]}]},
                 {"id": "fill", "name": "Fill", "position": [-0.64, 0, -0.01],
                  "components": [{"type": "SpriteRenderer", "sprite": "health_fill", "color": [1, 1, 1, 0],
                                  "sorting_order": 1}]}]}]}


# --- output ----------------------------------------------------------------------------------------------------


def flat(value):
    return json.dumps(value, separators=(", ", ": "))


def wrapped(value, pad, width=116):
    """A JSON object on as few lines as fit the width, broken between its entries."""
    text = flat(value)
    if len(pad) + len(text) <= width:
        return text
    lines, line = [], "{"
    items = list(value.items())
    for i, (k, v) in enumerate(items):
        piece = json.dumps(k) + ": " + flat(v) + ("," if i + 1 < len(items) else "}")
        if len(line) > 1 and len(pad) + len(line) + 1 + len(piece) > width:
            lines.append(line)
            line = " " + piece
        else:
            line += ("" if len(line) <= 1 else " ") + piece
    lines.append(line)
    return ("\n" + pad).join(lines)


def dump_node(o, indent):
    """An object tree as the hand-written templates lay it out: one key a line, components one a line."""
    pad = " " * indent
    inner = " " * (indent + 2)
    out = []
    for k, v in o.items():
        if k == "components":
            comps = ",\n".join(inner + "  " + wrapped(c, inner + "   ") for c in v)
            out.append(f'{inner}"components": [\n{comps}]')
        elif k == "children":
            kids = ",\n".join(dump_node(c, indent + 4) for c in v)
            out.append(f'{inner}"children": [\n{kids}]')
        else:
            out.append(f"{inner}{json.dumps(k)}: {flat(v)}")
    return pad + "{\n" + ",\n".join(out) + "}"


def dump_controller(c):
    parts = ['  "parameters": [\n' + ",\n".join("    " + flat(p) for p in c["parameters"]) + "\n  ]",
             f'  "default_state": {json.dumps(c["default_state"])}',
             '  "states": [\n' + ",\n".join("    " + flat(s) for s in c["states"]) + "\n  ]",
             '  "transitions": [\n' + ",\n".join("    " + flat(t) for t in c["transitions"]) + "\n  ]"]
    return "{\n" + ",\n".join(parts) + "\n}\n"


def preview_scene():
    """All kinds in a row on a grass strip, a camera in front: for looking at the cast."""
    objects = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4.2, -10.5], "rotation": [16, 0, 0],
         "components": [{"type": "Camera", "field_of_view": 60, "far_clip_plane": 200}]},
        {"name": "Sun", "rotation": [45, -30, 0], "components": [{"type": "Light", "intensity": 1}]},
        {"name": "Ground", "layer": 12, "scale": [6, 1, 3],
         "components": [{"type": "MeshRenderer", "primitive": "Plane", "color": "#7ca454"},
                        # Something for the shadows to fall on.
                        {"type": "BoxCollider", "size": [10, 0.1, 10], "center": [0, -0.05, 0]}]}]
    per_row, spacing = 5, 3.3
    for i, (name, *_rest) in enumerate(KINDS):
        row, col = divmod(i, per_row)
        x = (col - (per_row - 1) / 2) * spacing
        objects.append({"template": name, "name": f"{name}Preview", "position": [round(x, 2), 0, row * 4.5],
                        "rotation": [0, -120, 0]})
    return '{"objects": [\n' + ",\n".join("  " + flat(o) for o in objects) + "\n]}\n"


def dump_line_tree(o, indent):
    """One object a line, children nested below it: the layout of the player's model."""
    pad = " " * indent
    head = {k: v for k, v in o.items() if k not in ("children", "components")}
    text = pad + flat(head)[:-1]
    if "components" in o:
        text += ', "components": [\n' + pad + "  " + ", ".join(flat(c) for c in o["components"]) + "]"
    if "children" in o:
        text += ', "children": [\n' + ",\n".join(dump_line_tree(c, indent + 2) for c in o["children"]) + "]"
    return text + "}"


def player_model():
    """The player's vantrel, the template Player.json instantiates as its first child. Its root is the rig
    itself, named "Rig" as the wild ones' are, so the player's clips (vantrel.json) reach its parts by the same
    paths from the animator on the player's body ("Rig", "Rig/WingL", ...) as when they were part of Player.json."""
    parts = vantrel_parts("#c8552b", "#a8401f", "#e9a36b", "#f2c14e")
    # Under a rig at the edge it falls over, as the wild ones: the controller turns the rig, never the body.
    for part in parts:
        part["position"] = r3([part["position"][0] - PLAYER_EDGE] + part["position"][1:])
    return dump_line_tree(pivot("Rig", [PLAYER_EDGE, 0, 0], parts), 0) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    print(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    for name, make in CONTROLLERS.items():
        write(os.path.join(args.content, "controllers", name + ".json"), dump_controller(make()))
    for kind in KINDS:
        write(os.path.join(args.content, "templates", kind[0] + ".json"), dump_node(template(*kind), 0) + "\n")
    write(os.path.join(args.content, "scenes", "cast_preview.json"), preview_scene())
    write(os.path.join(args.content, "templates", "PlayerModel.json"), player_model())

if __name__ == "__main__":
    main()
