#!/usr/bin/env python3
"""Writes the screens around play: the menu scene (content/scenes/menu.json) with its level button and page
templates, the game scene's panels (content/templates/GameScreens.json: game menu with statistics, upgrades,
win screen, pause menu, settings, tutorial), the win screen's animator controller, and the pictures they show
(content/sprites).

Run from anywhere: python3 tools/make_screens.py [--content DIR]. Deterministic, standard library only: every
run writes the same bytes.

Layout: a phone in landscape, as the HUD is laid out. Canvases scale with the screen's height from a
1920 x 1080 reference, so one canvas unit is a pixel of a 1080-pixel-tall phone. A 48 dp touch target on such a
phone at its usual density (xxhdpi, 3 pixels a dp) is 144 pixels: every button here is at least MinTarget units
on each side (the tests check it).
"""
import argparse
import json
import math
import os

from pnglib import (capsule, circle, hex_colour, minus, moved, png, polygon, polyline, radial_gradient, render,
                    ring, rounded_rect, shade, union, vertical_gradient)
from make_hud import bird_shape, button as round_button, claw_icon, egg_icon, outlined

MinTarget = 144
FONT = "DejaVuSans-Bold"
SHADOW = [0, 0, 0, 0.8]

# --- pictures ----------------------------------------------------------------------------------------------------


def tile(face, badge=None):
    """A level button: a rounded square with a little margin, so neighbouring cells of the grid do not touch."""
    base = hex_colour(face)
    body = rounded_rect(0.07, 0.07, 0.93, 0.93, 0.16)
    layers = [
        (rounded_rect(0.07, 0.04, 0.93, 0.9, 0.16), (0, 0, 0, 110)),
        (body, vertical_gradient(shade(base, 1.25), shade(base, 0.7), 0.07, 0.93)),
        (minus(body, rounded_rect(0.1, 0.1, 0.9, 0.9, 0.13)), (255, 255, 255, 90)),
    ]
    return layers + (badge or [])


def padlock():
    shackle = minus(rounded_rect(0.62, 0.2, 0.86, 0.42, 0.1), rounded_rect(0.66, 0.24, 0.82, 0.44, 0.07))
    body = rounded_rect(0.58, 0.1, 0.9, 0.3, 0.04)
    return [(moved(union(shackle, body), 0.0, 0.0), (235, 235, 240, 230))]


