#!/usr/bin/env python3
"""Draws the HUD pictures into content/sprites: round action buttons with their icons, the joystick, the
height slider, the need-bar icons and bars, the gold coin, the hit flash and the lose screen's panel. (The eat
and drink buttons are the vantrel's: make_player_content.py draws them in this style.)

Deterministic and standard library only: run it again and the files come out byte for byte the same.
Buttons carry their own round background, so an image that swaps its sprite (the eat button turning into the
drink button) swaps the whole button; bar, pill and panel pictures are light grey and take their colour from
the image that shows them.
"""

import math

from pnglib import (capsule, circle, ellipse, hex_colour, intersect, minus, moved, polygon, polyline, radial_gradient,
                    ring, rounded_rect, scaled, shade, union, vertical_gradient, write_sprites)

WHITE = (255, 255, 255, 255)
SHADOW = (0, 0, 0, 90)
CLEAR = (0, 0, 0, 0)


def button(face, icon, badge=None):
    """A round button: a dark rim, a face lit from the top, the white icon with a soft shadow beneath."""
    base = hex_colour(face)
    layers = [
        (circle(0.5, 0.5, 0.49), (20, 20, 24, 150)),
        (circle(0.5, 0.5, 0.455), radial_gradient(0.5, 0.72, 0.62, shade(base, 1.25), shade(base, 0.62))),
        (ring(0.5, 0.5, 0.455, 0.425), (255, 255, 255, 70)),
        (moved(icon, 0.012, -0.018), SHADOW),
        (icon, WHITE),
    ]
    if badge:
        layers += badge
    return layers


