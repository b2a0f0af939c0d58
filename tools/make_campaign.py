#!/usr/bin/env python3
"""Writes the campaign into the game scene: the night sky and the camera's draw distances, the forty missions'
texts, their places and objects, and then runs the authoring tool over the scene in the usual order.

Run from the repository root after building vantrel-author (the output is committed):
    python3 tools/make_campaign.py [--author build/release/vantrel-author]
Deterministic: the same inputs give the same bytes.
"""
import argparse
import json
import math
import os
import subprocess
import sys

# The content folder (--content DIR; read before the mission table below, which looks at the world).
CONTENT = sys.argv[sys.argv.index("--content") + 1] if "--content" in sys.argv[:-1] else "content"
SCENE = os.path.join(CONTENT, "scenes", "game.json")

# Per-layer draw distances of the gameplay camera, tuned for a phone: props (layer 0) and creatures (10) give
# out well before the fog; ground, rock, water and the clouds' layer are drawn to the far plane.
LAYER_DRAW = {0: 220, 10: 160}
GROUND_MASK = (1 << 12) | (1 << 23)

def farm(key):
    """The middle of the world's breakables of one kind by the farm (tools/make_world.py places them)."""
    with open(os.path.join(CONTENT, "templates", "World.json")) as f:
        world = json.load(f)
    group = next(c for c in world["children"] if c.get("name") == "FarmBreakables")
    spots = [o["position"] for o in group["children"]
             if any(c.get("type") == "BreakableObject" and c.get("taskKey") == key for c in o["components"])]
    return (round(sum(p[0] for p in spots) / len(spots), 1), round(sum(p[2] for p in spots) / len(spots), 1))


