#!/usr/bin/env python3
"""Generates every sound clip of the game into content/sound/ as 16-bit mono WAV files at 22050 Hz.

Run from anywhere: python3 tools/make_sounds.py [--out DIR] [--only NAME ...]. The output is committed, so the
game only reads data; noise comes from fixed seeds, so every run writes the same bytes. It also writes
index.txt, the list of every clip the game loads from the folder.

The game plays one-shots at volume 1 and the vantrel's two motion loops at 0.6 and 0.5, so the levels below
are set on that footing: interface sounds quietest, creature calls and impacts loudest, loops under both.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from soundlib import (  # noqa: E402
    RATE, adsr, balance, bandpass, blend, buzz, crackle, drive, exp_glide, fade_edges, formants, gain, glide,
    highpass, limit, loudness, lowpass, mix, noise, peak, pluck, sequence, shape, silence, sine, swell,
    tremolo, typical_step, value_at, vowel, vowel_glide, wrap_step, write_wav)

# Loudness targets (RMS of the loudest 50 ms) by role.
UI = 0.11
CUE = 0.15
ACTION = 0.17
CALL = 0.2
IMPACT = 0.21
LOOP = 0.11


def throat(pitch, seconds, bands, seed, breath=0.15, vibrato=None, jitter=0.02, rasp=None, grit=0.0):
    """A voice: a buzz with some breath, shaped by formant bands. rasp = (rate, depth) roughens it; grit
    saturates it."""
    source = buzz(pitch, seconds, vibrato=vibrato, jitter=jitter, seed=seed)
    if breath:
        source = blend(source, noise(seconds, seed + 1000), 1.0, breath)
    voice = formants(source, bands)
    if rasp:
        voice = tremolo(voice, rasp[0], rasp[1])
    if grit:
        voice = drive(gain(voice, 1 / max(peak(voice), 1e-9)), grit)
    return voice


def breath(seconds, bands, seed):
    """Unvoiced air through a mouth or a nose: an "h", a snort, a hiss."""
    return formants(noise(seconds, seed), bands)


def bell(freq, seconds, level=1.0):
    """A small chime: slightly inharmonic partials, the high ones dying first."""
    out = [0.0] * int(RATE * seconds)
    for ratio, weight, life in ((1.0, 1.0, 1.0), (2.76, 0.45, 0.5), (5.4, 0.2, 0.25), (8.93, 0.08, 0.15)):
        part = sine(freq * ratio, seconds)
        n = len(part)
        mix(out, [s * weight * math.exp(-6.0 * (i / n) / life) for i, s in enumerate(part)])
    return pluck(gain(out, level), attack=0.002, power=0.5)


# Interface and game cues.


def event():
    # A rising major arpeggio (C5 E5 G5 C6) with a soft octave: the reward sting.
    track = []
    for n, freq in enumerate((523.25, 659.25, 783.99, 1046.5)):
        length = 0.12 if n < 3 else 0.34
        note = adsr(sine(freq, length, harmonics=((1, 1.0), (2, 0.3), (3, 0.1))), 0.005, release=0.06)
        mix(track, note, n * 0.09)
    return balance(track, CUE)


def btn_down():
    # A falling tick.
    tick = shape(sine(exp_glide(1400.0, 500.0), 0.06), lambda k: (1 - k) ** 3)
    return balance(tick, UI)


def break_wood():
    # A sharp crack, the knock of the plank's body, then splinters settling.
    crack = pluck(highpass(noise(0.02, 1), 1500), 0.0005, 1.5)
    body = pluck(formants(noise(0.25, 2), ((330, 9, 1.0), (870, 10, 0.7), (1650, 12, 0.4))), 0.001, 4)
    splinters = pluck(bandpass(crackle(0.35, 420, 3), 2600, 0.8), 0.01, 2)
    track = mix(mix(mix([], crack), body, 0.0), splinters, 0.03, 0.7)
    mix(track, pluck(highpass(noise(0.015, 4), 1200), 0.0005, 1.5), 0.085, 0.6)
    mix(track, pluck(formants(noise(0.15, 5), ((420, 9, 1.0), (1100, 10, 0.5))), 0.001, 4), 0.085, 0.6)
    return balance(track, IMPACT)


def fireball():
    # The hit: the rush of the ball arriving, a low boom, a burst of flame and its crackle.
    rush = swell(bandpass(noise(0.18, 10), glide(600, 2400), 0.9), 0.8, 1.2)
    boom = pluck(sine(exp_glide(110.0, 38.0), 0.4), 0.002, 2.5)
    burst = pluck(lowpass(noise(0.45, 11), glide(2500, 400)), 0.004, 2.2)
    sparks = pluck(bandpass(crackle(0.4, 250, 12), 3000, 0.7), 0.02, 1.5)
    track = mix([], rush, 0.0, 0.6)
    mix(track, boom, 0.15, 0.9)
    mix(track, burst, 0.15)
    mix(track, sparks, 0.18, 0.8)
    return balance(track, IMPACT)


def fireball_arcane():
    # A wizard's ball landing: a glassy ring over a soft thud and a fizz of sparks, brighter than the flame.
    ring = pluck(sine(exp_glide(1800.0, 900.0), 0.5, harmonics=((1, 1.0), (2.76, 0.35), (5.4, 0.15)),
                      vibrato=(11, 0.02)), 0.003, 2.2)
    thud = pluck(sine(exp_glide(160.0, 60.0), 0.3), 0.002, 3.0)
    fizz = pluck(bandpass(crackle(0.45, 900, 14), 4200, 0.8), 0.01, 1.6)
    track = mix([], thud, 0.0, 0.8)
    mix(track, ring, 0.01, 0.55)
    mix(track, fizz, 0.03, 0.7)
    return balance(track, IMPACT)


def vantrel_distance():
    # A flying wild vantrel spits fire from afar: a short call, then a breath of flame rushing off. Heard at
    # a distance, so darker and softer than the hit.
    call = swell(throat(exp_glide(1500, 1900), 0.14, vowel("i", 1.6), 40, breath=0.3, vibrato=(28, 0.03)),
                 0.2, 1.0)
    flame = swell(lowpass(noise(0.42, 41), glide(500, 1800)), 0.35, 1.3)
    roar = swell(tremolo(lowpass(noise(0.42, 42), 220), 18, 0.5), 0.3, 1.5)
    track = mix([], lowpass(call, 3000), 0.0, 0.7)
    mix(track, flame, 0.08)
    mix(track, roar, 0.08, 0.8)
    mix(track, pluck(bandpass(crackle(0.35, 150, 43), 2500, 0.7), 0.05, 1.2), 0.15, 0.5)
    return balance(track, CALL * 0.85)


# The player's vantrel.


def vantrel_jump():
    # A wing beat pushing off: air swept upward, with a small rising breath of effort.
    air = swell(bandpass(noise(0.3, 20), glide(350, 1600, 0.8), 1.2), 0.35, 1.4)
    thump = pluck(sine(exp_glide(140.0, 70.0), 0.12), 0.002, 3)
    lift = swell(throat(exp_glide(380, 620), 0.18, vowel("a", 1.4), 21, breath=0.4), 0.4, 1.2)
    track = mix([], air)
    mix(track, thump, 0.0, 0.6)
    mix(track, lift, 0.05, 0.25)
    return balance(track, ACTION * 0.95)


def vantrel_attack():
    # The tail whips through the air and cracks.
    swish = swell(bandpass(noise(0.13, 22), exp_glide(3200, 700), 1.5), 0.6, 1.5)
    snap = pluck(highpass(noise(0.025, 23), 1800), 0.0005, 2)
    smack = pluck(sine(exp_glide(220.0, 90.0), 0.08), 0.001, 3)
    track = mix([], swish)
    mix(track, snap, 0.11, 1.2)
    mix(track, smack, 0.11, 0.7)
    return balance(track, ACTION)


def _gulp(pitch, seed):
    # A swallow: a throat knock and a bubble whose pitch rises as it closes.
    bubble = pluck(sine(exp_glide(pitch, pitch * 2.2), 0.07, harmonics=((1, 1.0), (2, 0.15))), 0.004, 1.5)
    knock = pluck(lowpass(noise(0.05, seed), 500), 0.002, 3)
    return mix(mix([], knock, 0.0, 0.8), bubble, 0.01)


def vantrel_drink():
    track = []
    for n, pitch in enumerate((260.0, 240.0, 280.0)):
        mix(track, _gulp(pitch, 24 + n), n * 0.16)
    return balance(track, ACTION * 0.9)


def vantrel_eat():
    # Three bites: crunch, munch, munch.
    track = []
    for n, (at, level) in enumerate(((0.0, 1.0), (0.17, 0.75), (0.31, 0.6))):
        grains = blend(crackle(0.11, 1800, 30 + n), noise(0.11, 40 + n), 1.0, 0.25)
        crunch = pluck(bandpass(grains, 2200, 0.7), 0.002, 2)
        jaw = pluck(lowpass(noise(0.06, 50 + n), 400), 0.003, 3)
        mix(track, crunch, at, level)
        mix(track, jaw, at, level * 0.7)
    return balance(track, ACTION * 0.9)


def vantrel_walk():
    # Two soft footfalls per half second on grass; the source plays it slower at walking pace. Each step dies
    # away before the loop point, so the loop starts and ends in silence.
    track = silence(0.5)
    for n, at in enumerate((0.0, 0.25)):
        thud = pluck(sine(exp_glide(120.0, 60.0), 0.09), 0.003, 3)
        rustle = pluck(bandpass(noise(0.11, 60 + n), 1900, 0.8), 0.006, 3)
        mix(track, thud, at, 0.9)
        mix(track, rustle, at, 0.35)
    track = track[:int(RATE * 0.5)]
    return fade_edges(limit(gain(track, LOOP / loudness(track)), 0.9), 0.002)


def vantrel_wind():
    # Rushing air around the wings, with a slow swell and gusts. The noise is filtered in a circle (the
    # filters see the loop twice) and every movement completes whole cycles, so the seam cannot be heard.
    n = int(RATE * 2.0)
    rush = lowpass(noise(2.0, 70), lambda k: 650 + 150 * math.sin(2 * math.pi * k), passes=2)
    whistle = bandpass(noise(2.0, 71), lambda k: 1300 + 250 * math.sin(2 * math.pi * 2 * k), 4, passes=2)
    out = []
    for i in range(n):
        k = i / n
        swell_level = 0.75 + 0.2 * math.sin(2 * math.pi * k) + 0.08 * math.sin(2 * math.pi * 3 * k + 1)
        out.append(swell_level * (rush[i] + 0.35 * whistle[i]))
    return limit(gain(out, LOOP * 0.9 / loudness(out)), 0.9)


# Creature voices: each kind has its own throat. attack, hit (pain) and die.


def whinny(length, start, top, end, seed, bright=1.0):
    """A horse's call: a leap up, then a falling trill."""
    def pitch(k):
        if k < 0.12:
            return start + (top - start) * k / 0.12
        return top * (end / top) ** ((k - 0.12) / 0.88)
    trill = (lambda k: 9 + 4 * k, lambda k: 0.02 + 0.07 * k)
    voice = throat(pitch, length, vowel_glide("i", "a", 1.25 * bright), seed, breath=0.2, vibrato=trill,
                   jitter=0.03)
    return swell(voice, 0.15, 1.0)


