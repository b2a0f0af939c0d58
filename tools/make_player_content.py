#!/usr/bin/env python3
"""Generates the vantrel's eat-button pictures (content/sprites/); its sounds come from make_sounds.py.

Run from anywhere: python3 tools/make_player_content.py [--content DIR]. The output is committed, so the game
only reads data; the pictures are drawn from formulas, so every run writes the same bytes.
"""

from make_hud import BUTTON, apple_icon, button, drop_icon
from pnglib import write_sprites

# Round HUD buttons in the style of the others (make_hud.py): the eat button swaps between these two.
SPRITES = {"eat": (BUTTON, BUTTON, button("#3b8c3b", apple_icon())),
           "drink": (BUTTON, BUTTON, button("#2a7fb8", drop_icon()))}


def main():
    write_sprites(__doc__.splitlines()[0], SPRITES)


if __name__ == "__main__":
    main()