# The campaign, one entry per mission: what to do (action, target key, count), where (the point, x and z on
# the ground), where the player starts, and what the mission places. Radii, short descriptions and the two
# flags are the hand edits applied to the stored list after the authoring tool has parsed the texts.
#   start: (x, z, yaw) or None for the world's own start by the farm
#   radius: the zone's size where no rule of the mission controller sets it
#   night / timer (seconds of a survival test)
#   props: what goes into the mission's container (see build_props)
MISSIONS = [
    # 1-10: the farm and its meadows.
    dict(action="Reach", point=(46, 16), radius=6, short="The well",
         text="Fly to the old well by the farm.",
         props=[("beacon",)]),
    dict(action="Reach", point=(-72, 64), radius=10, short="The windmill",
         text="Find the windmill west of the farm.",
         props=[("beacon",)]),
    dict(action="Eat", key="Apple", count=3, point=(14, 58), radius=14, short="Golden apples",
         text="Eat 3 golden apples in the orchard.",
         props=[("food", "Apple", 5, 3.0)]),
    dict(action="Kill", key="Fox", count=1, point=(60, -40), start=(40, -20, 150), short="Fox hunt",
         text="A fox is stealing hens. Hunt it down!"),
    dict(action="Bite", key="Horse", count=3, point=(96, 20), radius=4, start=(90, 10, 60), short="Playful bites",
         text="Bite a horse 3 times with your tail.\nIt does not hurt it."),
    dict(action="Bring", key="Horse", count=1, point=(100, 46), start=(-30, 75, 100), short="The lost foal",
         text="A foal is lost. Lead it home\nto its mother east of the barn.",
         props=[("follower", "Horse"), ("mother", "Horse"), ("home_flag",)]),
    dict(action="Eat", key="Crate", count=4, point=farm("Crate"), radius=12, start=(40, 30, 60), short="Crates",
         text="Break 4 crates behind the barn:\nrun into them."),
    dict(action="Save", key="Wolf", count=2, point=(-10, 110), start=(30, 80, -45), short="Foal and wolves",
         text="Wolves circle a foal north of the farm.\nSave it: kill the 2 wolves.",
         props=[("victim", "Horse", 0.6), ("attackers", "Wolf", 2)]),
    dict(action="Kill", key="Snake", count=2, point=(0, -70), start=(10, -40, 180), night=True, short="Night snakes",
         text="Snakes creep out by the river at night.\nKill 2 snakes.",
         props=[("attackers", "Snake", 2)]),
    dict(action="Kill", key="Wolf", count=8, point=(20, -60), start=(20, -50, 200), timer=60, short="Hold the bridge",
         text="A wolf pack comes for the bridge!\nHold out for 60 seconds.",
         props=[("attackers", "Wolf", 3)]),
    # 11-20: out into the wide world.
    dict(action="Reach", point=(-175, 228), radius=8, start=(-95, 150, -45), short="Hunters' cabin",
         text="Fly north-west to the hunters' cabin.",
         props=[("beacon",)]),
    dict(action="Eat", key="Boar", count=1, point=(-160, 210), start=(-160, 215, 180), short="Boar supper",
         text="Hunt a boar near the cabin and eat it."),
    dict(action="Bite", key="Unicorn", count=3, point=(110, 240), radius=4, start=(100, 225, 45), short="Unicorn tag",
         text="Unicorns play by the north-east lake.\nBite one 3 times."),
    dict(action="Bring", key="Unicorn", count=1, point=(105, 215), start=(20, 160, 60), short="Unicorn foal",
         text="Lead the unicorn foal to its mother\nby the north-east lake.",
         props=[("follower", "Unicorn"), ("mother", "Unicorn"), ("home_flag",)]),
    dict(action="Kill", key="Boar", count=3, point=(-252, -84), start=(-215, -60, 235), short="Boar trouble",
         text="Boars dig up the western forest.\nKill 3 boars."),
    dict(action="Save", key="Snake", count=3, point=(-110, -290), start=(-60, -250, 230), short="Peasant in the ruins",
         text="A peasant is trapped in the ruins by snakes.\nKill the 3 snakes.",
         props=[("victim", "Peasant", 1.0), ("attackers", "Snake", 3)]),
    dict(action="Reach", point=(262, -62), radius=8, start=(190, -30, 110), night=True, short="Watchtower",
         text="Find the watchtower in the east by night.\nIts lantern is lit.",
         props=[("beacon",)], lantern=(258, -66)),
    dict(action="Eat", key="Mushroom", count=5, point=(150, -175), radius=12, start=(110, -130, 140),
         short="Forest mushrooms",
         text="Eat 5 blue mushrooms in the forest\nby the south-east river.",
         props=[("food", "Mushroom", 7, 3.5)]),
    dict(action="Bite", key="Wolf", count=4, point=(120, 140), radius=4, start=(120, 140, 0), short="Tease the wolf",
         text="Bite a wolf 4 times. Careful:\nit bites back!"),
    dict(action="Kill", key="Bear", count=6, point=(-16, -324), start=(-10, -285, 180), timer=75,
         short="Bear forest",
         text="Bears rule the southern forest.\nSurvive for 75 seconds.",
         props=[("attackers", "Bear", 1)]),
    # 21-30: harder tasks.
    dict(action="Bite", key="Peasant", count=3, point=(20, 80), radius=4, start=(20, 75, 0), short="Cheeky peasant",
         text="A peasant threw stones at you.\nBite him 3 times."),
    dict(action="Eat", key="Barrel", count=3, point=farm("Barrel"), radius=10, start=(10, -10, 40), short="Barrels",
         text="Smash the 3 barrels by the farmhouse."),
    dict(action="Save", key="Wolf", count=3, point=(100, 280), start=(60, 220, 30), short="Unicorn foal in danger",
         text="Wolves trap a unicorn foal north of the lake.\nKill the 3 wolves.",
         props=[("victim", "Unicorn", 0.6), ("attackers", "Wolf", 3)]),
    dict(action="Bring", key="Peasant", count=1, point=(-60, 72), start=(-160, 215, 150), short="Lost boy",
         text="A boy got lost at the cabin.\nLead him to his mother at the windmill.",
         props=[("follower", "Peasant"), ("mother", "Peasant"), ("home_flag",)]),
    dict(action="Kill", key="Wizard", count=1, point=(-120, -300), start=(-80, -260, 225), night=True,
         short="Dark wizard",
         text="A dark wizard haunts the ruins at night.\nDefeat him."),
    dict(action="Bite", key="Boar", count=4, point=(-230, -120), radius=4, start=(-225, -110, 180), short="Boar dance",
         text="Bite a boar 4 times in the western forest."),
    dict(action="Reach", point=(-120, -288), radius=10, start=(-40, -200, 220), short="The ruins",
         text="Fly south-west to the old ruins.",
         props=[("beacon",)]),
    dict(action="Eat", key="Fence", count=4, point=farm("Fence"), radius=12, start=(50, 10, 45), short="Paddock",
         text="Break 4 fence panels of the paddock\neast of the barn."),
    dict(action="Kill", key="Vantrel", count=1, point=(250, -85), start=(200, -100, 80), short="Rogue vantrel",
         text="A rogue vantrel attacks travellers\nnear the watchtower. Defeat it."),
    dict(action="Kill", key="Wizard", count=8, point=(245, -45), start=(240, -40, 90), timer=90, short="Siege",
         text="Wizards besiege the watchtower!\nHold out for 90 seconds.",
         props=[("attackers", "Wizard", 2)]),
    # 31-40: the hardest.
    dict(action="Save", key="Bear", count=2, point=(-205, -135), start=(-160, -90, 225), short="Bears and foal",
         text="Two bears corner a foal in the western forest.\nKill both bears.",
         props=[("victim", "Horse", 0.6), ("attackers", "Bear", 2)]),
    dict(action="Bring", key="Horse", count=1, point=(255, -60), start=(250, -250, 0), short="Foal to the tower",
         text="Lead the foal from the south-east lake\nto its mother at the watchtower.",
         props=[("follower", "Horse"), ("mother", "Horse"), ("home_flag",)]),
    dict(action="Reach", point=(330, 40), radius=10, start=(250, 0, 60), night=True, short="Eastern hill",
         text="Find the beacon on the eastern hill\nin the dark.",
         props=[("beacon",)]),
    dict(action="Kill", key="Bear", count=2, point=(352, -124), start=(345, -100, 170), short="Bear hunt",
         text="Two bears raid the eastern forest.\nKill them both."),
    dict(action="Bite", key="Bear", count=3, point=(-40, -290), radius=4, start=(-40, -285, 180), short="Brave bites",
         text="Prove your courage: bite a bear 3 times."),
    dict(action="Save", key="Wizard", count=3, point=(-200, -200), start=(-150, -160, 230), short="Shepherd",
         text="Wizards hold a shepherd on the old road.\nDefeat the 3 wizards.",
         props=[("victim", "Peasant", 1.0), ("attackers", "Wizard", 3)]),
    dict(action="Bring", key="Vantrel", count=1, point=(-170, 380), start=(-120, 300, 330), short="Vantrel chick",
         text="Lead the vantrel chick up to its mother\non the northern crag.",
         props=[("follower", "Vantrel"), ("mother", "Vantrel"), ("home_flag",)]),
    dict(action="Kill", key="Wolf", count=5, point=(0, 200), start=(0, 170, 0), night=True, short="Wolf night",
         text="Wolves howl in the northern meadows.\nKill 5 wolves before dawn.",
         props=[("attackers", "Wolf", 2)]),
    dict(action="Eat", key="Supply", count=5, point=(20, 160), radius=12, start=(30, 110, 0),
         short="Supply crates",
         text="Bandits hid supply crates in the northern meadow.\nBreak 5 of them.",
         props=[("crates", "Supply", 6, 3.0)]),
    dict(action="Kill", key="Bear", count=6, point=(352, -124), start=(320, -110, 100), timer=120, short="Last stand",
         text="The final test: survive 120 seconds\nin the bears' forest.",
         props=[("attackers", "Bear", 2)]),
]

