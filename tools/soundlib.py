"""Sound synthesis for the content generators: oscillators, noise, filters, envelopes, mixing, loudness
balancing and 16-bit mono WAV writing. Standard library only.

A sound is a list of floats in -1..1 at RATE frames per second. Everything random takes an explicit seed, so a
generator that only calls these writes the same bytes on every run.
"""
import math
import random
import struct
import wave

RATE = 22050
TAU = 2 * math.pi


def frames(seconds):
    return max(1, int(round(RATE * seconds)))


def silence(seconds):
    return [0.0] * frames(seconds)


def value_at(value, k):
    """A parameter that is either a number or a function of the position k in 0..1."""
    return value(k) if callable(value) else value


_at = value_at


def glide(a, b, curve=1.0):
    """A parameter moving from a to b over the sound; curve > 1 lingers near a, < 1 hurries to b."""
    return lambda k: a + (b - a) * k ** curve


def exp_glide(a, b):
    """A pitch glide that moves by equal musical steps (a and b > 0)."""
    return lambda k: a * (b / a) ** k


# Oscillators. `freq` may be a function of position; `vibrato` is (rate Hz, depth as a share of the pitch);
# `jitter` adds a slow random wander of the pitch (a share), which makes voices sound less like instruments.


def _pitch_track(freq, count, vibrato=None, jitter=0.0, seed=0):
    rng = random.Random(seed)
    wander, target = 0.0, 0.0
    out = []
    for i in range(count):
        k = i / count
        f = _at(freq, k)
        if vibrato:
            rate, depth = vibrato
            f *= 1 + _at(depth, k) * math.sin(TAU * _at(rate, k) * i / RATE)
        if jitter:
            if i % 220 == 0:
                target = rng.uniform(-1, 1)
            wander += (target - wander) * 0.01
            f *= 1 + jitter * wander
        out.append(max(f, 1.0))
    return out


def sine(freq, seconds, harmonics=((1, 1.0),), vibrato=None, jitter=0.0, seed=0, phase=0.0):
    """A sum of sine partials (multiple of the pitch, weight) following one pitch track."""
    count = frames(seconds)
    out = []
    for f in _pitch_track(freq, count, vibrato, jitter, seed):
        phase += TAU * f / RATE
        s = 0.0
        for h, w in harmonics:
            if f * h < RATE / 2:
                s += w * math.sin(phase * h)
        out.append(s)
    return out


def _blep(t, dt):
    # Polynomial correction around a saw's jump, so low voices do not alias into a whistle.
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def buzz(freq, seconds, vibrato=None, jitter=0.0, seed=0):
    """A band-limited sawtooth: the raw material of throats, to be shaped with formants()."""
    count = frames(seconds)
    out, t = [], 0.0
    for f in _pitch_track(freq, count, vibrato, jitter, seed):
        dt = f / RATE
        out.append(2.0 * t - 1.0 - _blep(t, dt))
        t += dt
        if t >= 1.0:
            t -= 1.0
    return out


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(seconds))]


def crackle(seconds, density, seed):
    """Sparse random clicks of random height: fire, splinters, static."""
    rng = random.Random(seed)
    p = density / RATE
    return [rng.uniform(-1.0, 1.0) if rng.random() < p else 0.0 for _ in range(frames(seconds))]


# Filters: biquads after the usual cookbook forms. `freq` and `q` may be functions of position; the
# coefficients are refreshed every few frames, which is smooth enough for sweeps.

_BLOCK = 32


def _coefficients(kind, f, q):
    f = min(max(f, 10.0), RATE * 0.45)
    w0 = TAU * f / RATE
    cw, alpha = math.cos(w0), math.sin(w0) / (2 * q)
    if kind == "low":
        b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
    elif kind == "high":
        b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
    else:  # band, 0 dB at the centre
        b = (alpha, 0.0, -alpha)
    a0 = 1 + alpha
    return b[0] / a0, b[1] / a0, b[2] / a0, -2 * cw / a0, (1 - alpha) / a0


