"""PNG writing and anti-aliased shape drawing for the content generators. Standard library only.

Pictures are lists of layers painted in order; a layer is a shape (a test of a point in the unit square, y up)
and a colour (RGBA 0-255, or a function of the point). Edge pixels are supersampled, so shapes come out with
smooth edges whatever their size. The output depends only on the inputs: the same picture gives the same
bytes.
"""

import argparse
import math
import os
import struct
import zlib


def png(path, width, height, pixel):
    """Writes an RGBA PNG whose pixels come from pixel(x, y) -> (r, g, b, a), row 0 at the top."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    write_rows(path, width, height, rows)


def write_rows(path, width, height, rows):
    """Writes an RGBA PNG from rows already filtered (each row a 0 byte, then width RGBA pixels)."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


# Shapes: functions (x, y) -> bool over the unit square, y up.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rounded_rect(x0, y0, x1, y1, rx, ry=None):
    """A rectangle with elliptical corners of radii rx, ry (ry = rx unless given): in a picture that is not
    square, pass the pixel radius over the width and over the height for round corners."""
    ry = rx if ry is None else ry

    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + rx - x, 0.0, x - (x1 - rx)) / rx
        dy = max(y0 + ry - y, 0.0, y - (y1 - ry)) / ry
        return dx * dx + dy * dy <= 1.0
    return inside


def capsule(ax, ay, bx, by, r):
    """A stroke of half-width r from a to b with round ends."""
    lx, ly = bx - ax, by - ay
    length2 = lx * lx + ly * ly or 1e-12

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * lx + (y - ay) * ly) / length2))
        px, py = ax + lx * t - x, ay + ly * t - y
        return px * px + py * py <= r * r
    return inside


def polyline(points, r):
    return union(*[capsule(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def polygon(points):
    """Even-odd fill of a closed polygon."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs), min(ys), max(xs), max(ys))
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        if x < box[0] or x > box[2] or y < box[1] or y > box[3]:
            return False
        hit = False
        for (x0, y0), (x1, y1) in edges:
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def intersect(*shapes):
    return lambda x, y: all(s(x, y) for s in shapes)


def moved(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def scaled(shape, cx, cy, k):
    """The shape scaled by k about (cx, cy)."""
    return lambda x, y: shape(cx + (x - cx) / k, cy + (y - cy) / k)


# Colours.

def hex_colour(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def shade(colour, k):
    """Lighter for k > 1, darker below."""
    r, g, b, a = colour
    if k >= 1:
        t = min(k - 1, 1.0)
        return (r + (255 - r) * t, g + (255 - g) * t, b + (255 - b) * t, a)
    return (r * k, g * k, b * k, a)


def vertical_gradient(top, bottom, y0=0.0, y1=1.0):
    def colour(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(bottom[i] + (top[i] - bottom[i]) * t for i in range(4))
    return colour


def radial_gradient(cx, cy, r, centre, edge):
    def colour(x, y):
        t = min(1.0, math.hypot(x - cx, y - cy) / r)
        return tuple(centre[i] + (edge[i] - centre[i]) * t for i in range(4))
    return colour


# Painting.

def _sample(layers, x, y):
    # Premultiplied "over" of every layer that covers the point.
    r = g = b = a = 0.0
    for shape, colour in layers:
        if not shape(x, y):
            continue
        c = colour(x, y) if callable(colour) else colour
        ca = c[3] / 255.0
        r = c[0] * ca + r * (1 - ca)
        g = c[1] * ca + g * (1 - ca)
        b = c[2] * ca + b * (1 - ca)
        a = ca + a * (1 - ca)
    return r, g, b, a


def render(path, width, height, layers, samples=4):
    """Paints the layers into a width x height PNG. The unit square spans the picture; a pixel whose corners
    lie in the same layers is taken from its centre, the others are averaged over samples x samples points."""
    def cover(px, py):
        x, y = px / width, 1.0 - py / height
        return tuple(shape(x, y) for shape, _ in layers)

    def at(px, py):
        return _sample(layers, px / width, 1.0 - py / height)

    below = [cover(x, 0) for x in range(width + 1)]
    out = bytearray()
    for y in range(height):
        above, below = below, [cover(x, y + 1) for x in range(width + 1)]
        out.append(0)
        for x in range(width):
            k = above[x]
            if k == above[x + 1] == below[x] == below[x + 1]:
                r, g, b, a = at(x + 0.5, y + 0.5) if any(k) else (0, 0, 0, 0)
            else:
                r = g = b = a = 0.0
                for j in range(samples):
                    for i in range(samples):
                        sr, sg, sb, sa = at(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                        r += sr
                        g += sg
                        b += sb
                        a += sa
                n = samples * samples
                r, g, b, a = r / n, g / n, b / n, a / n
            if a > 0:
                # Back from premultiplied; fully clear pixels stay black so that files compress well.
                out += bytes((min(255, round(r / a)), min(255, round(g / a)), min(255, round(b / a)),
                              min(255, round(a * 255))))
            else:
                out += b"\x00\x00\x00\x00"
    write_rows(path, width, height, bytes(out))


def write_sprites(description, pictures):
    """The command line of a sprite generator: writes each picture of pictures (name -> (width, height,
    picture), where a picture is a pixel function or a list of layers) to <content>/sprites/<name>.png.
    Options: --content DIR (default: the repository's content folder), --only NAME... (a subset)."""
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "content")))
    parser.add_argument("--only", nargs="*", help="names of the pictures to draw (default: all)")
    args = parser.parse_args()
    sprite_dir = os.path.join(args.content, "sprites")
    os.makedirs(sprite_dir, exist_ok=True)
    for name, (w, h, picture) in pictures.items():
        if args.only and name not in args.only:
            continue
        path = os.path.join(sprite_dir, name + ".png")
        if callable(picture):
            png(path, w, h, picture)
        else:
            render(path, w, h, picture)
        print(f"{path}: {w}x{h}, {os.path.getsize(path)} bytes")