SURVIVAL_TEXT = "Survive in the wild: eat, drink and stay alive."
NIGHT_MISSIONS = [n for n, m in enumerate(MISSIONS, 1) if m.get("night")]

class Ground:
    """Heights of the generated world, as the game scene has them (the World template is lowered so the start
    is at 0)."""

    def __init__(self):
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import make_world
        self.mw = make_world
        g = make_world.WorldGen(7, 4, 64, 4.0)
        g.build_heights()
        g.water_distance()
        g.classify()
        self.g = g
        self.offset = round(g.height(0, 0), 2)

    def y(self, x, z):
        return round(self.g.height(x, z) - self.offset, 2)

    def at(self, x, z, lift=0.0):
        return [round(x, 2), round(self.y(x, z) + lift, 2), round(z, 2)]


def load_scene():
    with open(SCENE) as f:
        return json.load(f)


def save_scene(scene):
    with open(SCENE, "w") as f:
        f.write(json.dumps(scene, indent=2, ensure_ascii=False) + "\n")


def find(scene, name=None, component=None):
    for o in scene["objects"]:
        if (name is None or o.get("name") == name) and (
                component is None or any(c.get("type") == component for c in o.get("components", []))):
            return o
    return None


def set_component(o, ctype, fields):
    comps = o.setdefault("components", [])
    for i, c in enumerate(comps):
        if c.get("type") == ctype:
            comps[i] = dict({"type": ctype}, **fields)
            return
    comps.append(dict({"type": ctype}, **fields))