def tapered_stroke(a, control, b, width, steps=24):
    """A curved slash, thick in the middle and pointed at both ends (a quadratic curve a-control-b)."""
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        x = (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * control[0] + t * t * b[0]
        y = (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * control[1] + t * t * b[1]
        dx = 2 * (1 - t) * (control[0] - a[0]) + 2 * t * (b[0] - control[0])
        dy = 2 * (1 - t) * (control[1] - a[1]) + 2 * t * (b[1] - control[1])
        n = math.hypot(dx, dy) or 1.0
        w = width * math.sin(math.pi * t) ** 0.8
        left.append((x - dy / n * w, y + dx / n * w))
        right.append((x + dy / n * w, y - dx / n * w))
    return polygon(left + right[::-1])


def claw_icon():
    # Three claw slashes raking down to the left, side by side.
    return union(*[tapered_stroke((0.68 + d * 0.85, 0.78 - d * 0.55), (0.52 + d * 0.85, 0.54 - d * 0.55),
                                  (0.3 + d * 0.85, 0.24 - d * 0.55), 0.034) for d in (-0.14, 0.0, 0.14)])


def chevrons_icon():
    up = lambda y: polyline([(0.3, y - 0.12), (0.5, y + 0.08), (0.7, y - 0.12)], 0.05)
    return union(up(0.58), up(0.36))


def flame_shape(cx, y0, y1, half_width, sway):
    def inside(x, y):
        if y < y0 or y > y1:
            return False
        t = (y - y0) / (y1 - y0)
        w = half_width * math.sin(math.pi * min(1.0, t ** 0.55)) ** 0.9 * (1 - t) ** 0.35
        centre = cx + sway * math.sin(t * 2.6)
        return abs(x - centre) <= w
    return inside


def flame_icon():
    return flame_shape(0.5, 0.2, 0.84, 0.21, 0.05)


def flame_button():
    # The fireball button keeps its fire colours: a white flame would read as smoke.
    base = hex_colour("#6a2c8c")
    outer = flame_shape(0.5, 0.2, 0.84, 0.21, 0.05)
    inner = flame_shape(0.5, 0.22, 0.66, 0.11, -0.03)
    return [
        (circle(0.5, 0.5, 0.49), (20, 20, 24, 150)),
        (circle(0.5, 0.5, 0.455), radial_gradient(0.5, 0.72, 0.62, shade(base, 1.25), shade(base, 0.6))),
        (ring(0.5, 0.5, 0.455, 0.425), (255, 255, 255, 70)),
        (moved(outer, 0.012, -0.018), SHADOW),
        (outer, vertical_gradient((255, 214, 80, 255), (240, 90, 30, 255), 0.2, 0.84)),
        (inner, vertical_gradient((255, 250, 200, 255), (255, 200, 70, 255), 0.22, 0.66)),
    ]


def apple_icon():
    body = union(circle(0.42, 0.44, 0.2), circle(0.58, 0.44, 0.2), circle(0.5, 0.36, 0.2))
    notch = circle(0.5, 0.68, 0.07)
    stem = capsule(0.5, 0.6, 0.53, 0.74, 0.025)
    leaf = ellipse(0.62, 0.73, 0.09, 0.04, 30)
    return union(minus(body, notch), stem, leaf)


def drop_shape(cx, cy, r, tip):
    round_part = circle(cx, cy, r)
    # The point: the tangents from the tip to the circle.
    d = tip - cy
    a = math.asin(r / d)
    tx = r * math.cos(a)
    ty = cy + r * math.sin(a)
    cone = polygon([(cx - tx, ty), (cx, tip), (cx + tx, ty)])
    return union(round_part, cone)


def drop_icon():
    return drop_shape(0.5, 0.4, 0.19, 0.82)


def bird_shape(cx, cy, k):
    """A bird standing to the right: body, head, beak, a raised wing, tail and legs, scaled by k about its
    middle and moved to (cx, cy)."""
    parts = union(
        ellipse(0.46, 0.43, 0.19, 0.13, -12),
        circle(0.63, 0.58, 0.085),
        polygon([(0.69, 0.62), (0.81, 0.575), (0.69, 0.54)]),
        ellipse(0.4, 0.53, 0.17, 0.065, 28),
        polygon([(0.3, 0.45), (0.12, 0.52), (0.15, 0.4), (0.3, 0.38)]),
        capsule(0.45, 0.32, 0.42, 0.18, 0.02),
        capsule(0.53, 0.32, 0.55, 0.18, 0.02),
    )
    return moved(scaled(parts, 0.46, 0.45, k), cx - 0.46, cy - 0.45)


def plus_badge(face):
    disc = circle(0.73, 0.73, 0.14)
    cross = union(capsule(0.66, 0.73, 0.8, 0.73, 0.03), capsule(0.73, 0.66, 0.73, 0.8, 0.03))
    return [(disc, (30, 30, 30, 90)), (circle(0.73, 0.73, 0.125), WHITE), (cross, hex_colour(face))]


def heart_shape(cx, cy, s):
    def inside(x, y):
        u, v = (x - cx) / s, (y - cy) / s
        # The classic implicit heart, a little rounder at the top.
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def egg_icon():
    def egg(x, y):
        u, v = (x - 0.5) / 0.2, (y - 0.44) / 0.27
        # Narrower toward the top.
        u *= 1 + 0.18 * v
        return u * u + v * v <= 1
    return minus(egg, heart_shape(0.5, 0.42, 0.085))


def cooldown_disc():
    return [(circle(0.5, 0.5, 0.455), (0, 0, 0, 150))]


def stick_base():
    arrows = []
    for angle in (0, 90, 180, 270):
        a = math.radians(angle)
        tip = (0.5 + 0.4 * math.cos(a), 0.5 + 0.4 * math.sin(a))
        side = (-math.sin(a) * 0.06, math.cos(a) * 0.06)
        back = (0.5 + 0.33 * math.cos(a), 0.5 + 0.33 * math.sin(a))
        arrows.append(polygon([tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])]))
    return [
        (circle(0.5, 0.5, 0.49), (10, 14, 20, 70)),
        (ring(0.5, 0.5, 0.49, 0.455), (255, 255, 255, 150)),
        (ring(0.5, 0.5, 0.3, 0.285), (255, 255, 255, 60)),
        (union(*arrows), (255, 255, 255, 170)),
    ]


def stick_knob():
    return [
        (circle(0.5, 0.47, 0.48), (0, 0, 0, 70)),
        (circle(0.5, 0.5, 0.45), radial_gradient(0.42, 0.62, 0.6, (255, 255, 255, 245), (190, 200, 215, 235))),
        (ring(0.5, 0.5, 0.45, 0.42), (120, 130, 150, 200)),
        (ring(0.5, 0.5, 0.24, 0.21), (140, 150, 170, 150)),
    ]


