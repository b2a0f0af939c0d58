#!/usr/bin/env python3
"""Generates the game's short interface sounds into content/sound/ as 16-bit mono WAV files.

Run from anywhere: python3 tools/make_sounds.py [--out DIR]. The output is committed, so the game only
reads data; the sounds are pure tones, so every run writes the same bytes.
"""
import argparse
import math
import os
import struct
import wave

RATE = 22050


def envelope(i, count, attack, release):
    """Linear fade in over `attack` frames and out over `release` frames, so no sound starts with a click."""
    gain = 1.0
    if i < attack:
        gain = i / attack
    left = count - 1 - i
    if left < release:
        gain = min(gain, left / release)
    return max(gain, 0.0)


def tone(freq, seconds, volume, attack=0.005, release=0.04, harmonics=((1, 1.0),)):
    count = int(RATE * seconds)
    a, r = max(1, int(RATE * attack)), max(1, int(RATE * release))
    out = []
    for i in range(count):
        t = i / RATE
        s = sum(w * math.sin(2 * math.pi * freq * h * t) for h, w in harmonics)
        out.append(volume * envelope(i, count, a, r) * s)
    return out


def sweep(f0, f1, seconds, volume):
    """A falling tick: the pitch glides from f0 to f1 while the level decays fast."""
    count = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(count):
        k = i / count
        phase += 2 * math.pi * (f0 + (f1 - f0) * k) / RATE
        out.append(volume * (1 - k) ** 3 * envelope(i, count, 20, 40) * math.sin(phase))
    return out


def mix_at(track, part, start_seconds):
    start = int(RATE * start_seconds)
    if len(track) < start + len(part):
        track.extend([0.0] * (start + len(part) - len(track)))
    for i, s in enumerate(part):
        track[start + i] += s
    return track


def event_jingle():
    # A rising major arpeggio (C5 E5 G5 C6) with a soft octave: the reward sting.
    bell = ((1, 1.0), (2, 0.3), (3, 0.1))
    track = []
    for n, freq in enumerate((523.25, 659.25, 783.99, 1046.5)):
        length = 0.12 if n < 3 else 0.34
        mix_at(track, tone(freq, length, 0.32, release=0.06, harmonics=bell), n * 0.09)
    return track


def button_down():
    return sweep(1400.0, 500.0, 0.06, 0.5)


SOUNDS = {
    "event": event_jingle,
    "BtnDown": button_down,
}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "content", "sound")))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(args.out, name + ".wav")
        samples = make()
        write_wav(path, samples)
        print(f"{path}: {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
