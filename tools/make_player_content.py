#!/usr/bin/env python3
"""Generates the vantrel's eat-button pictures (content/sprites/); its sounds come from make_sounds.py.

Run from anywhere: python3 tools/make_player_content.py [--content DIR]. The output is committed, so the game
only reads data; the pictures are drawn from formulas, so every run writes the same bytes.
"""
import argparse
import os

from make_hud import BUTTON, apple_icon, button, drop_icon
from pnglib import render

# Round HUD buttons in the style of the others (make_hud.py): the eat button swaps between these two.
SPRITES = {"eat": button("#3b8c3b", apple_icon()), "drink": button("#2a7fb8", drop_icon())}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    sprite_dir = os.path.join(args.content, "sprites")
    os.makedirs(sprite_dir, exist_ok=True)
    for name, layers in SPRITES.items():
        path = os.path.join(sprite_dir, name + ".png")
        render(path, BUTTON, BUTTON, layers)
        print(path)


if __name__ == "__main__":
    main()