def slider_track():
    # 64 x 256: a tall pill with an up mark at the top, a down mark at the bottom and the middle ticked.
    rx, ry = 30 / 64, 30 / 256
    body = rounded_rect(0.02, 0.005, 0.98, 0.995, rx, ry)
    up = polygon([(0.28, 0.87), (0.5, 0.94), (0.72, 0.87)])
    down = polygon([(0.28, 0.13), (0.5, 0.06), (0.72, 0.13)])
    mid = rounded_rect(0.28, 0.495, 0.72, 0.505, 0.02, 0.005)
    return [
        (body, (10, 14, 20, 80)),
        (minus(body, rounded_rect(0.1, 0.025, 0.9, 0.975, rx * 0.85, ry * 0.85)), (255, 255, 255, 150)),
        (union(up, down), (255, 255, 255, 210)),
        (mid, (255, 255, 255, 110)),
    ]


def slider_handle():
    # 96 x 64: a rounded block with an up and a down mark.
    rx, ry = 22 / 96, 22 / 64
    up = polygon([(0.38, 0.6), (0.5, 0.8), (0.62, 0.6)])
    down = polygon([(0.38, 0.4), (0.5, 0.2), (0.62, 0.4)])
    return [
        (rounded_rect(0.01, 0.0, 0.99, 0.96, rx, ry), (0, 0, 0, 70)),
        (rounded_rect(0.02, 0.04, 0.98, 1.0, rx, ry), vertical_gradient((255, 255, 255, 245), (190, 200, 215, 240))),
        (union(up, down), (90, 100, 120, 255)),
    ]


def outlined(shape, fill, outline_width=0.06):
    """A coloured icon with a dark outline, readable over sky, grass and snow alike."""
    thick = union(shape, *[moved(shape, outline_width * math.cos(a), outline_width * math.sin(a))
                           for a in [i * math.pi / 4 for i in range(8)]])
    return [(thick, (25, 20, 20, 220)), (shape, fill)]


def heart_icon():
    return outlined(heart_shape(0.5, 0.45, 0.3), vertical_gradient((255, 110, 110, 255), (200, 30, 40, 255)))


def bolt_icon():
    bolt = polygon([(0.58, 0.92), (0.24, 0.46), (0.46, 0.46), (0.38, 0.08), (0.76, 0.56), (0.54, 0.56)])
    return outlined(bolt, vertical_gradient((255, 240, 120, 255), (240, 180, 30, 255)))


def drumstick_icon():
    meat = ellipse(0.6, 0.6, 0.25, 0.19, 40)
    bone = capsule(0.26, 0.26, 0.46, 0.46, 0.055)
    knob = union(circle(0.2, 0.28, 0.07), circle(0.28, 0.2, 0.07))
    bone_part = union(bone, knob)
    layers = outlined(union(meat, bone_part), (0, 0, 0, 0))
    layers[1] = (bone_part, (245, 238, 225, 255))
    layers.append((meat, vertical_gradient((235, 150, 70, 255), (170, 80, 30, 255))))
    layers.append((ellipse(0.66, 0.68, 0.1, 0.05, 40), (255, 210, 150, 160)))
    return layers


def water_icon():
    return outlined(drop_shape(0.5, 0.36, 0.25, 0.92), vertical_gradient((140, 200, 255, 255), (40, 110, 220, 255)))


def coin():
    gold = (240, 190, 40, 255)
    return [
        (circle(0.5, 0.5, 0.48), (110, 70, 10, 255)),
        (circle(0.5, 0.5, 0.44), radial_gradient(0.4, 0.62, 0.6, (255, 236, 130, 255), (220, 150, 20, 255))),
        (ring(0.5, 0.5, 0.33, 0.29), (170, 110, 15, 255)),
        (polyline([(0.38, 0.64), (0.5, 0.34), (0.62, 0.64)], 0.045), (170, 110, 15, 255)),
        (ellipse(0.36, 0.7, 0.08, 0.04, 35), (255, 255, 255, 150)),
        (ring(0.5, 0.5, 0.48, 0.44), gold),
    ]


# Bars are 256 x 32 with round ends; the alarm frame, 280 x 48, sits around a bar with a margin.
BAR_R = (16 / 256, 16 / 32)


def bar_back():
    outer = rounded_rect(0.0, 0.0, 1.0, 1.0, *BAR_R)
    inner = rounded_rect(3 / 256, 3 / 32, 1 - 3 / 256, 1 - 3 / 32, 13 / 256, 13 / 32)
    return [(outer, (10, 10, 14, 170)), (minus(outer, inner), (255, 255, 255, 120))]