def star(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi / 2 + i * math.pi / points
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def arrow_right():
    # 160 x 96: a fat arrow pointing to +x, yellow with a dark outline.
    shape = polygon([(0.04, 0.36), (0.58, 0.36), (0.58, 0.1), (0.97, 0.5), (0.58, 0.9), (0.58, 0.64),
                     (0.04, 0.64)])
    return outlined(shape, vertical_gradient((255, 236, 90, 255), (245, 170, 20, 255)), 0.035)


def bars_icon():
    return union(rounded_rect(0.36, 0.3, 0.45, 0.7, 0.02), rounded_rect(0.55, 0.3, 0.64, 0.7, 0.02))


def gear_icon():
    teeth = []
    for i in range(8):
        a = i * math.pi / 4
        teeth.append(capsule(0.5 + 0.17 * math.cos(a), 0.5 + 0.17 * math.sin(a),
                             0.5 + 0.25 * math.cos(a), 0.5 + 0.25 * math.sin(a), 0.045))
    return minus(union(circle(0.5, 0.5, 0.19), *teeth), circle(0.5, 0.5, 0.08))


def cross_icon():
    return union(capsule(0.34, 0.34, 0.66, 0.66, 0.045), capsule(0.34, 0.66, 0.66, 0.34, 0.045))


def chevron(direction):
    d = 1 if direction > 0 else -1
    return polyline([(0.5 - 0.08 * d, 0.3), (0.5 + 0.1 * d, 0.5), (0.5 - 0.08 * d, 0.7)], 0.05)


def crit(unlocked):
    face = "#c23b22" if unlocked else "#5d6068"
    layers = round_button(face, claw_icon())
    if not unlocked:
        layers += [(circle(0.74, 0.26, 0.17), (30, 30, 34, 230))] + lock_badge()
    return layers


def lock_badge():
    shackle = minus(rounded_rect(0.67, 0.24, 0.81, 0.38, 0.06), rounded_rect(0.695, 0.265, 0.785, 0.4, 0.04))
    body = rounded_rect(0.645, 0.14, 0.835, 0.28, 0.03)
    return [(union(shackle, body), (235, 235, 240, 255))]


def card(band):
    # 380 x 320: an opaque dark card (nothing behind a panel shows through it) with a coloured band across the top
    # where the title sits.
    r = (22 / 380, 22 / 320)
    body = rounded_rect(0.0, 0.0, 1.0, 1.0, *r)
    top, bottom = band
    return [
        (body, vertical_gradient((36, 40, 54, 255), (18, 20, 28, 255))),
        (lambda x, y: body(x, y) and y >= 0.8, vertical_gradient(top, bottom, 0.8, 1.0)),
        (minus(body, rounded_rect(3 / 380, 3 / 320, 1 - 3 / 380, 1 - 3 / 320, 19 / 380, 19 / 320)),
         (255, 255, 255, 90)),
    ]


def trophy():
    cup = union(rounded_rect(0.28, 0.45, 0.72, 0.86, 0.2, 0.12), rounded_rect(0.28, 0.7, 0.72, 0.86, 0.02))
    handles = union(ring(0.26, 0.67, 0.12, 0.075), ring(0.74, 0.67, 0.12, 0.075))
    stem = rounded_rect(0.45, 0.25, 0.55, 0.47, 0.02)
    base = rounded_rect(0.3, 0.1, 0.7, 0.24, 0.04)
    shape = union(cup, handles, stem, base)
    return outlined(shape, vertical_gradient((255, 232, 120, 255), (215, 150, 20, 255)), 0.03) + [
        (star(0.5, 0.66, 0.1, 0.045), (255, 250, 220, 255))]


def background(width, height):
    """The menu's backdrop: an evening sky over rolling hills, with a vantrel gliding high up. Smooth enough to
    take one sample a pixel, except the bird, which is drawn with the shared shape and supersampled."""
    sky_top, sky_low = (40, 70, 140), (250, 180, 120)
    far, near = (70, 110, 90), (40, 80, 55)
    bird = bird_shape(0.5, 0.5, 1.0)

    def hill(x, base, amp, freq, phase):
        return base + amp * math.sin(x * freq + phase) + amp * 0.4 * math.sin(x * freq * 2.3 + phase * 1.7)

    def pixel(px, py):
        x = (px + 0.5) / width
        y = 1.0 - (py + 0.5) / height
        t = min(1.0, max(0.0, (y - 0.25) / 0.75))
        c = [sky_low[i] + (sky_top[i] - sky_low[i]) * t for i in range(3)]
        d = math.hypot((x - 0.78) * width / height, y - 0.42)
        if d < 0.07:
            c = [255, 236, 190]
        elif d < 0.2:
            k = (0.2 - d) / 0.13 * 0.35
            c = [c[i] + (255 - c[i]) * k for i in range(3)]
        if y < hill(x, 0.36, 0.035, 7.0, 0.4):
            c = list(far)
        if y < hill(x, 0.22, 0.05, 4.0, 2.1):
            k = y / 0.3
            c = [near[i] * (0.75 + 0.25 * k) for i in range(3)]
        # The bird, a fifth of the height tall, upper right.
        bx, by = (x - 0.84) * width / height / 0.2 + 0.5, (y - 0.76) / 0.2 + 0.5
        if 0 <= bx <= 1 and 0 <= by <= 1:
            n = 0
            for j in range(3):
                for i in range(3):
                    n += bird(bx + (i - 1) / 3 * (width / height / 0.2 / width),
                              by + (j - 1) / 3 * (1 / 0.2 / height))
            k = n / 9 * 0.85
            c = [c[i] * (1 - k) + 25 * k for i in range(3)]
        return (round(c[0]), round(c[1]), round(c[2]), 255)

    return pixel


BUTTON = 192


def pictures():
    """name -> (width, height, layers or a pixel function)."""
    return {
        "menu_background": (480, 270, background(480, 270)),
        "lvl_locked": (160, 160, tile("#5d6068", padlock())),
        "lvl_completed": (160, 160, tile("#2f8f5b")),
        "lvl_opened": (160, 160, tile("#e0a526", [(star(0.8, 0.8, 0.12, 0.05), (255, 255, 255, 235))])),
        "tutorial_arrow": (160, 96, arrow_right()),
        "btn_menu": (BUTTON, BUTTON, round_button("#c98a1b", bird_shape(0.46, 0.44, 0.95))),
        "btn_pause": (BUTTON, BUTTON, round_button("#3d7fc4", bars_icon())),
        "btn_settings": (BUTTON, BUTTON, round_button("#5d6b7a", gear_icon())),
        "btn_close": (BUTTON, BUTTON, round_button("#b05a5a", cross_icon())),
        "btn_prev": (BUTTON, BUTTON, round_button("#3d7fc4", chevron(-1))),
        "btn_next": (BUTTON, BUTTON, round_button("#3d7fc4", chevron(1))),
        "crit_locked": (BUTTON, BUTTON, crit(False)),
        "crit_unlocked": (BUTTON, BUTTON, crit(True)),
        "card_gold": (380, 320, card(((235, 180, 40, 255), (170, 110, 15, 255)))),
        "card_blue": (380, 320, card(((60, 120, 200, 255), (35, 70, 140, 255)))),
        "trophy": (160, 160, trophy()),
        "herd_ally": (96, 96, round_button("#c98a1b", bird_shape(0.46, 0.44, 0.95))),
        "herd_baby": (96, 96, round_button("#c45a8a", egg_icon())),
    }


# --- UI trees ----------------------------------------------------------------------------------------------------


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    r = {"type": "RectTransform", "anchor_min": list(anchor), "anchor_max": list(anchor_max or anchor),
         "anchored_position": list(pos), "size_delta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full():
    return {"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1], "size_delta": [0, 0]}


def obj(name, components, children=None, id=None, active=None):
    node = {}
    if id:
        node["id"] = id
    node["name"] = name
    if active is not None:
        node["active"] = active
    node["components"] = components
    if children:
        node["children"] = children
    return node


def text(value, size, align="MiddleCenter", color=None):
    t = {"type": "Text", "text": value, "font_size": size, "alignment": align, "font": FONT, "shadow_color": SHADOW}
    if color:
        t["color"] = color
    return t


def label(name, value, size, anchor=(0.5, 0.5), pos=(0, 0), box=(600, 80), align="MiddleCenter", color=None,
          id=None, pivot=None):
    return obj(name, [rect(anchor, pos, box, pivot), text(value, size, align, color)], id=id)


def image(sprite=None, color=None, raycast=None, **extra):
    i = {"type": "Image"}
    if sprite:
        i["sprite"] = sprite
    if color:
        i["color"] = color
    if raycast is not None:
        i["raycast_target"] = raycast
    i.update(extra)
    return i


def click(target, message, arg=None):
    m = {"target": target, "message": message}
    if isinstance(arg, bool):
        m.update({"arg": "Bool", "bool_arg": arg})
    elif isinstance(arg, int):
        m.update({"arg": "Int", "int_arg": arg})
    return m


def pill(name, caption, colour, messages, pos, size=(440, 150), anchor=(0.5, 0.5), id=None, font=46):
    assert size[0] >= MinTarget and size[1] >= MinTarget, name
    return obj(name, [rect(anchor, pos, size), image("pill", colour), {"type": "Button", "click_messages": messages}],
               [obj("Label", [full(), text(caption, font)])], id=id)


def round_btn(name, sprite, messages, pos, size=MinTarget + 16, anchor=(0.5, 0.5), id=None):
    assert size >= MinTarget, name
    return obj(name, [rect(anchor, pos, (size, size)), image(sprite), {"type": "Button", "click_messages": messages}],
               id=id)


def dim(alpha=0.55):
    # A full-screen shade that also takes every press meant for what lies beneath.
    return image(color=[0, 0, 0, alpha])


def bar_slider(name, ref, id=None, value=0.0, interactive=False, size=(520, 44), pos=(0, 0), anchor=(0.5, 0.5),
               min_value=0.0, max_value=1.0, whole=False, colour="#4caf50"):
    """A horizontal bar: a track, a fill stretched to the value and, for one the finger works, a handle. `ref`
    reaches the slider from the ids of the file (its own id, or a path from an ancestor's)."""
    slider = {"type": "Slider", "value": value, "min_value": min_value, "max_value": max_value,
              "fill_rect": f"{ref}/Fill Area/Fill"}
    if whole:
        slider["whole_numbers"] = True
    if not interactive:
        slider.update({"interactable": False, "transition": "None"})
    children = [obj("Fill Area", [full()], [obj("Fill", [full(), image("bar_fill", colour, False)])])]
    if interactive:
        slider["handle_rect"] = f"{ref}/Handle Area/Handle"
        children.append(obj("Handle Area", [full()], [
            # The slider stretches its handle over the track's height, so the size adds to that height.
            obj("Handle", [rect(size=(72, 40)), image("slider_handle", raycast=False)])]))
    return obj(name, [rect(anchor, pos, size), image("bar_back"), slider], children, id=id)


def settings_panel(id):
    rows = []
    for i, (key, caption, lo, hi) in enumerate([("music", "Music", 0, 100), ("effects", "Effects", 0, 100),
                                                 ("sensitivity", "Stick sensitivity", 50, 200)]):
        y = 180 - i * 165
        rows.append(label(f"{key.capitalize()}Label", caption, 40, pos=(0, y + 65), box=(900, 60),
                          id=f"{id}_{key}_label"))
        rows.append(bar_slider(f"Settings{key.capitalize()}", f"{id}_{key}", id=f"{id}_{key}", value=100,
                               interactive=True, size=(820, 60),
                               pos=(0, y - 20), min_value=lo, max_value=hi, whole=True, colour="#3d7fc4"))
    panel = {"type": "SettingsPanel"}
    for key in ("music", "effects", "sensitivity"):
        panel[key] = f"{id}_{key}"
        panel[f"{key}_label"] = f"{id}_{key}_label"
    return obj("SettingsPanel", [full(), dim(0.6), panel],
        [obj("Card", [rect(size=(1100, 760)), image("card_blue", raycast=False)]),
         label("Title", "Settings", 64, pos=(0, 318), box=(900, 100))] + rows +
        [pill("SettingsClose", "Done", "#4caf50", [click(id, "Close")], (0, -300))],
        id=id, active=False)


def lvl_button():
    return obj("LvlButton", [rect(size=(200, 200)), image("lvl_locked"),
                             {"type": "Button", "interactable": False},
                             {"type": "LvlButton"}],
               [obj("Number", [full(), text("1", 64)])])


def level_block():
    return obj("Block", [rect(anchor=(0, 1), size=(1000, 600), pivot=(0, 1)),
                         {"type": "GridLayoutGroup", "cell_size": [200, 200], "spacing": [0, 0],
                          "constraint": "FixedColumnCount", "constraint_count": 5}])


def menu_scene():
    controller = obj("MenuController", [{
        "type": "MenuController", "lvl_opened": "lvl_opened", "lvl_completed": "lvl_completed",
        "Levels": "levels", "Scroll": "scroll", "BtnTemplate": "LvlButton", "BlockTemplate": "LevelBlock",
        "Loading": "loading", "ProgressBar": "progress", "settings": "menu_settings", "CountInGroup": 15}],
        id="menu")
    # Three pages of 5 x 3 buttons of 200 units: a page is 1000 wide, and the pages lie 1400 apart so that only
    # the one in view is on the screen, however wide the phone.
    levels = obj("Levels", [rect(size=(1000, 600), pivot=(1, 0.5)),
                            {"type": "GridLayoutGroup", "cell_size": [1000, 600], "spacing": [1400, 0],
                             "constraint": "FixedRowCount", "constraint_count": 1,
                             "child_alignment": "MiddleLeft"}], id="levels")
    selection = obj("LevelSelection", [rect(pos=(0, 10), size=(1000, 600))], [
        obj("Scroll", [rect(size=(0, 0))], [levels], id="scroll")])
    loading = obj("Loading", [full(), image(color=[0.04, 0.05, 0.08, 0.92])], [
        label("Title", "Loading...", 72, pos=(0, 90), box=(1000, 120)),
        bar_slider("ProgressBar", "progress", id="progress", size=(1000, 48), pos=(0, -40), colour="#e0a526"),
    ], id="loading", active=False)
    settings = settings_panel("menu_settings")

    # The picture fills the whole screen; what a finger presses keeps inside the safe area, at least 1600x1080
    # units of it so the page buttons never leave a 4:3 screen.
    background = obj("MenuBackground", [{"type": "Canvas", "match_width_or_height": 1,
                                         "reference_resolution": [1920, 1080]}], [
        obj("Background", [full(), image("menu_background", raycast=False)]),
    ])
    canvas = obj("Canvas", [{"type": "Canvas", "match_width_or_height": 1, "reference_resolution": [1920, 1080],
                             "scale_mode": "ScaleWithShorterSide", "min_size": [1600, 1080],
                             "fit_safe_area": True}], [
        label("Title", "Vantrel Simulator", 96, anchor=(0.5, 1), pos=(0, -95), box=(1400, 130)),
        label("Subtitle", "Choose a mission", 40, anchor=(0.5, 1), pos=(0, -175), box=(1000, 60),
              color="#ffe9b0"),
        selection,
        round_btn("MenuPrevPage", "btn_prev", [click("sounder", "PlayButtonSound"), click("menu", "PreviousPage")],
                  (-660, 10)),
        round_btn("MenuNextPage", "btn_next", [click("sounder", "PlayButtonSound"), click("menu", "NextPage")],
                  (660, 10)),
        label("PageLabel", "1 / 3", 40, pos=(0, -318), box=(400, 60), id="page_label"),
        pill("Survival", "Survival", "#4caf50", [click("sounder", "PlayButtonSound"), click("menu", "LoadSurvival")],
             (0, 100), size=(520, 160), anchor=(0.5, 0), font=54),
        round_btn("MenuSettings", "btn_settings",
                  [click("sounder", "PlayButtonSound"), click("menu_settings", "Open")], (120, 120),
                  anchor=(0, 0)),
        round_btn("MenuQuit", "btn_close", [click("sounder", "PlayButtonSound"), click("menu", "Quit")],
                  (120, -120), anchor=(0, 1)),
        # Kept free for the adverts and links: the cross-promotion banner goes in BannerSlot, the share, privacy
        # and store buttons in ServiceSlot.
        obj("BannerSlot", [rect(anchor=(1, 1), pos=(-40, -40), size=(480, 200), pivot=(1, 1))]),
        obj("ServiceSlot", [rect(anchor=(1, 0), pos=(-40, 40), size=(560, 170), pivot=(1, 0))]),
        settings,
        loading,
    ])
    controller["components"][0]["page_label"] = "page_label"
    return {"objects": [
        controller,
        obj("Sounder", [{"type": "Sounder"}], id="sounder"),
        obj("EventSystem", [{"type": "EventSystem"}]),
        background,
        canvas,
        # The share, privacy and store buttons with the cross-promotion banner, and the adverts, which stay loaded
        # from here into the game.
        {"template": "MenuLinks"},
        {"template": "AdsManager"},
    ]}


def stat_line(name, id, y):
    return label(name, name + ": 0", 46, pos=(-330, y), box=(560, 64), align="MiddleLeft", id=id)


def game_menu():
    herd = [obj(f"Ally{i + 1}", [rect(anchor=(0, 0.5), pos=(50 + 100 * i, 0), size=(92, 92)),
                                 image("herd_ally", raycast=False)], active=False) for i in range(5)]
    breed = [obj(f"Baby{i + 1}", [rect(anchor=(0, 0.5), pos=(50 + 100 * i, 0), size=(92, 92)),
                                  image("herd_baby", raycast=False)], active=False) for i in range(3)]
    box = {"type": "StatisticBox", "level": "st_level", "health": "st_health", "energy": "st_energy",
           "hunger": "st_hunger", "water": "st_water",
           "herd": [f"herd_row/Ally{i + 1}" for i in range(5)], "breed": [f"breed_row/Baby{i + 1}" for i in range(3)],
           "herd_parent": "herd_row", "herd_width_base": 100, "message_herd": "no_herd", "message_breed": "no_breed"}
    return obj("GameMenu", [full(), dim(0.55), box], [
        obj("Card", [rect(size=(1500, 840)), image("card_gold", raycast=False)]),
        label("Title", "Your vantrel", 64, pos=(0, 352), box=(1000, 100)),
        label("Mission", "Survival", 44, pos=(0, 262), box=(1200, 64), color="#ffe9b0", id="mission_label"),
        stat_line("Level", "st_level", 170), stat_line("Health", "st_health", 95),
        stat_line("Energy", "st_energy", 20), stat_line("Hunger", "st_hunger", -55),
        stat_line("Water", "st_water", -130),
        label("Companions", "Companions", 44, pos=(330, 180), box=(560, 64), align="MiddleLeft"),
        obj("HerdRow", [rect(anchor=(0.5, 0.5), pos=(50, 100), size=(0, 100), pivot=(0, 0.5))], herd, id="herd_row"),
        label("NoHerd", "No companions yet", 36, pos=(330, 100), box=(560, 64), align="MiddleLeft",
              color="#c8ccd4", id="no_herd"),
        label("Babies", "Babies", 44, pos=(330, 10), box=(560, 64), align="MiddleLeft"),
        obj("BreedRow", [rect(anchor=(0.5, 0.5), pos=(50, -70), size=(300, 100), pivot=(0, 0.5))], breed,
            id="breed_row"),
        label("NoBreed", "No babies yet", 36, pos=(330, -70), box=(560, 64), align="MiddleLeft", color="#c8ccd4",
              id="no_breed"),
        pill("GameMenuUpgrades", "Upgrades", "#e0a526", [click("screens", "OpenUpgrades")], (-260, -310),
             size=(460, 150), id="upgrages"),
        pill("GameMenuClose", "Back to play", "#4caf50", [click("screens", "CloseGameMenu")], (260, -310),
             size=(460, 150)),
    ], id="game_menu", active=False)


def upgrade_row(key, caption, icon, y, number):
    rid = f"row_{key}"
    return obj(f"Upgrade{caption}", [rect(pos=(0, y), size=(1200, 150)),
                                     {"type": "UpgradeItem", "slider": f"{rid}/Bar", "price_label": f"{rid}/Price",
                                      "button": f"{rid}/Buy{caption}"}], [
        obj("Icon", [rect(anchor=(0, 0.5), pos=(60, 0), size=(90, 90)), image(icon, raycast=False)]),
        label("Name", caption, 44, anchor=(0, 0.5), pos=(300, 0), box=(300, 64), align="MiddleLeft"),
        bar_slider("Bar", f"{rid}/Bar", size=(360, 40), anchor=(0, 0.5), pos=(640, 0), colour="#e0a526"),
        obj("Coin", [rect(anchor=(1, 0.5), pos=(-400, 0), size=(60, 60)), image("coin", raycast=False)]),
        label("Price", "200", 44, anchor=(1, 0.5), pos=(-290, 0), box=(150, 64), align="MiddleLeft"),
        pill(f"Buy{caption}", "Buy", "#4caf50", [click("upgrade", "IncreaseStat", number)], (-110, 0),
             size=(200, MinTarget), anchor=(1, 0.5), font=42),
    ], id=rid)


def upgrade_box():
    rows = [upgrade_row("health", "Health", "icon_health", 200, 0), upgrade_row("energy", "Energy", "icon_energy", 50, 1),
            upgrade_row("hunger", "Hunger", "icon_hunger", -100, 2), upgrade_row("water", "Water", "icon_water", -250, 3)]
    return obj("UpgradeBox", [full(), dim(0.6), {
        "type": "UpgradeBox", "health": "row_health", "energy": "row_energy", "hunger": "row_hunger",
        "water": "row_water", "gold": "up_gold", "goldGUIText": "up_gold_title", "crit": "up_crit",
        "crit_locked": "crit_locked", "crit_unlocked": "crit_unlocked"}], [
        obj("Card", [rect(size=(1400, 900)), image("card_gold", raycast=False)]),
        label("Title", "Upgrades", 64, pos=(-150, 378), box=(700, 100)),
        obj("GoldIcon", [rect(pos=(340, 378), size=(64, 64)), image("coin", raycast=False)]),
        label("Gold", "0", 52, pos=(510, 378), box=(260, 80), align="MiddleLeft", color="#ffd84a", id="up_gold"),
        label("GoldTitle", "0", 30, pos=(0, 305), box=(900, 50), color="#c8ccd4", id="up_gold_title"),
        obj("Crit", [rect(pos=(-560, -372), size=(110, 110)), image("crit_locked", raycast=False)], id="up_crit"),
        label("CritNote", "Critical bite from level 21", 34, pos=(-240, -372), box=(520, 60), align="MiddleLeft",
              color="#c8ccd4"),
    ] + rows + [
        # Between the critical bite's note and the column of buy buttons, clear of the last row's.
        pill("UpgradeClose", "Close", "#8d939c", [click("screens", "CloseUpgrades")], (200, -372),
             size=(300, MinTarget)),
    ], id="upgrade", active=False)


def win_screen():
    return obj("WinScreen", [full(), dim(0.55), {"type": "Animator", "controller": "win_screen", "unscaled_time": True},
                             {"type": "WinScreen", "Next": "win_next", "money": "win_money", "anim": "win"}], [
        obj("Card", [rect(size=(1250, 760)), image("card_gold", raycast=False)], [
            obj("Trophy", [rect(pos=(0, 175), size=(190, 190)), image("trophy", raycast=False)]),
        ]),
        label("Title", "Mission complete!", 70, pos=(0, 318), box=(1100, 100)),
        obj("Coin", [rect(pos=(-150, 10), size=(100, 100)), image("coin", raycast=False)]),
        label("Money", "0", 96, pos=(70, 10), box=(300, 120), align="MiddleLeft", color="#ffd84a", id="win_money"),
        pill("WinMenu", "Menu", "#8d939c", [click("screens", "Menu")], (-400, -250), size=(360, 150)),
        pill("WinUpgrades", "Upgrades", "#e0a526", [click("screens", "OpenUpgrades")], (0, -250), size=(360, 150)),
        pill("WinNext", "Next mission", "#4caf50", [click("screens", "NextLevel")], (400, -250), size=(360, 150),
             id="win_next", font=40),
    ], id="win", active=False)


def pause_menu():
    return obj("PauseMenu", [full(), dim(0.6)], [
        obj("Card", [rect(size=(760, 860)), image("card_blue", raycast=False)]),
        label("Title", "Paused", 70, pos=(0, 355), box=(700, 100)),
        pill("PauseResume", "Resume", "#4caf50", [click("screens", "Resume")], (0, 180), size=(520, 150)),
        pill("PauseRestart", "Restart", "#3d7fc4", [click("screens", "Restart")], (0, 10), size=(520, 150)),
        pill("PauseMenuButton", "Menu", "#8d939c", [click("screens", "Menu")], (0, -160), size=(520, 150)),
        pill("PauseSettings", "Settings", "#5d6b7a", [click("screens", "OpenSettings")], (0, -330), size=(520, 150)),
    ], id="pause", active=False)


# Where the tutorial's arrow stands for each entry the steps use (x, y from the screen's middle on a 1920-wide
# reference, and the turn in degrees: the arrow points to +x at 0).
ARROWS = {
    1: (-450, -290, 180),   # joystick, bottom left
    2: (-455, 40, -90),     # height slider, above it
    3: (470, -325, 0),      # attack button, bottom right
    4: (-380, 409, 180),    # the need bars, top left
    6: (-380, 479, 180),    # health
    7: (-380, 421, 180),    # energy
    8: (-380, 305, 180),    # water
    10: (640, 340, 0),      # the vantrel icon, top right
    11: (-840, 20, 0),      # the statistics in the game menu
    12: (830, 100, 180),    # the companions row
    15: (-640, -310, 0),    # the game menu's upgrades button
}


def tutorial():
    values = [list(ARROWS.get(i, (0, 0, 0))) for i in range(16)]
    return obj("Tutorial", [full(), {
        "type": "TutorialController", "message": "tut_message", "arrow": "tut_arrow", "whale_menu": "whale_menu",
        "upgrages": "upgrages", "window": "tut_window", "clicker": "tut_clicker", "popup": "tut_popup",
        "arrow_values": values, "popup_positions": [[0, 100], [0, 330]]}], [
        obj("Clicker", [full(), image(color=[0, 0, 0, 0.35]), {"type": "Button", "transition": "None",
                                                                "click_messages": [click("tutorial", "OnClick")]}],
            id="tut_clicker"),
        obj("Window", [full()], [
            # The card's band is its top fifth: the message sits below it, above the hint.
            obj("Popup", [rect(pos=(0, 100), size=(1150, 320)), image("card_blue", raycast=False)], [
                obj("Message", [rect(pos=(0, -10), size=(1060, 190)), text("", 40)], id="tut_message"),
                obj("Hint", [rect(anchor=(0.5, 0), pos=(0, 26), size=(900, 40)),
                             text("Tap to go on", 28, color="#c8ccd4")]),
            ], id="tut_popup"),
        ], id="tut_window"),
        obj("Arrow", [rect(size=(160, 96)), image("tutorial_arrow", raycast=False)], id="tut_arrow", active=False),
        pill("TutorialSkip", "Skip", "#8d939c", [click("tutorial", "Skip")], (0, 100), size=(300, MinTarget),
             anchor=(0.5, 0)),
    ], id="tutorial", active=False)


def game_screens():
    return obj("GameScreens", [
        {"type": "Canvas", "match_width_or_height": 1, "reference_resolution": [1920, 1080],
         "scale_mode": "ScaleWithShorterSide", "min_size": [1800, 900], "fit_safe_area": True, "sorting_order": 5},
        {"type": "GameScreens", "pause": "pause", "settings": "settings", "game_menu": "game_menu",
         "upgrade": "upgrade", "statistics": "game_menu", "win": "win", "tutorial": "tutorial",
         "mission_label": "mission_label"}], [
        round_btn("MenuButton", "btn_menu", [click("screens", "OpenGameMenu")], (-110, -215), anchor=(1, 1),
                  id="whale_menu"),
        round_btn("PauseButton", "btn_pause", [click("screens", "OpenPause")], (-290, -215), anchor=(1, 1)),
        game_menu(),
        win_screen(),
        upgrade_box(),
        pause_menu(),
        settings_panel("settings"),
        tutorial(),
    ], id="screens")


def win_controller():
    return {
        "default_state": "Idle",
        "states": [
            {"name": "Idle", "length": 1, "loop": True},
            {"name": "WinScreen", "length": 0.9, "events": [{"time": 0.45, "message": "AE_ShowMoney"}],
             "pose": [{"path": "Card", "keys": [{"time": 0, "scale": 0.6}, {"time": 0.3, "scale": 1.06},
                                                {"time": 0.45, "scale": 1.0}]},
                      {"path": "Card/Trophy", "keys": [{"time": 0, "rotation": [0, 0, -20]},
                                                       {"time": 0.45, "rotation": [0, 0, 10]},
                                                       {"time": 0.9, "rotation": [0, 0, 0]}]}]},
        ],
    }


# --- output ------------------------------------------------------------------------------------------------------


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(f"{path}: {os.path.getsize(path)} bytes")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    parser.add_argument("--no-pictures", action="store_true", help="write the scene and templates only")
    args = parser.parse_args()
    c = args.content
    write_json(os.path.join(c, "scenes", "menu.json"), menu_scene())
    write_json(os.path.join(c, "templates", "LvlButton.json"), lvl_button())
    write_json(os.path.join(c, "templates", "LevelBlock.json"), level_block())
    write_json(os.path.join(c, "templates", "GameScreens.json"), game_screens())
    write_json(os.path.join(c, "controllers", "win_screen.json"), win_controller())
    if args.no_pictures:
        return
    for name, (w, h, picture) in pictures().items():
        path = os.path.join(c, "sprites", name + ".png")
        if callable(picture):
            png(path, w, h, picture)
        else:
            render(path, w, h, picture)
        print(f"{path}: {w}x{h}, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
