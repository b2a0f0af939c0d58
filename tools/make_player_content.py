#!/usr/bin/env python3
"""Generates the vantrel's sounds (content/sound/) and its eat-button pictures (content/sprites/).

Run from anywhere: python3 tools/make_player_content.py [--content DIR]. The output is committed, so the game
only reads data; noise comes from a fixed seed, so every run writes the same bytes.
"""
import argparse
import math
import os
import random
import struct
import zlib

from make_sounds import RATE, sweep, write_wav


def noise(seconds, volume, seed, smoothing):
    """Soft noise: white noise through a one-pole low-pass (smoothing near 1 is darker)."""
    rng = random.Random(seed)
    out, last = [], 0.0
    for _ in range(int(RATE * seconds)):
        last = smoothing * last + (1 - smoothing) * rng.uniform(-1, 1)
        out.append(volume * last)
    return out


def loop_fade(samples, frames):
    """Cross-fades the tail into the head so the clip loops without a click."""
    head, body = samples[:frames], samples[frames:]
    for i in range(frames):
        k = i / frames
        body[len(body) - frames + i] = body[len(body) - frames + i] * (1 - k) + head[i] * k
    return body


def jump():
    return sweep(300.0, 900.0, 0.25, 0.45)


def attack():
    snap = noise(0.09, 0.9, 7, 0.3)
    return [s * (1 - i / len(snap)) ** 2 for i, s in enumerate(snap)]


def drink():
    track = []
    for n in range(3):
        gulp = sweep(420.0 - 40 * n, 180.0, 0.11, 0.5)
        track.extend(gulp + [0.0] * int(RATE * 0.05))
    return track


def walk():
    # Two soft footfalls per half second, looped while the vantrel walks.
    track = [0.0] * int(RATE * 0.5)
    for start in (0.0, 0.25):
        step = noise(0.06, 0.5, int(start * 100) + 3, 0.85)
        for i, s in enumerate(step):
            track[int(RATE * start) + i] += s * (1 - i / len(step)) ** 3
    return track


def wind():
    # Rushing air with a slow swell, looped while the vantrel flies.
    base = noise(1.6, 0.6, 11, 0.96)
    swelled = [s * (0.7 + 0.3 * math.sin(2 * math.pi * i / len(base))) for i, s in enumerate(base)]
    return loop_fade(swelled, int(RATE * 0.1))


SOUNDS = {
    "vantrel_jump": jump,
    "vantrel_attack": attack,
    "vantrel_drink": drink,
    "vantrel_walk": walk,
    "vantrel_wind": wind,
}


def png(path, size, pixel):
    """Writes an RGBA PNG whose pixels come from pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def inside_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def eat_picture(x, y):
    # A red apple with a green leaf.
    if inside_circle(x, y, 40, 14, 7) and y < 16:
        return (70, 170, 60, 255)
    if inside_circle(x, y, 32, 38, 22):
        return (210, 40, 40, 255)
    return (0, 0, 0, 0)


def drink_picture(x, y):
    # A blue drop: a circle with a point on top.
    if inside_circle(x, y, 32, 40, 18):
        return (50, 130, 230, 255)
    if 8 <= y < 40 and abs(x - 32) <= (y - 8) * 18 / 32:
        return (50, 130, 230, 255)
    return (0, 0, 0, 0)


SPRITES = {"eat": eat_picture, "drink": drink_picture}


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
    for name, picture in SPRITES.items():
        path = os.path.join(sprite_dir, name + ".png")
        png(path, 64, picture)
        print(path)


if __name__ == "__main__":
    main()
