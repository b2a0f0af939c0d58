#!/usr/bin/env python3
"""Generates the creatures' health-bar pictures (content/sprites/); their sounds come from make_sounds.py.

Run from anywhere: python3 tools/make_creature_content.py [--content DIR]. The output is committed, so the game
only reads data; the pictures are drawn from formulas, so every run writes the same bytes.
"""

from pnglib import write_sprites


BAR_W, BAR_H = 128, 16


def bar_back(x, y):
    # A dark frame around a darker well.
    edge = x < 2 or y < 2 or x >= BAR_W - 2 or y >= BAR_H - 2
    return (20, 20, 20, 255) if edge else (60, 50, 50, 230)


def bar_fill(x, y):
    # Twice the bar's width with the left half clear: the sprite's centred pivot sits on the bar's left edge,
    # so scaling the fill shortens it from the right.
    if x < BAR_W or y < 3 or y >= BAR_H - 3 or x >= 2 * BAR_W - 3:
        return (0, 0, 0, 0)
    shade = 1.0 - 0.25 * (y - 3) / (BAR_H - 6)
    return (int(200 * shade), int(40 * shade), int(40 * shade), 255)


SPRITES = {"health_back": (BAR_W, BAR_H, bar_back), "health_fill": (2 * BAR_W, BAR_H, bar_fill)}


def main():
    write_sprites(__doc__.splitlines()[0], SPRITES)


if __name__ == "__main__":
    main()