def _biquad(kind, samples, freq, q, passes=1):
    # With passes=2 the filter runs over the sound twice and keeps the second pass: the state it ends with
    # is the state it starts with, so a looped sound stays continuous across the seam.
    n = len(samples)
    x1 = x2 = y1 = y2 = 0.0
    out = [0.0] * n
    for _ in range(passes):
        for start in range(0, n, _BLOCK):
            k = start / n
            b0, b1, b2, a1, a2 = _coefficients(kind, _at(freq, k), _at(q, k))
            for i in range(start, min(start + _BLOCK, n)):
                x = samples[i]
                y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
                x2, x1, y2, y1 = x1, x, y1, y
                out[i] = y
    return out


def lowpass(samples, freq, q=0.707, passes=1):
    return _biquad("low", samples, freq, q, passes)


def highpass(samples, freq, q=0.707, passes=1):
    return _biquad("high", samples, freq, q, passes)


def bandpass(samples, freq, q=1.0, passes=1):
    return _biquad("band", samples, freq, q, passes)


def formants(samples, bands, passes=1):
    """Parallel band-passes (centre, q, gain): a throat or a mouth shaping a buzz or a breath into a vowel.
    Centres may glide, which moves the vowel."""
    out = [0.0] * len(samples)
    for freq, q, gain in bands:
        for i, s in enumerate(bandpass(samples, freq, q, passes)):
            out[i] += gain * s
    return out


# Vowel formants (first three), the shapes voices are made of.
VOWELS = {
    "a": ((800, 5, 1.0), (1200, 6, 0.5), (2500, 8, 0.2)),
    "o": ((500, 5, 1.0), (900, 6, 0.4), (2400, 8, 0.1)),
    "u": ((330, 5, 1.0), (800, 6, 0.3), (2300, 8, 0.08)),
    "uh": ((640, 5, 1.0), (1200, 6, 0.45), (2400, 8, 0.15)),
    "e": ((500, 5, 1.0), (1800, 7, 0.5), (2500, 8, 0.25)),
    "i": ((300, 5, 1.0), (2200, 8, 0.4), (3000, 9, 0.2)),
}


def vowel(name, shift=1.0):
    return tuple((f * shift, q, g) for f, q, g in VOWELS[name])


def vowel_glide(first, second, shift=1.0):
    """Formant bands that move from one vowel to another over the sound."""
    return tuple((glide(fa * shift, fb * shift), q, (ga + gb) / 2)
                 for (fa, q, ga), (fb, _, gb) in zip(VOWELS[first], VOWELS[second]))


# Envelopes and shaping.


def shape(samples, gain):
    """Multiplies by gain(k), k the position in 0..1."""
    n = len(samples)
    return [s * gain(i / n) for i, s in enumerate(samples)]


def adsr(samples, attack, decay=0.0, sustain=1.0, release=0.0):
    """Attack, decay and release in seconds; sustain a level. The release ends the sound."""
    n = len(samples)
    a, d, r = frames(attack), frames(decay) if decay else 0, frames(release) if release else 0
    out = []
    for i, s in enumerate(samples):
        if i < a:
            g = i / a
        elif d and i < a + d:
            g = 1 - (1 - sustain) * (i - a) / d
        else:
            g = sustain
        left = n - 1 - i
        if r and left < r:
            g *= left / r
        out.append(s * g)
    return out


def pluck(samples, attack=0.003, power=2.0):
    """A quick rise and a fall to silence at the end: the envelope of hits and calls."""
    a = max(1, frames(attack))
    n = len(samples)
    return [s * min(1.0, i / a) * (1 - i / n) ** power for i, s in enumerate(samples)]