def put_object(scene, o, after=None):
    """Replaces the top-level object of that name, or adds it (after the named one, else at the end)."""
    objs = scene["objects"]
    for i, old in enumerate(objs):
        if old.get("name") == o["name"]:
            objs[i] = o
            return
    if after is not None:
        for i, old in enumerate(objs):
            if old.get("name") == after:
                objs.insert(i + 1, o)
                return
    objs.append(o)


def dress(scene):
    """Day or night by mission, and how far the camera draws each layer."""
    world = find(scene, name="World")
    world["id"] = "world"
    camera = find(scene, component="Camera")
    set_component(camera, "CullDistances", {"distances": [float(LAYER_DRAW.get(layer, 0)) for layer in range(32)]})
    put_object(scene, {"name": "DayTime", "components": [{
        "type": "SetDayTime", "nightSky": "world_night", "daySky": "world_day", "light": "world/Environment/Sun",
        "levels": NIGHT_MISSIONS}]}, after="World")


def ring(n, radius, phase=0.0):
    return [(radius * math.sin(phase + 2 * math.pi * i / n), radius * math.cos(phase + 2 * math.pi * i / n))
            for i in range(n)]


def template_model(kind):
    """A creature's look without its behaviour: the Model subtree of its template, ids and animation relay
    taken out (a follower only needs the body)."""
    with open(os.path.join(CONTENT, "templates", kind + ".json")) as f:
        t = json.load(f)
    model = next(c for c in t["children"] if c.get("name") == "Model")

    def strip(o):
        o = {k: v for k, v in o.items() if k != "id"}
        if "components" in o:
            o["components"] = [c for c in o["components"] if c["type"] not in ("AnimationEventRef", "Animator")]
            if not o["components"]:
                del o["components"]
        if "children" in o:
            o["children"] = [strip(c) for c in o["children"]]
        return o
    return strip(model)


FOOD = {"Apple": ("campaign_golden_apple", [("hunger", 25), ("health", 5)], 0.45),
        "Mushroom": ("campaign_glow_mushroom", [("hunger", 15), ("energy", 10)], 0.45)}