def snort(seed, length=0.12):
    return swell(breath(length, ((700, 2.5, 1.0), (1500, 3, 0.5)), seed), 0.15, 1.5)


def horse_attack():
    track = mix([], snort(100))
    mix(track, snort(101, 0.1), 0.16, 0.8)
    mix(track, whinny(0.32, 600, 1000, 700, 102), 0.26, 0.9)
    return balance(track, CALL)


def horse_hit():
    return balance(whinny(0.34, 700, 1150, 800, 103), CALL * 0.9)


def horse_die():
    track = whinny(0.85, 550, 950, 260, 104)
    mix(track, snort(105, 0.25), 0.78, 0.7)
    return balance(track, CALL)


def snarl(length, pitch, seed):
    voice = throat(pitch, length, vowel("uh", 0.8), seed, breath=0.45, jitter=0.06, rasp=(38, 0.75), grit=2.2)
    return swell(voice, 0.3, 1.0)


def yelp(length, f0, f1, seed, bands):
    return pluck(throat(exp_glide(f0, f1), length, bands, seed, breath=0.1, jitter=0.02), 0.004, 1.4)


def wolf_attack():
    track = snarl(0.45, glide(115, 150), 200)
    bite = pluck(highpass(noise(0.03, 201), 1500), 0.0005, 2)
    mix(track, bite, 0.42, 1.2)
    return balance(track, CALL)


