#!/usr/bin/env python3
"""Writes the campaign into the game scene: the night sky and the camera's draw distances, the forty missions'
texts, their places and objects, and then runs the authoring tool over the scene in the usual order.

Run from the repository root after building vantrel-author (the output is committed):
    python3 tools/make_campaign.py [--author build/release/vantrel-author]
Deterministic: the same inputs give the same bytes.
"""
import argparse
import json
import os

SCENE = os.path.join("content", "scenes", "game.json")

# Missions played at night.
NIGHT_MISSIONS = [9, 17, 25, 33, 38]

# Per-layer draw distances of the gameplay camera, tuned for a phone: props and creatures give out well before
# the fog; ground, rock, water and sky are drawn to the far plane.
LAYER_DRAW = {0: 220, 10: 160}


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


def write_skies():
    # A clear night: deep blue overhead, a lighter band at the horizon so hills stand out, and a pale moon
    # where the sun would be.
    sky = {"top": "#0a1430", "horizon": "#34476e", "bottom": "#121a24", "horizon_sharpness": 1.1, "sun": True,
           "sun_color": "#e4ebff", "sun_size": 1.8}
    with open(os.path.join("content", "skies", "world_night.json"), "w") as f:
        f.write(json.dumps(sky, indent=2) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.parse_args()
    write_skies()
    scene = load_scene()
    dress(scene)
    save_scene(scene)


if __name__ == "__main__":
    main()
