#!/usr/bin/env python3
"""Generates the creatures' sounds (content/sound/) and the health-bar pictures (content/sprites/).

Run from anywhere: python3 tools/make_creature_content.py [--content DIR]. The output is committed, so the game
only reads data; noise comes from fixed seeds, so every run writes the same bytes.
"""
import argparse
import math
import os
import random
import struct
import zlib

from make_sounds import RATE, mix_at, sweep, tone, write_wav


def noise(seconds, volume, seed, smoothing, decay=2.0):
    """Low-passed noise that dies away: thuds, cracks and hisses."""
    rng = random.Random(seed)
    count = int(RATE * seconds)
    out, last = [], 0.0
    for i in range(count):
        last = smoothing * last + (1 - smoothing) * rng.uniform(-1, 1)
        out.append(volume * (1 - i / count) ** decay * last)
    return out


def growl(f0, f1, seconds, volume, seed):
    """A rough voice: a gliding pitch with noise riding on it."""
    body = sweep(f0, f1, seconds, volume)
    rasp = noise(seconds, volume * 0.5, seed, 0.6, decay=1.0)
    return [b * (0.6 + 0.4 * abs(r) / max(volume, 1e-9)) + r * 0.3 for b, r in zip(body, rasp)]


def wolf_attack():
    return mix_at(growl(260.0, 120.0, 0.35, 0.6, 1), noise(0.08, 0.7, 2, 0.3), 0.05)


def wolf_hit():
    return growl(700.0, 420.0, 0.18, 0.5, 3)


def wolf_die():
    return growl(520.0, 90.0, 0.9, 0.5, 4)


def horse_hit():
    # A short falling whinny.
    track = []
    for n in range(3):
        mix_at(track, tone(880.0 - 90 * n, 0.09, 0.35, release=0.03, harmonics=((1, 1.0), (2, 0.5), (3, 0.25))),
               n * 0.07)
    return track


def horse_die():
    return mix_at(sweep(700.0, 200.0, 0.7, 0.45), noise(0.3, 0.5, 5, 0.9), 0.5)


def boar_attack():
    return mix_at(growl(180.0, 110.0, 0.3, 0.6, 6), noise(0.1, 0.8, 7, 0.5), 0.1)


def boar_hit():
    return growl(420.0, 300.0, 0.2, 0.55, 8)


def boar_die():
    return growl(300.0, 70.0, 0.8, 0.55, 9)


def fireball():
    # A whoosh that ends in a burst.
    whoosh = noise(0.35, 0.5, 10, 0.85, decay=0.5)
    whoosh = [s * math.sin(math.pi * i / len(whoosh)) for i, s in enumerate(whoosh)]
    return mix_at(whoosh, noise(0.25, 0.9, 11, 0.5), 0.25)


def break_wood():
    track = noise(0.05, 1.0, 12, 0.2, decay=3)
    for n, at in enumerate((0.04, 0.09, 0.16)):
        mix_at(track, noise(0.12, 0.7 - 0.15 * n, 13 + n, 0.55, decay=3), at)
    return track


SOUNDS = {
    "wolf_attack": wolf_attack,
    "wolf_hit": wolf_hit,
    "wolf_die": wolf_die,
    "horse_hit": horse_hit,
    "horse_die": horse_die,
    "boar_attack": boar_attack,
    "boar_hit": boar_hit,
    "boar_die": boar_die,
    "fireball": fireball,
    "break_wood": break_wood,
}


def png(path, width, height, pixel):
    """Writes an RGBA PNG whose pixels come from pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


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
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    args = parser.parse_args()
    sound_dir = os.path.join(args.content, "sound")
    sprite_dir = os.path.join(args.content, "sprites")
    os.makedirs(sound_dir, exist_ok=True)
    os.makedirs(sprite_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(sound_dir, name + ".wav")
        samples = make()
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.3f} s")
    for name, (w, h, pixel) in SPRITES.items():
        path = os.path.join(sprite_dir, name + ".png")
        png(path, w, h, pixel)
        print(f"{path}: {w}x{h}")


if __name__ == "__main__":
    main()