def wolf_hit():
    return balance(yelp(0.22, 1100, 680, 202, vowel("e", 1.3)), CALL * 0.9)


def wolf_die():
    # A falling whine that trembles out.
    def pitch(k):
        return 650 + 150 * math.sin(math.pi * min(k / 0.3, 1) * 0.5) - 380 * max(0.0, k - 0.3) / 0.7
    voice = throat(pitch, 0.9, vowel_glide("o", "u", 1.1), 203, breath=0.2, vibrato=(5.5, 0.02), jitter=0.02)
    return balance(swell(voice, 0.2, 1.2), CALL)


def fox_attack():
    # Yip-yip: two quick high barks.
    track = []
    for n, at in enumerate((0.0, 0.13)):
        mix(track, yelp(0.09, 1350 - 80 * n, 980, 300 + n, vowel("a", 1.6)), at)
    return balance(track, CALL)


def fox_hit():
    voice = throat(exp_glide(1650, 1100), 0.2, vowel("e", 1.6), 302, breath=0.2, rasp=(60, 0.3))
    return balance(pluck(voice, 0.003, 1.2), CALL * 0.9)


def fox_die():
    voice = throat(exp_glide(1250, 480), 0.7, vowel_glide("i", "u", 1.5), 303, breath=0.2, vibrato=(7, 0.03))
    return balance(swell(voice, 0.12, 1.3), CALL)