def build_props(n, m, ground):
    """The objects of mission n's container."""
    px, pz = m["point"]
    out = []
    if m.get("start"):
        x, z, yaw = m["start"]
        out.append({"id": f"campaign_start_{n}", "name": f"Start_{n}", "position": ground.at(x, z, 0.3),
                    "rotation": [0, yaw, 0], "components": [
                        {"type": "PlayerStartPosition", "startPosition": f"campaign_start_{n}", "levelNumber": n}]})
    for prop in m.get("props", []):
        kind = prop[0]
        if kind == "beacon":
            # A light column over the place, switched on by the mission's own item switch and spinning slowly.
            out.append({"id": f"campaign_beacon_{n}", "name": "Beacon", "active": False,
                        "position": ground.at(px, pz), "components": [{"type": "MyRotation", "yRotation": 40}],
                        "children": [
                            {"name": "Column", "position": [0, 6, 0], "scale": [0.5, 6, 0.5], "components": [
                                {"type": "MeshRenderer", "primitive": "Cylinder", "color": "#ffe27a", "unlit": True}]},
                            {"name": "Crown", "position": [0, 12.4, 0], "scale": [1.6, 0.5, 1.6], "components": [
                                {"type": "MeshRenderer", "primitive": "Cube", "color": "#ff9d3a", "unlit": True}]}]})
            out.append({"name": "BeaconOn", "components": [{"type": "SetActiveItem", "item": f"campaign_beacon_{n}"}]})
        elif kind == "home_flag":
            # A flag over the mother that rises while the player is near her.
            out.append({"name": "HomeFlag", "position": ground.at(px, pz), "components": [
                {"type": "SphereCollider", "is_trigger": True, "radius": 20}, {"type": "SetChildActiveOnPlayerTrigger"}],
                "children": [{"name": "Flag", "active": False, "position": [0, 4, 0], "children": [
                    {"name": "Pole", "position": [0, 0, 0], "scale": [0.12, 4, 0.12], "components": [
                        {"type": "MeshRenderer", "primitive": "Cylinder", "color": "#e8e2d0"}]},
                    {"name": "Cloth", "position": [0.7, 3.3, 0], "scale": [1.4, 0.9, 0.05], "components": [
                        {"type": "MeshRenderer", "primitive": "Cube", "color": "#3aa0ff", "unlit": True}]}]}]})
        elif kind == "mother":
            out.append({"template": prop[1], "name": f"Mother_{n}", "tag": "Mother",
                        "position": ground.at(px + 2.5, pz + 2.5), "rotation": [0, 225, 0], "components": [
                            {"type": "PlacedNPC", "ground_mask": GROUND_MASK},
                            {"type": "NPCDontMove", "canMoveWhenPlayerCloserThan": 0}]})
        elif kind == "follower":
            x, z, yaw = m["start"]
            fx, fz = x - 3 * math.sin(math.radians(yaw)), z - 3 * math.cos(math.radians(yaw))
            out.append({"name": f"Follower_{n}", "position": ground.at(fx, fz), "rotation": [0, yaw, 0],
                        "scale": [0.6, 0.6, 0.6], "components": [
                            {"type": "FollwingAnimals", "Sqr_Range": 25, "rotation_speed": 5}],
                        "children": [template_model(prop[1])]})
        elif kind == "victim":
            # The animal to save: it stays where it is and marks the place (a dancing marker with the key of
            # what threatens it, which the mission controller looks for).
            scale = prop[2]
            out.append({"template": prop[1], "name": f"Victim_{n}", "tag": "Animal", "position": ground.at(px, pz),
                        "scale": [scale, scale, scale], "components": [
                            {"type": "PlacedNPC", "ground_mask": GROUND_MASK},
                            {"type": "NPCDontMove", "canMoveWhenPlayerCloserThan": 0},
                            {"type": "NPCDance", "Key": m["key"], "speed": 0, "rotation_speed": 0}]})
        elif kind == "attackers":
            count = prop[2]
            for i, (dx, dz) in enumerate(ring(count, 6, 0.4)):
                out.append({"template": prop[1], "name": f"{prop[1]}_{n}_{i}", "position": ground.at(px + dx, pz + dz),
                            "rotation": [0, (180 + i * 360 / count) % 360, 0], "components": [
                                {"type": "QuestItem"}, {"type": "ConfineBot", "canMoveWhenPlayerCloserThan": 30}]})
        elif kind == "food":
            key, count, radius = prop[1], prop[2], prop[3]
            model, values, reach = FOOD[key]
            for i, (dx, dz) in enumerate(ring(count, radius, 0.3)):
                out.append({"name": f"{key}_{i}", "position": ground.at(px + dx, pz + dz, 0.05), "components": [
                    {"type": "MeshRenderer", "model": model},
                    {"type": "SphereCollider", "is_trigger": True, "radius": reach, "center": [0, 0.25, 0]},
                    {"type": "Food", "type_of_food": "FoodSingle", "task_keys": [key],
                     "values": [{"type": t, "value": v} for t, v in values]},
                    {"type": "QuestItem"}]})
        elif kind == "crates":
            key, count, radius = prop[1], prop[2], prop[3]
            for i, (dx, dz) in enumerate(ring(count, radius, 0.5)):
                x, z = px + dx, pz + dz
                out.append(ground.mw.breakable(f"Crate_{i}", "Crate", x, ground.y(x, z), z, i * 37, key=key))
        else:
            raise ValueError(f"mission {n}: unknown prop {kind}")
    if m.get("lantern"):
        pass  # placed outside the containers, see campaign_props
    return out


