#!/usr/bin/env python3
"""Writes content/scenes/demo.json: a small scene that shows the renderer, sound-free, until the game's own
scenes exist. Run from anywhere: python3 tools/make_demo_scene.py [--content DIR]; the output is committed."""
import argparse
import json
import math
import os

W = D = 16  # hill cells


def hill():
    heights = []
    for z in range(D + 1):
        for x in range(W + 1):
            dx, dz = (x - W / 2) / (W / 2), (z - D / 2) / (D / 2)
            r = math.sqrt(dx * dx + dz * dz)
            h = max(0.0, 1.0 - r) ** 1.5 * 9.0 + 0.6 * math.sin(x * 1.3) * math.cos(z * 0.9)
            heights.append(round(max(h, 0.0) - 0.3, 3))
    return heights


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(primitive, color, **fields):
    return dict({"type": "MeshRenderer", "primitive": primitive, "color": color}, **fields)


def rect(**fields):
    return dict({"type": "RectTransform"}, **fields)


world = [
    obj("Settings", components=[{
        "type": "RenderSettings", "skybox": "day", "ambient_light": "#8a93a6", "ambient_intensity": 0.85,
        "fog": True, "fog_color": "#bcd3e6", "fog_start_distance": 25, "fog_end_distance": 140}]),
    obj("Sun", rotation=[45, -35, 0], components=[{"type": "Light", "color": "#fff4e0", "intensity": 1.03}]),
    obj("Ground", scale=[20, 1, 20], components=[mesh("Plane", "#5f9e4f", segments=8)]),
    obj("Hill", position=[8, 0, 20], components=[{
        "type": "TerrainRenderer", "width": W, "depth": D, "cell_size": 2.0, "heights": hill(),
        "layers": [{"from_height": -1, "color": "#6aa65a"}, {"from_height": 3, "color": "#8c9a57"},
                   {"from_height": 6, "color": "#9a9288"}, {"from_height": 8, "color": "#f2f4f6"}]}]),
    obj("Pond", position=[-10, 0.02, 8], scale=[1.2, 1, 0.8], components=[mesh("Plane", "#3d7fc4c0")]),
    obj("Hero", id="hero", position=[0, 0, 0], rotation=[0, 20, 0], children=[
        obj("Body", position=[0, 1, 0], components=[mesh("Capsule", "#e0a030", segments=10)]),
        obj("Head", position=[0, 2.1, 0.35], scale=[0.7, 0.6, 0.9], components=[mesh("Sphere", "#e8b040", segments=8)]),
        obj("WingL", position=[-0.9, 1.4, -0.1], rotation=[0, 0, 25], scale=[1.2, 0.1, 0.7],
            components=[mesh("Cube", "#c2551f")]),
        obj("WingR", position=[0.9, 1.4, -0.1], rotation=[0, 0, -25], scale=[1.2, 0.1, 0.7],
            components=[mesh("Cube", "#c2551f")]),
        obj("Label", position=[0, 3.1, 0], components=[{
            "type": "TextMesh", "text": "Vantrel", "anchor": "MiddleCenter", "alignment": "Center",
            "character_size": 0.4, "color": "#ffffff"}]),
    ]),
    obj("RedCube", position=[4, 0.75, 5], rotation=[0, 30, 0], scale=[1.5, 1.5, 1.5], components=[mesh("Cube", "#d23c3c")]),
    obj("BlueSphere", position=[-3.5, 1, 6], scale=[2, 2, 2], components=[mesh("Sphere", "#3c6ed2", segments=14)]),
    obj("Cylinder", position=[-6, 1, 1], components=[mesh("Cylinder", "#9b59b6", segments=8)]),
    obj("Cone", position=[6, 0.75, -1], scale=[1.5, 1.5, 1.5], components=[mesh("Cone", "#f1c40f", segments=9)]),
    obj("Glow", position=[2, 1.2, 10], scale=[0.6, 0.6, 0.6], components=[mesh("Sphere", "#ffe08a", unlit=True)]),
    obj("Rock", position=[-2, 0, 12], components=[{"type": "MeshRenderer", "model": "rock"}]),
]
for i, (x, z) in enumerate([(-12, 14), (-8, 22), (12, 6), (16, 12), (-16, 4), (20, 30), (-20, 26), (2, 30)]):
    world.append(obj(f"Tree{i}", layer=9, position=[x, 0, z], rotation=[0, i * 47 % 360, 0],
                     components=[{"type": "MeshRenderer", "model": "tree"}]))