def bar_fill():
    return [(rounded_rect(0.0, 0.0, 1.0, 1.0, *BAR_R), vertical_gradient((255, 255, 255, 255), (165, 165, 165, 255)))]


def bar_alarm():
    outer = rounded_rect(0.0, 0.0, 1.0, 1.0, 24 / 280, 24 / 48)
    inner = rounded_rect(7 / 280, 7 / 48, 1 - 7 / 280, 1 - 7 / 48, 17 / 280, 17 / 48)
    return [(minus(outer, inner), (255, 70, 40, 235))]


def pill():
    # 256 x 64, light grey, for wide buttons tinted by their image.
    r = (30 / 256, 30 / 64)
    face = rounded_rect(0.004, 0.05, 0.996, 1.0, *r)
    return [
        (rounded_rect(0.0, 0.0, 1.0, 0.95, *r), (0, 0, 0, 90)),
        (face, vertical_gradient((255, 255, 255, 255), (170, 170, 170, 255), 0.05, 1.0)),
        (minus(face, rounded_rect(0.02, 0.12, 0.98, 0.95, 26 / 256, 26 / 64)), (255, 255, 255, 130)),
    ]


def panel():
    # 380 x 320: a dark card with a red band across the top where the title sits.
    r = (22 / 380, 22 / 320)
    card = rounded_rect(0.0, 0.0, 1.0, 1.0, *r)
    band = intersect(card, lambda x, y: y >= 0.76)
    return [
        (card, vertical_gradient((36, 40, 54, 240), (18, 20, 28, 240))),
        (band, vertical_gradient((180, 50, 42, 245), (125, 28, 26, 245), 0.76, 1.0)),
        (minus(card, rounded_rect(3 / 380, 3 / 320, 1 - 3 / 380, 1 - 3 / 320, 19 / 380, 19 / 320)),
         (255, 255, 255, 90)),
    ]


def vignette(width, height):
    """Red toward the screen's edges and clear in the middle: the hit flash. Smooth, so no supersampling."""
    def pixel(x, y):
        u = (x + 0.5) / width * 2 - 1
        v = (y + 0.5) / height * 2 - 1
        d = max(abs(u) ** 6 + abs(v) ** 6, 0.0) ** (1 / 6)
        e = math.hypot(u, v) / math.sqrt(2)
        t = max(0.0, min(1.0, (max(d, e * 1.05) - 0.7) / 0.3))
        return (210, 20, 20, round(200 * t ** 1.8))
    return pixel


ICON = 96
BUTTON = 192


def pictures():
    """name -> (width, height, layers or a pixel function)."""
    return {
        "btn_attack": (256, 256, button("#c23b22", claw_icon())),
        "btn_jump": (BUTTON, BUTTON, button("#2f6fb5", chevrons_icon())),
        "btn_fireball": (BUTTON, BUTTON, flame_button()),
        "ally": (BUTTON, BUTTON, button("#c98a1b", bird_shape(0.42, 0.42, 0.9), plus_badge("#c98a1b"))),
        "baby": (BUTTON, BUTTON, button("#c45a8a", egg_icon())),
        "btn_cooldown": (BUTTON, BUTTON, cooldown_disc()),
        "stick_base": (256, 256, stick_base()),
        "stick_knob": (128, 128, stick_knob()),
        "slider_track": (64, 256, slider_track()),
        "slider_handle": (96, 64, slider_handle()),
        "icon_health": (ICON, ICON, heart_icon()),
        "icon_energy": (ICON, ICON, bolt_icon()),
        "icon_hunger": (ICON, ICON, drumstick_icon()),
        "icon_water": (ICON, ICON, water_icon()),
        "coin": (ICON, ICON, coin()),
        "bar_back": (256, 32, bar_back()),
        "bar_fill": (256, 32, bar_fill()),
        "bar_alarm": (280, 48, bar_alarm()),
        "pill": (256, 64, pill()),
        "panel": (380, 320, panel()),
        "hit_vignette": (256, 144, vignette(256, 144)),
    }


def main():
    write_sprites(__doc__.splitlines()[0], pictures())


if __name__ == "__main__":
    main()