def hiss(length, centre, seed, q=0.9):
    return bandpass(highpass(noise(length, seed), 2500), centre, q)


def snake_attack():
    # A hiss that swells into a strike.
    track = swell(hiss(0.45, 6000, 400), 0.55, 1.2)
    rattle = tremolo(swell(hiss(0.25, 4500, 401, 1.5), 0.3, 1.0), 26, 0.9)
    mix(track, rattle, 0.05, 0.5)
    mix(track, pluck(lowpass(noise(0.04, 402), 900), 0.001, 2), 0.4, 0.8)
    return balance(track, CALL * 0.85)


def snake_hit():
    return balance(tremolo(pluck(hiss(0.2, 4800, 403, 1.2), 0.004, 1.2), 45, 0.4), CALL * 0.8)


def snake_die():
    body = swell(bandpass(highpass(noise(0.9, 404), 900), exp_glide(6000, 1400), 1.0), 0.1, 1.2)
    return balance(tremolo(body, glide(30, 8), 0.6), CALL * 0.85)


def grunt(length, pitch, seed):
    voice = throat(pitch, length, vowel("o", 0.8), seed, breath=0.3, jitter=0.08, rasp=(24, 0.5), grit=2.0)
    return pluck(voice, 0.006, 1.6)


def squeal(length, pitch, seed):
    nose = ((900, 4, 1.0), (2300, 6, 0.7), (3300, 8, 0.3))
    return throat(pitch, length, nose, seed, breath=0.15, jitter=0.04, rasp=(55, 0.35), grit=1.5)


def boar_attack():
    track = mix([], grunt(0.14, 100, 500))
    mix(track, grunt(0.14, 110, 501), 0.17)
    mix(track, swell(squeal(0.26, glide(750, 1000), 502), 0.3, 1.0), 0.33, 0.8)
    return balance(track, CALL)


