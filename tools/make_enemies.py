#!/usr/bin/env python3
"""Writes the survival world's enemies of the air and the wizards' posts: content/templates/Enemies.json (the
patrol loops of the flying vantrels and the wizard groups with their spawns, added to the game scene with
{"template": "Enemies"}), the flyer content/templates/Airvantrel.json with its controller
content/controllers/airvantrel.json, and the fireballs of every caster: content/templates/Fireball.json (the
player's), WizardFireball.json and AirvantrelFireball.json.

Run from anywhere: python3 tools/make_enemies.py [--content DIR]. It reads the world's height fields (written
by make_world.py) to set everything at its height over the ground, and draws no random numbers, so every run
over the same world writes the same bytes. The wizards themselves come from make_cast.py.
"""
import argparse
import json
import math
import os

from make_cast import clip, controller, dump_node, hold, mesh, path_keys, pivot, r3, vantrel_parts, wave, write

# --- the ground ------------------------------------------------------------------------------------------------


class Ground:
    """Heights of the world's ground and rock crust, from the committed height fields, in scene coordinates."""

    def __init__(self, content):
        with open(os.path.join(content, "templates", "World.json")) as f:
            world = json.load(f)
        self.offset = world["position"][1]
        terrain = next(c for c in world["children"] if c["name"] == "Terrain")
        self.tiles = []
        for tile in terrain["children"]:
            field = tile["components"][0].get("height_field")
            kind = tile["name"].split("_")[0]
            if not field or kind not in ("Ground", "Rock"):
                continue
            with open(os.path.join(content, "terrain", field + ".json")) as f:
                data = json.load(f)
            self.tiles.append((tile["position"][0], tile["position"][2], data))

    def height(self, x, z):
        """The highest surface (ground or rock) at (x, z)."""
        best = None
        for x0, z0, d in self.tiles:
            w, depth, cell = d["width"], d["depth"], d["cell_size"]
            fx, fz = (x - x0) / cell, (z - z0) / cell
            if not (0 <= fx <= w and 0 <= fz <= depth):
                continue
            i, k = min(int(fx), w - 1), min(int(fz), depth - 1)
            tx, tz = fx - i, fz - k
            h, n = d["heights"], w + 1
            v = ((h[k * n + i] * (1 - tx) + h[k * n + i + 1] * tx) * (1 - tz) +
                 (h[(k + 1) * n + i] * (1 - tx) + h[(k + 1) * n + i + 1] * tx) * tz)
            best = v if best is None else max(best, v)
        return (best if best is not None else 0.0) + self.offset

    def highest_around(self, x, z, radius, step=8.0):
        top = self.height(x, z)
        n = int(radius // step)
        for i in range(-n, n + 1):
            for k in range(-n, n + 1):
                if i * i + k * k <= n * n:
                    top = max(top, self.height(x + i * step, z + k * step))
        return top


# --- fireballs -------------------------------------------------------------------------------------------------

FIREBALL_LAYER = 11


def trail(color, fade, size, rate=45, life=(0.3, 0.55)):
    """Embers left behind in the world as the ball flies: the trail."""
    return {"type": "ParticleSystem", "emission_rate": rate, "max_particles": 80, "start_lifetime": list(life),
            "start_speed": [0.0, 0.4], "start_size": list(size), "start_color": color,
            "color_over_lifetime": [{"time": 0, "color": "#ffffffff"}, {"time": 0.5, "color": fade + "b0"},
                                    {"time": 1, "color": fade + "00"}],
            "end_size": 0.15, "drag": 2, "shape": "Sphere", "shape_radius": 0.15, "simulation_space": "World",
            "blend": "Additive"}


def halo(color, size):
    """A flicker of light around the core that moves with the ball: the glow."""
    return {"type": "ParticleSystem", "emission_rate": 30, "max_particles": 24, "start_lifetime": [0.15, 0.3],
            "start_speed": [0.0, 0.2], "start_size": [size * 0.8, size * 1.2], "start_color": color,
            "color_over_lifetime": [{"time": 0, "color": "#ffffffa0"}, {"time": 1, "color": "#ffffff00"}],
            "end_size": 1.3, "shape": "Point", "simulation_space": "Local", "blend": "Additive"}


def fireball(name, fields, core, glow, fade, scale=1.0):
    s = scale
    return {
        "name": name, "layer": FIREBALL_LAYER,
        "components": [
            {"type": "Rigidbody", "is_kinematic": True, "use_gravity": False},
            {"type": "SphereCollider", "is_trigger": True, "radius": round(0.45 * s, 2)},
            dict({"type": "Fireball"}, **fields)],
        "children": [
            mesh("Core", "Sphere", [0, 0, 0], [0.5 * s] * 3, core, unlit=True),
            mesh("Glow", "Sphere", [0, 0, 0], [0.85 * s] * 3, glow + "90", unlit=True),
            {"name": "Halo", "components": [halo(glow, 1.4 * s)]},
            {"name": "Trail", "position": [0, 0, round(-0.3 * s, 2)],
             "components": [trail(core, fade, (0.35 * s, 0.55 * s))]}]}


FIREBALLS = {
    # The player's: the damage of an aimed cast; a straight cast brings its own.
    "Fireball": fireball("Fireball", {"start_local_pos": [0, 0.8, 1.2], "damage": 20, "speed": 24, "TTL": 2.5,
                                      "fireSound": "fireball"}, "#ffd24a", "#ff6a1a", "#c02000"),
    # A wizard's: slower than the player's, so a moving target can step out of its way.
    "WizardFireball": fireball("WizardFireball", {"start_local_pos": [0.3, 1.6, 0.6], "damage": 8, "speed": 15,
                                                  "TTL": 3.2, "fireSound": "fireball_arcane"},
                               "#f0d8ff", "#9a4cff", "#4010a0", 0.9),
    # A flyer's: thrown from above, light damage, so a flyer passing over costs health but never a life.
    "AirvantrelFireball": fireball("AirvantrelFireball", {"start_local_pos": [0, -0.6, 1.6], "damage": 5,
                                                          "speed": 18, "TTL": 3.5, "fireSound": "fireball"},
                                   "#ffb040", "#ff3a10", "#801000", 1.15),
}

# --- the flyer -------------------------------------------------------------------------------------------------

FLYER_LAYER = 13
PLAYER_LAYER = 8
WAYPOINT_LAYER = 2
WAYPOINT_RADIUS = 7.0


def flyer_template():
    parts = vantrel_parts("#3b2f45", "#6e1f24", "#c4472c", "#2a2a2a", 1.3)
    # A flame that never goes out in the beak.
    beak_fire = {"name": "BeakFire", "position": [0, 0.34, 0.95], "components": [
        {"type": "ParticleSystem", "emission_rate": 18, "max_particles": 30, "start_lifetime": [0.2, 0.45],
         "start_speed": [0.3, 0.9], "start_size": [0.15, 0.3], "start_color": "#ff9a30",
         "color_over_lifetime": [{"time": 0, "color": "#ffffffff"}, {"time": 1, "color": "#ff200000"}],
         "end_size": 0.3, "shape": "Cone", "shape_angle": 20, "shape_radius": 0.05, "simulation_space": "World",
         "blend": "Additive"}]}
    for p in parts:
        if p["name"] == "Head":
            p["children"].append(beak_fire)
    return {
        "id": "flyer", "name": "Airvantrel", "layer": FLYER_LAYER,
        "components": [
            {"type": "Rigidbody", "is_kinematic": True, "use_gravity": False},
            # It looks only for its waypoints: terrain and scenery it skips.
            {"type": "SphereCollider", "is_trigger": True, "radius": 1.5, "center": [0, 0.8, 0],
             "exclude_layers": (1 << 12) | (1 << 23)},
            {"type": "Airvantrel", "fireball": "AirvantrelFireball", "rotationSpeed": 4, "move_speed": 0.2,
             "attack_distance": 30, "attack_cd": 4},
            # High up it fades out; low over the ground it shows where the flyer is.
            {"type": "BlobShadow", "radius": 0.9, "max_height": 30, "ground_mask": (1 << 12) | (1 << 23)}],
        "children": [
            {"name": "Model", "components": [{"type": "Animator", "controller": "airvantrel"}],
             "children": [pivot("Rig", [0, 0, 0], parts)]}]}


def flyer_controller():
    """Beats its wings in flight, now and then a long glide."""
    parts = ["Rig", "Head", "WingL", "WingR", "LegL", "LegR", "Tail"]
    tucked = {"LegL": hold((60, 0, 0)), "LegR": hold((60, 0, 0))}
    fly = clip("Fly", 0.5, {"WingL": wave(0.5, 38, axis=2, offset=-8), "WingR": wave(0.5, -38, axis=2, offset=8),
                            "Head": hold((-6, 0, 0)), "Tail": wave(0.5, 4), **tucked}, parts, loop=True,
               root=[{"time": 0, "position": [0, 0, 0]}, {"time": 0.25, "position": [0, 0.18, 0]},
                     {"time": 0.5, "position": [0, 0, 0]}])
    glide = clip("Glide", 2.5, {"WingL": wave(2.5, 3, axis=2, offset=-4), "WingR": wave(2.5, -3, axis=2, offset=4),
                                "Head": wave(2.5, 8, axis=1), "Tail": wave(2.5, 6, axis=1), **tucked}, parts)
    return {"parameters": [{"name": "Rnd", "type": "float"}], "default_state": "Fly", "states": [fly, glide],
            "transitions": [{"from": "Fly", "to": "Glide", "exit_time": 0.99, "duration": 0.3},
                            {"from": "Glide", "to": "Fly", "exit_time": 1, "duration": 0.3}]}


# Four loops at different heights: (name, centre x, z, radii x, z, height over the highest ground under it,
# points). The river loop follows the river south-west of the start; the farm loop circles the farmhouse and
# the barn; the rocks loop the crag to the north-east; the meadow loop the open grass east of the farm.
PATROLS = [
    ("River", -45, -62, 52, 34, 16, 8),
    ("Farm", 44, 40, 34, 30, 26, 8),
    ("Rocks", 250, 175, 40, 36, 38, 9),
    ("Meadow", 125, 105, 48, 40, 21, 8),
]


def patrol(ground, name, cx, cz, rx, rz, height, count):
    top = ground.highest_around(cx, cz, max(rx, rz) + 10)
    y = round(top + height, 1)
    points = []
    for i in range(count):
        a = 2 * math.pi * i / count
        points.append((round(cx + rx * math.sin(a), 1), y, round(cz + rz * math.cos(a), 1)))
    ids = [f"wp_{name.lower()}_{i}" for i in range(count)]
    waypoints = [{"id": ids[i], "name": f"WP{i}", "layer": WAYPOINT_LAYER, "position": list(p),
                  "components": [{"type": "SphereCollider", "is_trigger": True, "radius": WAYPOINT_RADIUS}]}
                 for i, p in enumerate(points)]
    # It starts half way along the last leg, heading for the first point.
    last, first = points[-1], points[0]
    start = [round((a + b) / 2, 1) for a, b in zip(last, first)]
    heading = round(math.degrees(math.atan2(first[0] - last[0], first[2] - last[2])), 1) + 0.0
    flyer = {"template": "Airvantrel", "name": f"Airvantrel_{name}", "position": start, "rotation": [0, heading, 0],
             "components": [{"type": "Airvantrel", "way_points": ids}]}
    return {"name": f"Patrol_{name}", "children": [{"name": "WayPoints", "children": waypoints}, flyer]}


# --- wizard posts ----------------------------------------------------------------------------------------------

# (landmark, its centre x, z, where the wizards stand around it as (distance, bearing in degrees), the
# spawn's half size, the respawn delay). The posts are the landmarks of make_world.py.
WIZARD_POSTS = [
    ("Windmill", -72, 64, [(13, 200), (15, 245)], 45, 25),
    ("Watchtower", 262, -70, [(12, 250), (14, 300), (16, 200)], 50, 30),
    ("Ruins", -120, -300, [(17, 20), (18, 70), (16, 330)], 55, 30),
    ("HuntersCabin", -175, 235, [(13, 120), (15, 170)], 45, 25),
]
SPAWN_HEIGHT = 90
GROUND_MASK = (1 << 12) | (1 << 23)


def wizard_post(ground, name, x, z, spots, half, respawn):
    y0 = round(ground.height(x, z), 2)
    wizards, ids = [], []
    for i, (dist, bearing) in enumerate(spots):
        a = math.radians(bearing)
        wx, wz = x + dist * math.sin(a), z + dist * math.cos(a)
        wy = ground.height(wx, wz) + 0.05
        # Facing out from the landmark, the way trouble comes from.
        face = round(bearing, 1) + 0.0
        ids.append(f"wizard_{name.lower()}_{i}")
        wizards.append({"template": "Wizard", "id": ids[-1], "name": f"Wizard_{name}_{i}",
                        "position": r3([wx - x, wy - y0, wz - z]), "rotation": [0, face, 0],
                        "components": [{"type": "Wizard", "dead_timer": respawn + 10},
                                       {"type": "PlacedNPC", "ground_mask": GROUND_MASK}]})
    group = {"id": f"group_{name.lower()}", "name": "Group", "active": False, "children": wizards}
    return {"name": f"WizardPost_{name}", "position": [x, y0, z], "components": [
        # The post wakes for the player alone: its box skips every layer but the player's.
        {"type": "BoxCollider", "is_trigger": True, "size": [2 * half, SPAWN_HEIGHT, 2 * half],
         "center": [0, SPAWN_HEIGHT / 2 - 15, 0], "exclude_layers": ~(1 << PLAYER_LAYER)},
        {"type": "WizardsSpawn", "wizards": ids, "respawn_time": respawn, "parent": f"group_{name.lower()}"}],
        "children": [group]}


def enemies(ground):
    return {"name": "Enemies", "children": [
        {"name": "Patrols", "children": [patrol(ground, *p) for p in PATROLS]},
        {"name": "WizardPosts", "children": [wizard_post(ground, *w) for w in WIZARD_POSTS]}]}


def dump_controller(c):
    from make_cast import dump_controller as dump
    return dump(c)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    ground = Ground(args.content)
    templates = os.path.join(args.content, "templates")
    for name, ball in FIREBALLS.items():
        write(os.path.join(templates, name + ".json"), dump_node(ball, 0) + "\n")
    write(os.path.join(templates, "Airvantrel.json"), dump_node(flyer_template(), 0) + "\n")
    write(os.path.join(args.content, "controllers", "airvantrel.json"), dump_controller(flyer_controller()))
    write(os.path.join(templates, "Enemies.json"), dump_node(enemies(ground), 0) + "\n")


if __name__ == "__main__":
    main()