def campaign_props(ground):
    """What lives outside the containers: the night lanterns that only their mission keeps, and the countdown
    timers (each shows itself only in its own mission)."""
    out = []
    for n, m in enumerate(MISSIONS, 1):
        if m.get("lantern"):
            x, z = m["lantern"]
            out.append({"name": f"Lantern_{n}", "position": ground.at(x, z), "components": [
                {"type": "DestroyIfLevelDoesntMatch", "levelNumber": n}], "children": [
                {"name": "Post", "position": [0, 1.5, 0], "scale": [0.15, 1.5, 0.15], "components": [
                    {"type": "MeshRenderer", "primitive": "Cylinder", "color": "#4a3a2a"}]},
                {"name": "Glow", "position": [0, 3.2, 0], "scale": [0.6, 0.7, 0.6], "components": [
                    {"type": "MeshRenderer", "primitive": "Sphere", "color": "#ffd36b", "unlit": True}]}]})
    # One countdown (the missions' MissionTimer template, a HUD label with its Timer) per survival test.
    if os.path.exists(os.path.join(CONTENT, "templates", "MissionTimer.json")):
        for n, m in enumerate(MISSIONS, 1):
            if m.get("timer"):
                out.append({"template": "MissionTimer", "name": f"Timer_{n}", "components": [
                    {"type": "Timer", "levelNumber": n, "seconds": m["timer"]}]})
    return {"name": "CampaignProps", "children": out}


def write_skies():
    # A clear night: deep blue overhead, a lighter band at the horizon so hills stand out against it, and a
    # pale moon where the sun would be.
    sky = {"top": "#0a1430", "horizon": "#34476e", "bottom": "#121a24", "horizon_sharpness": 1.1, "sun": True,
           "sun_color": "#e4ebff", "sun_size": 1.8}
    with open(os.path.join(CONTENT, "skies", "world_night.json"), "w") as f:
        f.write(json.dumps(sky, indent=2) + "\n")


def write_models():
    models = {
        "campaign_golden_apple": [
            {"shape": "Sphere", "position": [0, 0.2, 0], "scale": [0.4, 0.38, 0.4], "color": "#f5c431", "segments": 8},
            {"shape": "Cylinder", "position": [0, 0.42, 0], "scale": [0.04, 0.06, 0.04], "color": "#5a3b1e", "segments": 4},
            {"shape": "Sphere", "position": [0.08, 0.45, 0], "scale": [0.13, 0.04, 0.08], "color": "#4f9a3a", "segments": 4}],
        "campaign_glow_mushroom": [
            {"shape": "Cylinder", "position": [0, 0.18, 0], "scale": [0.16, 0.18, 0.16], "color": "#efe6d2", "segments": 6},
            {"shape": "Sphere", "position": [0, 0.4, 0], "scale": [0.6, 0.32, 0.6], "color": "#3f8cff", "segments": 8},
            {"shape": "Sphere", "position": [0.15, 0.52, 0.05], "scale": [0.1, 0.06, 0.1], "color": "#ffffff", "segments": 4},
            {"shape": "Sphere", "position": [-0.12, 0.5, -0.1], "scale": [0.09, 0.06, 0.09], "color": "#ffffff", "segments": 4}],
    }
    for name, parts in models.items():
        with open(os.path.join(CONTENT, "models", name + ".json"), "w") as f:
            f.write('{"parts": [\n' + ",\n".join(json.dumps(p, separators=(", ", ": ")) for p in parts) + "\n]}\n")


AUTHORING_ORDER = "InitPoints,ParseMissions,ParseDescriptions,SetReward,InitSetActiveObj"


def mission_lines():
    lines = []
    for n, m in enumerate(MISSIONS, 1):
        lines.append(f"{m['action']},{m.get('key', '')},{m.get('count', 0)},{n}")
    return "\n".join(lines) + "\n"


def description_lines():
    # A line break in a text is stored as backslash + n, which the game turns back into one.
    texts = [SURVIVAL_TEXT] + [m["text"].replace("\n", "\\n") for m in MISSIONS]
    assert len(set(texts)) == len(texts), "every description must differ, or it would land on the earlier task"
    return "\n".join(texts) + "\n"


def check_campaign():
    actions = {}
    kinds = set()
    for n, m in enumerate(MISSIONS, 1):
        actions[m["action"]] = actions.get(m["action"], 0) + 1
        if m.get("key") in ANIMALS and m["action"] in ("Kill", "Bite", "Save", "Bring", "Eat"):
            kinds.add(m["key"])
    assert len(MISSIONS) == 40, len(MISSIONS)
    assert all(actions.get(a, 0) >= 4 for a in ("Eat", "Kill", "Reach", "Bring", "Save", "Bite")), actions
    assert kinds == ANIMALS, ANIMALS - kinds
    assert len(NIGHT_MISSIONS) >= 4 and sum(1 for m in MISSIONS if m.get("timer")) >= 4