def boar_hit():
    def pitch(k):
        return 900 + 350 * math.sin(math.pi * k) - 150 * k
    return balance(swell(squeal(0.3, pitch, 503), 0.2, 1.1), CALL * 0.9)


def boar_die():
    track = swell(squeal(0.6, exp_glide(1050, 320), 504), 0.15, 1.0)
    mix(track, grunt(0.3, glide(95, 70), 505), 0.55, 0.9)
    return balance(track, CALL)


def roar(length, pitch, seed, bands=None):
    bands = bands or vowel("a", 0.6)
    voice = throat(pitch, length, bands, seed, breath=0.5, jitter=0.07, rasp=(22, 0.4), grit=2.5)
    return lowpass(voice, 3000)


def bear_attack():
    def pitch(k):
        return 80 + 35 * math.sin(math.pi * min(k / 0.6, 1.0)) - 15 * k
    return balance(swell(roar(0.75, pitch, 600), 0.25, 1.1), CALL * 1.05)


def bear_hit():
    return balance(pluck(roar(0.3, glide(125, 90), 601, vowel("uh", 0.7)), 0.008, 1.5), CALL * 0.95)


def bear_die():
    voice = roar(1.0, exp_glide(105, 55), 602, vowel_glide("a", "u", 0.6))
    return balance(swell(tremolo(voice, 6, 0.3), 0.15, 1.3), CALL)


def screech(length, pitch, seed, bands=((2600, 3, 1.0), (4200, 4, 0.6))):
    voice = throat(pitch, length, bands, seed, breath=0.35, vibrato=(30, 0.04), jitter=0.03, grit=1.8)
    return voice


def wild_vantrel_attack():
    def pitch(k):
        return 2100 + 500 * math.sin(math.pi * min(k / 0.4, 1.0)) - 400 * k
    return balance(swell(screech(0.45, pitch, 700), 0.2, 1.0), CALL)


def wild_vantrel_hit():
    return balance(pluck(screech(0.2, exp_glide(1500, 1050), 701, vowel("a", 2.0)), 0.003, 1.3), CALL * 0.9)


def wild_vantrel_die():
    voice = throat(exp_glide(2400, 650), 0.9, ((2400, 3, 1.0), (3800, 4, 0.5)), 702, breath=0.35,
                   vibrato=(glide(30, 6), 0.05), jitter=0.03, grit=1.5)
    return balance(swell(voice, 0.1, 1.3), CALL)


def sparkle(length, notes, seed, spacing=0.06, level=0.5):
    """A run of small chimes over a high shimmer: magic."""
    track = []
    for n, f in enumerate(notes):
        mix(track, bell(f, min(0.5, length)), n * spacing, level)
    shimmer = swell(bandpass(noise(length, seed), 7000, 2.0), 0.3, 1.0)
    return mix(track, shimmer, 0.0, level * 0.6)


def unicorn_attack():
    track = whinny(0.4, 800, 1350, 950, 800, bright=1.4)
    mix(track, sparkle(0.45, (1568.0, 2093.0, 2637.0, 3136.0), 801, 0.05), 0.1, 0.4)
    zap = pluck(sine(exp_glide(600.0, 2400.0), 0.2, harmonics=((1, 1.0), (2, 0.3))), 0.005, 1.0)
    mix(track, zap, 0.25, 0.25)
    return balance(track, CALL)


def unicorn_hit():
    track = whinny(0.3, 900, 1450, 1000, 802, bright=1.4)
    mix(track, sparkle(0.35, (2637.0, 2093.0), 803, 0.08), 0.05, 0.35)
    return balance(track, CALL * 0.9)


def unicorn_die():
    track = whinny(0.8, 750, 1250, 380, 804, bright=1.4)
    mix(track, sparkle(0.6, (3136.0, 2637.0, 2093.0, 1568.0, 1319.0, 1047.0), 805, 0.1, 0.4), 0.2, 0.5)
    return balance(track, CALL)


def chant(length, pitch, bands, seed):
    """Two voices a fifth apart, steady and breathy: an incantation."""
    low = throat(pitch, length, bands, seed, breath=0.25, vibrato=(4.5, 0.01), jitter=0.01)
    fifth = throat(lambda k: value_at(pitch, k) * 1.5, length, bands, seed + 1, breath=0.2, jitter=0.01)
    return blend(low, fifth, 1.0, 0.45)