world += [
    obj("Campfire", position=[-1.5, 0.1, 3.5], rotation=[-90, 0, 0], components=[{
        "type": "ParticleSystem", "emission_rate": 40, "start_lifetime": [0.6, 1.1], "start_speed": [1.5, 2.5],
        "start_size": [0.35, 0.6], "end_size": 0.2, "shape": "Cone", "shape_angle": 15, "shape_radius": 0.25,
        "start_color": "#ffb040", "blend": "Additive", "max_particles": 200,
        "color_over_lifetime": [{"time": 0, "color": "#ffffffff"}, {"time": 0.6, "color": "#ff6020c0"},
                                {"time": 1, "color": "#40100000"}]}]),
    obj("Sparks", id="sparks", position=[4, 1.5, 5], components=[{
        "type": "ParticleSystem", "play_on_awake": False, "looping": False, "duration": 0.2, "emission_rate": 0,
        "burst_count": 40, "start_lifetime": [0.4, 0.9], "start_speed": [3, 7], "start_size": [0.12, 0.2],
        "gravity_modifier": 1, "shape": "Sphere", "shape_radius": 0.2, "start_color": "#fff2a0",
        "blend": "Additive", "simulation_space": "World",
        "color_over_lifetime": [{"time": 0, "color": "#ffffffff"}, {"time": 1, "color": "#ff400000"}]}]),
    obj("Clouds", position=[0, 22, 30], components=[{
        "type": "ParticleSystem", "emission_rate": 3, "start_lifetime": [12, 16], "start_speed": [0.3, 0.8],
        "start_size": [6, 10], "shape": "Box", "shape_box": [60, 3, 20], "start_color": "#ffffffb0",
        "max_particles": 60,
        "color_over_lifetime": [{"time": 0, "color": "#ffffff00"}, {"time": 0.2, "color": "#ffffffff"},
                                {"time": 0.8, "color": "#ffffffff"}, {"time": 1, "color": "#ffffff00"}]}]),
    obj("Main Camera", tag="MainCamera", position=[0, 4, -8], components=[
        {"type": "Camera", "field_of_view": 60, "near_clip_plane": 0.3, "far_clip_plane": 400,
         "layer_cull_distances": [0, 0, 0, 0, 0, 0, 0, 0, 0, 80]},
        {"type": "CameraFollow", "target": "hero", "distance": 10, "height": 3, "look_height": 3.2}]),
]

ui = obj("Canvas", components=[{"type": "Canvas", "reference_resolution": [1920, 1080], "match_width_or_height": 0.5}],
         children=[
    obj("Title", components=[
        rect(anchor_min=[0, 1], anchor_max=[1, 1], pivot=[0.5, 1], anchored_position=[0, -20], size_delta=[-80, 80]),
        {"type": "Text", "text": "Vantrel Simulator \u2014 renderer demo", "font_size": 44, "alignment": "UpperLeft",
         "color": "#ffffff"}]),
    obj("Hint", components=[
        rect(anchor_min=[0, 1], anchor_max=[1, 1], pivot=[0.5, 1], anchored_position=[0, -84], size_delta=[-80, 50]),
        {"type": "Text", "text": "Tap Burst for sparks. Drag the slider. Escape: back.", "font_size": 28,
         "alignment": "UpperLeft", "color": "#f0f0f0d0"}]),
    obj("Jump", components=[
        rect(anchor_min=[1, 0], anchor_max=[1, 0], pivot=[1, 0], anchored_position=[-60, 60], size_delta=[240, 110]),
        {"type": "Image", "color": "#2f80ed"},
        {"type": "Button", "click_messages": [{"target": "sparks", "message": "Play"}]}],
        children=[obj("Label", components=[
            rect(anchor_min=[0, 0], anchor_max=[1, 1], size_delta=[0, 0]),
            {"type": "Text", "text": "Burst", "font": "DejaVuSans-Bold", "font_size": 40, "alignment": "MiddleCenter",
             "color": "#ffffff"}])]),
    obj("HeightSlider", components=[
        rect(anchor_min=[1, 0.5], anchor_max=[1, 0.5], pivot=[1, 0.5], anchored_position=[-80, 40], size_delta=[70, 420]),
        {"type": "Slider", "direction": "BottomToTop", "fill_rect": "fill", "handle_rect": "handle",
         "target_graphic": "handle"}],
        children=[
        obj("Background", components=[rect(anchor_min=[0, 0], anchor_max=[1, 1], size_delta=[0, 0]),
                                      {"type": "Image", "color": "#00000070"}]),
        obj("Fill", id="fill", components=[rect(size_delta=[0, 0]), {"type": "Image", "color": "#56ccf2b0"}]),
        obj("Handle", id="handle", components=[rect(size_delta=[90, 46]), {"type": "Image", "color": "#ffffff"}]),
    ]),
    obj("Icons", components=[
        rect(anchor_min=[0, 0], anchor_max=[0, 0], pivot=[0, 0], anchored_position=[60, 60], size_delta=[300, 140]),
        {"type": "GridLayoutGroup", "cell_size": [64, 64], "spacing": [12, 12], "constraint": "FixedColumnCount",
         "constraint_count": 4}],
        children=[obj(f"Icon{i}", components=[rect(), {"type": "Image", "color": c}])
                  for i, c in enumerate(["#eb5757", "#f2994a", "#f2c94c", "#27ae60", "#2d9cdb", "#9b51e0", "#ffffff", "#333333"])]),
])



def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    scene = {"objects": world + [ui, obj("EventSystem", components=[{"type": "EventSystem"}])]}
    path = os.path.join(args.content, "scenes", "demo.json")
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