ANIMALS = {"Horse", "Wolf", "Fox", "Snake", "Boar", "Bear", "Vantrel", "Unicorn", "Wizard", "Peasant"}


def place(scene, ground):
    """The point registry's numbered children and the containers' objects."""
    registry = find(scene, component="MissionPoints")
    switcher = find(scene, component="SetObjActiveOnLevel")
    controller = find(scene, component="TaskController")
    if not (registry and switcher and controller):
        sys.exit("make_campaign: the game scene has no mission controller, point registry or level switcher")
    registry["children"] = [{"name": f"Point_{n}", "position": ground.at(*m["point"])}
                            for n, m in enumerate(MISSIONS, 1)]
    children = {c.get("name"): c for c in switcher.get("children", [])}
    containers = []
    for n in range(41):
        c = children.get(f" ({n})", {"name": f" ({n})"})
        c = {k: v for k, v in c.items() if k != "children"}
        props = build_props(n, MISSIONS[n - 1], ground) if n else []
        if props:
            c["children"] = props
        containers.append(c)
    switcher["children"] = containers
    put_object(scene, campaign_props(ground), after="DayTime")
    return {c["type"]: c for c in controller["components"]}["TaskController"]


def hand_edits(scene):
    """Radii, short descriptions and flags on the stored list, which no authoring command sets."""
    controller = find(scene, component="TaskController")
    tc = {c["type"]: c for c in controller["components"]}["TaskController"]
    tasks = tc["tasks"]
    assert len(tasks) == 41, f"the authoring tool left {len(tasks)} tasks"
    tasks[0]["shortDescription"] = "Survival"
    for n, m in enumerate(MISSIONS, 1):
        t = tasks[n]
        t["radius"] = float(m.get("radius", 0))
        t["shortDescription"] = m["short"]
        # Kills and bites count wherever they happen; the other tasks have their place.
        t["anywhere"] = m["action"] in ("Kill", "Bite")
        t["DrinkWater"] = False


def print_table(results_path):
    times = {}
    with open(results_path) as f:
        for line in f:
            r = json.loads(line)
            times[r["mission"]] = f"{r['seconds']:.0f} s" if r["completed"] else "not completed"
    reward = 0
    print("| # | action | target | reward | night / timed | autopilot |")
    print("|---|---|---|---|---|---|")
    for n, m in enumerate(MISSIONS, 1):
        reward += 100 if n <= 5 else 50
        target = f"{m['count']} {m['key']}" if m.get("count") else m["short"]
        extra = ", ".join(x for x in ("night" if m.get("night") else "", f"{m['timer']} s" if m.get("timer") else "") if x)
        print(f"| {n} | {m['action']} | {target} | {reward} | {extra or '-'} | {times.get(n, '-')} |")


def run_author(author, order):
    # A cross build's tool runs through its emulator (VANTREL_EMULATOR, which CTest sets on such a build).
    emulator = os.environ.get("VANTREL_EMULATOR", "").split()
    cmd = emulator + [author, "--content", CONTENT, "--scene", "game", "--run", order]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"make_campaign: {' '.join(cmd)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--author", default="build/release/vantrel-author", help="the authoring tool")
    ap.add_argument("--content", default="content", help="the content folder to write into")
    ap.add_argument("--dress-only", action="store_true", help="only the day/night and draw distances")
    ap.add_argument("--table", metavar="RESULTS", help="print the README's mission table from the autopilot's "
                    "--results file and stop")
    args = ap.parse_args()
    if args.table:
        print_table(args.table)
        return
    check_campaign()
    write_skies()
    write_models()
    scene = load_scene()
    dress(scene)
    if args.dress_only:
        save_scene(scene)
        return
    ground = Ground()
    tc = place(scene, ground)
    save_scene(scene)
    for field, text in (("Mission", mission_lines()), ("TaskText", description_lines())):
        path = os.path.join(CONTENT, tc[field])
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    run_author(args.author, AUTHORING_ORDER)
    scene = load_scene()
    hand_edits(scene)
    save_scene(scene)
    print(f"wrote the campaign: {len(MISSIONS)} missions, night {NIGHT_MISSIONS}, "
          f"timed {[n for n, m in enumerate(MISSIONS, 1) if m.get('timer')]}")


if __name__ == "__main__":
    main()