def swell(samples, peak=0.3, power=1.5):
    """Rises to full at `peak` (a share of the length), then falls to nothing."""
    def g(k):
        if k < peak:
            return (k / peak) ** power
        return ((1 - k) / (1 - peak)) ** power
    return shape(samples, g)


def tremolo(samples, rate, depth, phase=0.0):
    """Amplitude wobble; fast (30-60 Hz) and deep it turns a tone into a rasp or a purr."""
    return [s * (1 - depth * (0.5 + 0.5 * math.sin(TAU * _at(rate, i / len(samples)) * i / RATE + phase)))
            for i, s in enumerate(samples)]


def drive(samples, amount):
    """Soft saturation: more amount, rougher."""
    norm = math.tanh(amount)
    return [math.tanh(amount * s) / norm for s in samples]


def fade_edges(samples, seconds=0.004):
    """A short fade at both ends, so nothing starts or stops with a click."""
    n = len(samples)
    m = min(frames(seconds), n // 2)
    out = list(samples)
    for i in range(m):
        g = i / m
        out[i] *= g
        out[n - 1 - i] *= g
    return out


def gain(samples, g):
    return [s * g for s in samples]


# Mixing.


def mix(track, part, at=0.0, level=1.0):
    """Adds part into track starting at `at` seconds, growing the track as needed. Returns the track."""
    start = int(round(RATE * at))
    if len(track) < start + len(part):
        track.extend([0.0] * (start + len(part) - len(track)))
    for i, s in enumerate(part):
        track[start + i] += level * s
    return track


def sequence(*parts, gap=0.0):
    track = []
    for n, part in enumerate(parts):
        if n and gap:
            track.extend(silence(gap))
        track.extend(part)
    return track


def blend(a, b, level_a=1.0, level_b=1.0):
    n = max(len(a), len(b))
    a = a + [0.0] * (n - len(a))
    b = b + [0.0] * (n - len(b))
    return [level_a * x + level_b * y for x, y in zip(a, b)]


# Loudness. Short game sounds are judged by their loudest moment, so the level measure is the RMS of the
# loudest 50 ms window; balance() brings a sound to a target on that measure and keeps its peak under a
# ceiling with a gentle limiter, so no kind shouts over another and nothing clips.


def peak(samples):
    return max((abs(s) for s in samples), default=0.0)


def loudness(samples, window=0.05):
    w = frames(window)
    if len(samples) <= w:
        return math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))
    acc = sum(s * s for s in samples[:w])
    best = acc
    for i in range(w, len(samples)):
        acc += samples[i] * samples[i] - samples[i - w] * samples[i - w]
        best = max(best, acc)
    return math.sqrt(max(best, 0.0) / w)


def limit(samples, ceiling=0.9, knee=0.7):
    """Leaves everything under knee × ceiling alone and bends louder samples smoothly toward the ceiling."""
    start = knee * ceiling
    room = ceiling - start
    out = []
    for s in samples:
        a = abs(s)
        if a > start:
            a = start + room * math.tanh((a - start) / room)
            s = math.copysign(a, s)
        out.append(s)
    return out


def balance(samples, level, ceiling=0.9):
    """Scales to the loudness `level`, limits the peaks to `ceiling` and fades the edges."""
    current = loudness(samples)
    if current > 0:
        samples = gain(samples, level / current)
    return fade_edges(limit(samples, ceiling))


def wrap_step(samples):
    """The jump from the last frame back to the first, as a looping source plays it."""
    return abs(samples[0] - samples[-1]) if samples else 0.0


def typical_step(samples):
    """The mean change from one frame to the next: what a seam is measured against."""
    if len(samples) < 2:
        return 0.0
    return sum(abs(samples[i] - samples[i - 1]) for i in range(1, len(samples))) / (len(samples) - 1)


def write_wav(path, samples, rate=RATE):
    """16-bit mono PCM. Values are clamped, so a stray overshoot is a flat top rather than a wrap-around."""
    data = struct.pack("<%dh" % len(samples), *(int(round(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)