def zap(length, seed):
    sweep = sine(exp_glide(2600.0, 180.0), length, harmonics=((1, 1.0), (1.5, 0.5), (3, 0.25)),
                 vibrato=(70, 0.15))
    fizz = bandpass(crackle(length, 1500, seed), 3500, 0.8)
    return pluck(blend(sweep, fizz, 1.0, 0.6), 0.002, 1.3)


def wizard_attack():
    track = swell(chant(0.38, 110, vowel_glide("o", "a"), 900), 0.5, 1.0)
    mix(track, zap(0.28, 901), 0.3, 0.9)
    return balance(track, CALL)


def wizard_hit():
    return balance(pluck(throat(glide(150, 110), 0.24, vowel_glide("u", "uh"), 902, breath=0.35), 0.01, 1.3),
                   CALL * 0.9)


def wizard_die():
    track = swell(chant(0.95, exp_glide(130, 70), vowel_glide("a", "u"), 903), 0.15, 1.0)
    fade_out = sine(exp_glide(2000.0, 500.0), 0.8, harmonics=((1, 1.0), (2.01, 0.4)), vibrato=(9, 0.03))
    mix(track, swell(fade_out, 0.3, 1.0), 0.15, 0.25)
    mix(track, swell(bandpass(noise(0.8, 904), 6000, 2.0), 0.4, 1.0), 0.15, 0.3)
    return balance(track, CALL)


def peasant_attack():
    # "Hup!": breath through the open mouth, a short voiced vowel, the lips closing, a little release puff.
    h = swell(breath(0.06, vowel("uh"), 1000), 0.9, 1.5)
    u = adsr(throat(glide(155, 175), 0.11, vowel_glide("uh", "u"), 1001, breath=0.25), 0.012, release=0.008)
    puff = pluck(lowpass(noise(0.02, 1002), 1200), 0.001, 2)
    track = sequence(h, u)
    track.extend(silence(0.05))
    mix(track, puff, len(track) / RATE - 0.05, 0.4)
    return balance(track, CALL * 0.95)


def peasant_hit():
    # "Ugh": a pushed-out grunt.
    voice = throat(glide(135, 100), 0.22, vowel_glide("uh", "u"), 1003, breath=0.35, jitter=0.04,
                   rasp=(30, 0.25))
    return balance(pluck(voice, 0.01, 1.2), CALL * 0.9)


def peasant_die():
    voice = throat(exp_glide(180, 90), 0.8, vowel_glide("a", "u"), 1004, breath=0.3, vibrato=(6, 0.03),
                   jitter=0.04)
    sigh = breath(0.3, vowel("uh"), 1005)
    track = swell(voice, 0.12, 1.2)
    mix(track, swell(sigh, 0.2, 1.5), 0.65, 0.4)
    return balance(track, CALL)


# The herd.


def ally_tame():
    # A wild vantrel answers the player: two bright calls rising a fourth, then a warm chime of welcome.
    first = swell(throat(exp_glide(1300, 1650), 0.16, vowel("i", 1.5), 1100, breath=0.2, vibrato=(26, 0.02)),
                  0.3, 1.2)
    second = swell(throat(exp_glide(1750, 2200), 0.22, vowel("i", 1.6), 1101, breath=0.2, vibrato=(26, 0.03)),
                   0.3, 1.2)
    track = mix([], first)
    mix(track, second, 0.2)
    mix(track, bell(1318.5, 0.5, 0.5), 0.36, 0.6)
    mix(track, bell(1975.5, 0.45, 0.4), 0.44, 0.5)
    return balance(track, CUE)


def ally_baby():
    # A shell cracks and a chick peeps three times, each a little higher.
    crack = pluck(highpass(noise(0.02, 1110), 2500), 0.0005, 2)
    track = mix([], crack, 0.0, 0.8)
    mix(track, pluck(highpass(noise(0.015, 1111), 3000), 0.0005, 2), 0.07, 0.6)
    for n, (low, high) in enumerate(((2600, 3300), (2800, 3600), (3000, 3900))):
        peep = adsr(sine(exp_glide(low, high), 0.09, harmonics=((1, 1.0), (2, 0.25))), 0.008, release=0.03)
        mix(track, peep, 0.16 + n * 0.13, 0.9)
    return balance(track, CUE)


def ally_bite():
    # A beak snaps shut on a hide: a click, a dull knock, a short squawk of effort.
    click = pluck(highpass(noise(0.012, 1120), 2200), 0.0004, 2)
    knock = pluck(sine(exp_glide(260.0, 120.0), 0.07), 0.001, 3)
    squawk = pluck(screech(0.12, exp_glide(1700, 1300), 1121, vowel("a", 1.8)), 0.004, 1.6)
    track = mix([], click)
    mix(track, knock, 0.004, 0.7)
    mix(track, squawk, 0.02, 0.5)
    return balance(track, ACTION)


SOUNDS = {
    "event": event,
    "BtnDown": btn_down,
    "break_wood": break_wood,
    "fireball": fireball,
    "fireball_arcane": fireball_arcane,
    "vantrel_distance": vantrel_distance,
    "vantrel_jump": vantrel_jump,
    "vantrel_attack": vantrel_attack,
    "vantrel_drink": vantrel_drink,
    "vantrel_eat": vantrel_eat,
    "vantrel_walk": vantrel_walk,
    "vantrel_wind": vantrel_wind,
    "horse_attack": horse_attack,
    "horse_hit": horse_hit,
    "horse_die": horse_die,
    "wolf_attack": wolf_attack,
    "wolf_hit": wolf_hit,
    "wolf_die": wolf_die,
    "fox_attack": fox_attack,
    "fox_hit": fox_hit,
    "fox_die": fox_die,
    "snake_attack": snake_attack,
    "snake_hit": snake_hit,
    "snake_die": snake_die,
    "boar_attack": boar_attack,
    "boar_hit": boar_hit,
    "boar_die": boar_die,
    "bear_attack": bear_attack,
    "bear_hit": bear_hit,
    "bear_die": bear_die,
    "wild_vantrel_attack": wild_vantrel_attack,
    "wild_vantrel_hit": wild_vantrel_hit,
    "wild_vantrel_die": wild_vantrel_die,
    "unicorn_attack": unicorn_attack,
    "unicorn_hit": unicorn_hit,
    "unicorn_die": unicorn_die,
    "wizard_attack": wizard_attack,
    "wizard_hit": wizard_hit,
    "wizard_die": wizard_die,
    "peasant_attack": peasant_attack,
    "peasant_hit": peasant_hit,
    "peasant_die": peasant_die,
    "ally_tame": ally_tame,
    "ally_baby": ally_baby,
    "ally_bite": ally_bite,
}

# Played by looping sources: they must join end to start without a step.
LOOPS = ("vantrel_walk", "vantrel_wind")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "content", "sound")))
    parser.add_argument("--only", nargs="*", help="clip names to make (default: all)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name, make in SOUNDS.items():
        if args.only and name not in args.only:
            continue
        samples = make()
        if peak(samples) >= 1.0:
            sys.exit(f"{name}: clips")
        if name in LOOPS and wrap_step(samples) > 3 * typical_step(samples) + 1e-3:
            sys.exit(f"{name}: steps by {wrap_step(samples):.3f} at the loop point")
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        size = os.path.getsize(path)
        total += size
        print(f"{name:22s} {len(samples) / RATE:5.2f} s  peak {peak(samples):.2f}  "
              f"loud {loudness(samples):.3f}  {size // 1024} KB")
    print(f"total {total // 1024} KB")
    # The game never lists a folder (a phone's package cannot be listed): it loads the clips this index names.
    with open(os.path.join(args.out, "index.txt"), "w", newline="\n") as index:
        index.writelines(f"{name}.wav\n" for name in sorted(SOUNDS))


if __name__ == "__main__":
    main()
