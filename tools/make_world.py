#!/usr/bin/env python3
"""Writes the survival world: content/templates/World.json (the whole world as one template, added to a scene
with {"template": "World"}), its height fields content/terrain/world_*.json, its models
content/models/world_*.json, its sky content/skies/world_day.json and a scene to look at it alone,
content/scenes/world_preview.json.

Run from the repository root; the output is committed. Deterministic for a given --seed and parameters; the
layout (lakes, river, farm, landmarks) is designed by hand and the seed shapes the ground and the scatter.

Ground kinds and physics layers (the game tells ground apart only by layer):
  layer 12 "soft ground": meadow, forest floor, shore and the lake and river beds. Every walker counts it as
    ground (allies only count this one) and grazing animals spawn on it.
  layer 23 "rock": the rock crust over crags and mountain slopes, and every tree, boulder and building. Fireballs
    stop on it, the player stands on it, predators spawn on the rock crust. Trees, boulders and buildings carry
    NoSpawnGround, so the population never puts a creature on a roof, a canopy or a boulder.
The ground is one height grid cut into tiles, each a TerrainCollider + TerrainRenderer on layer 12. Rock and
forest floor are drawn (and rock collides) as "crust" tiles over the same grid: raised a little where the kind
is, sunk under the ground elsewhere, so a kind needs no colour of its own in the ground's height bands and a
downward ray over rock hits layer 23 first. All water stands at one level, 0 m, so one flat surface serves every
lake and the river, and the ground's height bands give the shore its sand. The World object is lowered so that
the ground at the start, near the middle, is at height 0.
"""
import argparse
import glob
import json
import math
import os
import random

WATER_LEVEL = 0.0
RIVER_BANK = 0.2  # rise per metre of the river's banks
ROCK_RAISE, ROCK_SINK = 0.35, 1.2
FOREST_RAISE, FOREST_SINK = 0.12, 0.8
GROUND_LAYER, ROCK_LAYER, WATER_LAYER = 12, 23, 4
NO_SPAWN = {"type": "NoSpawnGround"}
# A single apple or mushroom goes when eaten and grows back a while later.
REGROWS = {"type": "FoodRespawn", "respawn_time": 90}
# Drawing only: clouds on a layer of their own, so the camera can draw props nearer than the sky.
CLOUD_LAYER = 1
PLAYER_LAYER = 8
GROUND_MASK = (1 << GROUND_LAYER) | (1 << ROCK_LAYER)

GROUND_BANDS = [(-100, "#9a9170"), (-0.35, "#c9ba86"), (0.25, "#d8c894"), (0.8, "#8ab05d"), (2.2, "#82aa58"),
                (3.4, "#87ad5b"), (4.6, "#7ca454"), (5.8, "#81a757"), (7.2, "#769f51"), (8.8, "#7ba254"),
                (10.5, "#71994d"), (13, "#7a9a50"), (17, "#819851"), (22, "#879655"), (28, "#8a9459"),
                (36, "#8e8f6d"), (48, "#8d8a82"), (88, "#eef2f5")]
FOREST_BANDS = [(-100, "#5b8a3f"), (6, "#54813b"), (16, "#4f7a3a"), (30, "#587a42")]
ROCK_BANDS = [(-100, "#8b867c"), (12, "#938d83"), (30, "#9a958c"), (55, "#a39f97"), (72, "#aaa7a1"),
              (86, "#eef2f5")]



class Noise:
    """Gradient noise with its own permutation, so the world repeats for a seed."""

    def __init__(self, seed):
        rng = random.Random(seed)
        p = list(range(256))
        for i in range(255, 0, -1):
            j = int(rng.random() * (i + 1))
            p[i], p[j] = p[j], p[i]
        self.p = p + p
        self.g = [(math.cos(2 * math.pi * k / 16), math.sin(2 * math.pi * k / 16)) for k in range(16)]

    def __call__(self, x, y):
        xi, yi = math.floor(x), math.floor(y)
        xf, yf = x - xi, y - yi
        xi &= 255
        yi &= 255
        p, g = self.p, self.g

        def dot(ix, iy, dx, dy):
            gx, gy = g[p[p[ix] + iy] & 15]
            return gx * dx + gy * dy

        u = xf * xf * xf * (xf * (xf * 6 - 15) + 10)
        v = yf * yf * yf * (yf * (yf * 6 - 15) + 10)
        a = dot(xi, yi, xf, yf)
        b = dot(xi + 1, yi, xf - 1, yf)
        c = dot(xi, yi + 1, xf, yf - 1)
        d = dot(xi + 1, yi + 1, xf - 1, yf - 1)
        return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v

    def fbm(self, x, y, octaves):
        total, amp, norm = 0.0, 1.0, 0.0
        for o in range(octaves):
            total += amp * self(x + o * 17.3, y - o * 9.1)
            norm += amp
            amp *= 0.5
            x *= 2.03
            y *= 2.03
        return total / norm

    def ridged(self, x, y, octaves):
        total, amp, norm = 0.0, 1.0, 0.0
        for o in range(octaves):
            r = 1.0 - abs(self(x + o * 31.7, y + o * 5.3)) * 1.6
            total += amp * max(r, 0.0) ** 2
            norm += amp
            amp *= 0.5
            x *= 2.1
            y *= 2.1
        return total / norm


def smoothstep(a, b, x):
    t = min(max((x - a) / (b - a), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def bank(d, slope):
    """Ground height d metres from the water's edge: a gentle shore, then valley sides that steepen until they
    meet any natural ground, so that carving never leaves a step."""
    return d * slope + max(0.0, d - 30) ** 2 * 0.02


def lerp(a, b, t):
    return a + (b - a) * t



class Lake:
    def __init__(self, name, x, z, a, b, angle, depth):
        self.name, self.x, self.z, self.a, self.b, self.angle, self.depth = name, x, z, a, b, angle, depth

    def q(self, noise, x, z):
        """Normalised distance from the middle: below 1 is water; the shore wanders with noise."""
        c, s = math.cos(math.radians(self.angle)), math.sin(math.radians(self.angle))
        dx, dz = x - self.x, z - self.z
        u, v = dx * c + dz * s, -dx * s + dz * c
        q = math.sqrt((u / self.a) ** 2 + (v / self.b) ** 2)
        return q * (1 + 0.16 * noise(x / 45 + 40, z / 45 + 40))

    def radius(self):
        return (self.a + self.b) / 2


class Site:
    """A levelled spot for a building or a clearing."""

    def __init__(self, name, x, z, radius, fade=14.0):
        self.name, self.x, self.z, self.radius, self.fade = name, x, z, radius, fade
        self.height = None


def catmull_rom(points, step):
    out = []
    pts = [points[0]] + points + [points[-1]]
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        n = max(1, int(math.dist(p1, p2) / step))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[d]) + (-p0[d] + p2[d]) * t + (2 * p0[d] - 5 * p1[d] + 4 * p2[d] - p3[d]) * t2
                                    + (-p0[d] + 3 * p1[d] - 3 * p2[d] + p3[d]) * t3) for d in range(2)))
    out.append(points[-1])
    return out



class WorldGen:
    """The height grid, what kind of ground each sample is, and the bookkeeping of what has been placed."""

    def __init__(self, seed, tiles, tile_cells, cell):
        self.rng = random.Random(seed * 7919 + 17)
        self.n = [Noise(seed * 101 + k) for k in range(10)]
        self.tiles, self.tile_cells, self.cell = tiles, tile_cells, cell
        self.cells = tiles * tile_cells
        self.size = self.cells * cell
        self.half = self.size / 2
        self.verts = self.cells + 1
        # The layout is drawn for a 1024 m square and stretches with the size; lakes and sites keep their shape.
        u = self.u = self.half / 512
        j = lambda v: (v + (self.rng.random() - 0.5) * 16) * u
        self.lakes = [Lake("Lake_West", -230 * u, 90 * u, 95, 65, 15, 3.2),
                      Lake("Lake_NorthEast", 190 * u, 250 * u, 55, 38, -25, 2.6),
                      Lake("Lake_SouthEast", 265 * u, -335 * u, 62, 42, 30, 2.8), Lake("Pond", -42, 30, 14, 10, 35, 1.6)]
        control = [(-230 * u, 90 * u), (-178 * u, 48 * u), (j(-150), -4 * u), (-98 * u, j(-28)), (j(-62), -78 * u),
                   (0, -96 * u), (j(38), -142 * u), (98 * u, j(-152)), (j(140), -200 * u), (200 * u, j(-228)),
                   (j(232), -290 * u), (265 * u, -335 * u)]
        self.river = catmull_rom(control, 4.0)
        self.river_half_width = 7.0
        far = lambda name, x, z, r: Site(name, x * u, z * u, r)
        self.sites = [Site("Start", 0, 0, 9, 22), Site("Farmhouse", 34, 32, 9), Site("Barn", 60, 52, 11),
                      Site("Well", 46, 16, 3), Site("Orchard", 14, 58, 14), Site("Windmill", -72, 64, 6),
                      far("HuntersCabin", -175, 235, 8), far("Watchtower", 262, -70, 7), far("Ruins", -120, -300, 13)]

    # world position of grid vertex (i, k)
    def vx(self, i):
        return -self.half + i * self.cell

    def natural(self, x, z):
        n = self.n
        h = 4.8 + 4.6 * n[0].fbm(x / 130, z / 130, 4) + 1.4 * n[1].fbm(x / 35, z / 35, 2)
        u = self.u
        hill_mask = smoothstep(40, 220 * u, math.hypot(x, z))
        hills = max(0.0, n[2].fbm(x / 200, z / 200, 3) + 0.2) * 40 * hill_mask
        r = (abs(x) ** 4 + abs(z) ** 4) ** 0.25
        rim = smoothstep(340 * u, 505 * u, r + 40 * n[3].fbm(x / 120, z / 120, 2))
        north = smoothstep(-200 * u, 420 * u, z)
        mountain = rim * (22 + 95 * n[4].ridged(x / 140, z / 140, 4) * (0.45 + 0.75 * north))
        return max(h, 1.3) + hills + mountain

    def build_heights(self):
        V = self.verts
        H = [[self.natural(self.vx(i), self.vx(k)) for i in range(V)] for k in range(V)]
        for s in self.sites:
            s.height = max(self.sample(H, s.x, s.z), 1.6)
        for k in range(V):
            z = self.vx(k)
            for i in range(V):
                x = self.vx(i)
                h = H[k][i]
                for s in self.sites:
                    d = math.hypot(x - s.x, z - s.z)
                    if d < s.radius + s.fade:
                        h = lerp(s.height, h, smoothstep(s.radius, s.radius + s.fade, d))
                for lake in self.lakes:
                    q = lake.q(self.n[5], x, z)
                    h = min(h, -lake.depth * (1 - q * q) if q < 1 else bank((q - 1) * lake.radius(), 0.14))
                H[k][i] = h
        self.carve_river(H)
        self.H = H

    def carve_river(self, H):
        w = self.river_half_width
        reach = 130.0
        best = [[1e9] * self.verts for _ in range(self.verts)]
        for (ax, az), (bx, bz) in zip(self.river, self.river[1:]):
            lo_i = max(0, int((min(ax, bx) - reach + self.half) / self.cell))
            hi_i = min(self.verts - 1, int((max(ax, bx) + reach + self.half) / self.cell) + 1)
            lo_k = max(0, int((min(az, bz) - reach + self.half) / self.cell))
            hi_k = min(self.verts - 1, int((max(az, bz) + reach + self.half) / self.cell) + 1)
            dx, dz = bx - ax, bz - az
            ll = dx * dx + dz * dz or 1e-9
            for k in range(lo_k, hi_k + 1):
                z = self.vx(k)
                row = best[k]
                for i in range(lo_i, hi_i + 1):
                    x = self.vx(i)
                    t = min(max(((x - ax) * dx + (z - az) * dz) / ll, 0.0), 1.0)
                    d = math.hypot(x - ax - t * dx, z - az - t * dz)
                    if d < row[i]:
                        row[i] = d
        for k in range(self.verts):
            for i in range(self.verts):
                d = best[k][i]
                if d < reach:
                    x = self.vx(i)
                    ww = w * (1 + 0.15 * self.n[6](x / 40, self.vx(k) / 40))
                    H[k][i] = min(H[k][i], -1.4 * (1 - (d / ww) ** 2) if d < ww else bank(d - ww, RIVER_BANK))

    def sample(self, H, x, z):
        gx = min(max((x + self.half) / self.cell, 0), self.cells - 1e-6)
        gz = min(max((z + self.half) / self.cell, 0), self.cells - 1e-6)
        i, k = int(gx), int(gz)
        fx, fz = gx - i, gz - k
        return ((H[k][i] * (1 - fx) + H[k][i + 1] * fx) * (1 - fz) + (H[k + 1][i] * (1 - fx) + H[k + 1][i + 1] * fx) * fz)

    def height(self, x, z):
        """Ground height under a point, on the rock crust where there is rock."""
        h = self.sample(self.H, x, z)
        i, k = self.vertex_of(x, z)
        return h + ROCK_RAISE if self.rock[k][i] else h

    def vertex_of(self, x, z):
        i = min(max(int(round((x + self.half) / self.cell)), 0), self.cells)
        k = min(max(int(round((z + self.half) / self.cell)), 0), self.cells)
        return i, k

    def slope(self, i, k):
        H, V, c = self.H, self.verts, self.cell
        dx = (H[k][min(i + 1, V - 1)] - H[k][max(i - 1, 0)]) / (2 * c)
        dz = (H[min(k + 1, V - 1)][i] - H[max(k - 1, 0)][i]) / (2 * c)
        return math.hypot(dx, dz)

    def water_distance(self):
        """Metres from every vertex to the nearest water (two-pass chamfer)."""
        V, c = self.verts, self.cell
        inf = 1e9
        D = [[0.0 if self.H[k][i] < WATER_LEVEL + 0.05 else inf for i in range(V)] for k in range(V)]
        diag = c * math.sqrt(2)
        for k in range(V):
            for i in range(V):
                d = D[k][i]
                if i > 0: d = min(d, D[k][i - 1] + c)
                if k > 0:
                    d = min(d, D[k - 1][i] + c)
                    if i > 0: d = min(d, D[k - 1][i - 1] + diag)
                    if i < V - 1: d = min(d, D[k - 1][i + 1] + diag)
                D[k][i] = d
        for k in range(V - 1, -1, -1):
            for i in range(V - 1, -1, -1):
                d = D[k][i]
                if i < V - 1: d = min(d, D[k][i + 1] + c)
                if k < V - 1:
                    d = min(d, D[k + 1][i] + c)
                    if i < V - 1: d = min(d, D[k + 1][i + 1] + diag)
                    if i > 0: d = min(d, D[k + 1][i - 1] + diag)
                D[k][i] = d
        self.wdist = D

    def near_site(self, x, z, margin):
        return any(math.hypot(x - s.x, z - s.z) < s.radius + margin for s in self.sites)

    def classify(self):
        V = self.verts
        rock = [[False] * V for _ in range(V)]
        forest = [[False] * V for _ in range(V)]
        for k in range(V):
            z = self.vx(k)
            for i in range(V):
                x = self.vx(i)
                h, s, wd = self.H[k][i], self.slope(i, k), self.wdist[k][i]
                if wd < 10 or self.near_site(x, z, 6):
                    continue
                crag = s > 0.68 + 0.12 * self.n[7](x / 60, z / 60) or h > 56 + 10 * self.n[7](x / 80 + 9, z / 80)
                if crag:
                    rock[k][i] = True
                    continue
                f = self.n[8].fbm(x / 210, z / 210, 3) + 0.25 * self.n[9](x / 55, z / 55)
                near_start = math.hypot(x, z) < 75
                if f > 0.08 and 1.6 < h < 44 and s < 0.5 and wd > 9 and not near_start and not self.near_site(x, z, 14):
                    forest[k][i] = True
        self.rock, self.forest = self.drop_specks(self.cleanup(rock), 16), self.drop_specks(self.cleanup(forest), 24)

    def drop_specks(self, mask, least):
        """Clears patches of fewer than `least` vertices: a lone slab of crust reads as litter, not as a crag."""
        for patch in patches(mask, self.verts):
            if len(patch) < least:
                for i, k in patch:
                    mask[k][i] = False
        return mask

    def cleanup(self, mask):
        V = self.verts
        for _ in range(2):
            out = [row[:] for row in mask]
            for k in range(1, V - 1):
                for i in range(1, V - 1):
                    n = mask[k - 1][i] + mask[k + 1][i] + mask[k][i - 1] + mask[k][i + 1]
                    if mask[k][i] and n <= 1:
                        out[k][i] = False
                    elif not mask[k][i] and n >= 3:
                        out[k][i] = True
            mask = out
        return mask


    def tile_objects(self, terrain_files):
        objs = []
        T, C = self.tiles, self.tile_cells
        for tk in range(T):
            for ti in range(T):
                i0, k0 = ti * C, tk * C
                name = f"x{ti}_z{tk}"
                corner = [round(self.vx(i0), 2), 0, round(self.vx(k0), 2)]
                field = f"world_ground_{name}"
                terrain_files[field] = self.field(i0, k0, C, C, lambda i, k: self.H[k][i])
                # Ground that a crust always covers (all four corners raised under one kind) is not drawn.
                covered = lambda i, k: any(m[k][i] and m[k][i + 1] and m[k + 1][i] and m[k + 1][i + 1]
                                           for m in (self.rock, self.forest))
                runs = self.drawn_runs(i0, k0, C, C, lambda i, k: not covered(i, k))
                renderer = {"type": "TerrainRenderer", "height_field": field, "layers": bands(GROUND_BANDS)}
                if runs:
                    renderer["drawn_cells"] = runs
                objs.append(obj(f"Ground_{name}", layer=GROUND_LAYER, position=corner, components=[
                    {"type": "TerrainCollider", "height_field": field}, renderer]))
        for kind, mask, raise_, sink, layer, band, collide in [
                ("Rock", self.rock, ROCK_RAISE, ROCK_SINK, ROCK_LAYER, ROCK_BANDS, True),
                ("ForestFloor", self.forest, FOREST_RAISE, FOREST_SINK, GROUND_LAYER, FOREST_BANDS, False)]:
            for tk in range(T):
                for ti in range(T):
                    box = self.crop(mask, ti * C, tk * C, C)
                    if not box:
                        continue
                    i0, k0, w, d = box
                    name = f"x{ti}_z{tk}"
                    field = f"world_{kind.lower()}_{name}"
                    terrain_files[field] = self.field(
                        i0, k0, w, d, lambda i, k, m=mask, r=raise_, s=sink: self.H[k][i] + (r if m[k][i] else -s))
                    comps = [{"type": "TerrainCollider", "height_field": field}] if collide else []
                    renderer = {"type": "TerrainRenderer", "height_field": field, "layers": bands(band)}
                    # Where the crust is sunk at every corner it lies under the ground: not drawn.
                    runs = self.drawn_runs(i0, k0, w, d, lambda i, k, m=mask: m[k][i] or m[k][i + 1] or m[k + 1][i] or m[k + 1][i + 1])
                    if runs:
                        renderer["drawn_cells"] = runs
                    comps.append(renderer)
                    objs.append(obj(f"{kind}_{name}", layer=layer, position=[round(self.vx(i0), 2), 0, round(self.vx(k0), 2)],
                                    components=comps))
        return objs

    @staticmethod
    def drawn_runs(i0, k0, w, d, drawn):
        """Runs of cells, rows along +X, alternately drawn and not, starting with drawn; [] when all are."""
        runs, current, length = [], True, 0
        for k in range(k0, k0 + d):
            for i in range(i0, i0 + w):
                if drawn(i, k) == current:
                    length += 1
                else:
                    runs.append(length)
                    current, length = not current, 1
        if not current:
            runs.append(length)
        return runs

    def crop(self, mask, i0, k0, C):
        """The part of a tile that holds the kind, on even vertices so its diagonals match the ground's."""
        ks = [k for k in range(k0, k0 + C + 1) if any(mask[k][i0:i0 + C + 1])]
        if not ks:
            return None
        is_ = [i for i in range(i0, i0 + C + 1) if any(mask[k][i] for k in ks)]
        lo_i, hi_i = max(i0, (min(is_) - 1) // 2 * 2), min(i0 + C, (max(is_) + 2) // 2 * 2)
        lo_k, hi_k = max(k0, (min(ks) - 1) // 2 * 2), min(k0 + C, (max(ks) + 2) // 2 * 2)
        if hi_i - lo_i < 2 or hi_k - lo_k < 2:
            return None
        return lo_i, lo_k, hi_i - lo_i, hi_k - lo_k

    def field(self, i0, k0, w, d, height):
        return {"width": w, "depth": d, "cell_size": self.cell,
                "heights": [round(height(i, k), 2) for k in range(k0, k0 + d + 1) for i in range(i0, i0 + w + 1)]}


    def free(self, x, z, r):
        """Whether a circle of radius r touches nothing placed so far."""
        cx, cz = int((x + self.half) // 16), int((z + self.half) // 16)
        reach = int(math.ceil((r + self.widest) / 16))
        for gz in range(cz - reach, cz + reach + 1):
            for gx in range(cx - reach, cx + reach + 1):
                for (px, pz, pr) in self.occupied.get((gx, gz), ()):
                    if math.hypot(px - x, pz - z) < pr + r:
                        return False
        return True

    def occupy(self, x, z, r):
        self.widest = max(self.widest, r)
        key = (int((x + self.half) // 16), int((z + self.half) // 16))
        self.occupied.setdefault(key, []).append((x, z, r))

    def inside(self, x, z, margin=12):
        return abs(x) < self.half - margin and abs(z) < self.half - margin

    def info(self, x, z):
        i, k = self.vertex_of(x, z)
        return self.H[k][i], self.slope(i, k), self.wdist[k][i], self.rock[k][i], self.forest[k][i]

    def forest_edge(self, x, z):
        """Whether forest is within a few metres."""
        i, k = self.vertex_of(x, z)
        r = 3
        for kk in range(max(k - r, 0), min(k + r, self.cells) + 1):
            for ii in range(max(i - r, 0), min(i + r, self.cells) + 1):
                if self.forest[kk][ii]:
                    return True
        return False

    def pick(self, seq):
        return seq[int(self.rng.random() * len(seq))]



def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if position is not None:
        o["position"] = [round(v, 2) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 1) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 3) for v in scale] if isinstance(scale, (list, tuple)) else round(scale, 3)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def bands(table):
    return [{"from_height": h, "color": c} for h, c in table]


def part(shape, position, scale, color, rotation=None, segments=None):
    p = {"shape": shape, "position": [round(v, 2) for v in position], "scale": [round(v, 3) for v in scale],
         "color": color}
    if rotation and any(rotation):
        p["rotation"] = [round(v, 1) for v in rotation]
    if segments:
        p["segments"] = segments
    return p


def rotate(dx, dz, yaw):
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return dx * c + dz * s, -dx * s + dz * c


def food(kind, values, **extra):
    return dict({"type": "Food", "type_of_food": kind, "values": [{"type": t, "value": v} for t, v in values]}, **extra)



PINE_GREENS = [("#2d6a3b", "#35793f", "#3f8a48"), ("#2a5f3a", "#316d3d", "#3a7c45"), ("#336f36", "#3c7e3c", "#478e43")]
OAK_GREENS = [("#4e8d39", "#5b9c41"), ("#588f3a", "#66a045"), ("#477f35", "#54903c"), ("#6a9a3c", "#78a944")]
BIRCH_GREENS = [("#86bf52", "#78b24a"), ("#93c45a", "#84b650")]


def pine_parts(x, y, z, s, yaw, rng):
    g = PINE_GREENS[int(rng.random() * len(PINE_GREENS))]
    r = [0, yaw, 0]
    return [part("Cylinder", (x, y + 1.0 * s, z), (0.34 * s, 1.0 * s, 0.34 * s), "#6b4a2b", r, 5),
            part("Cone", (x, y + 2.7 * s, z), (2.7 * s, 2.6 * s, 2.7 * s), g[0], r, 7),
            part("Cone", (x, y + 4.1 * s, z), (2.1 * s, 2.2 * s, 2.1 * s), g[1], [0, yaw + 25, 0], 7),
            part("Cone", (x, y + 5.4 * s, z), (1.35 * s, 1.8 * s, 1.35 * s), g[2], [0, yaw + 50, 0], 6)], 6.3 * s, 0.55 * s


def oak_parts(x, y, z, s, yaw, rng):
    g = OAK_GREENS[int(rng.random() * len(OAK_GREENS))]
    ox, oz = rotate(1.0 * s, 0.4 * s, yaw)
    px, pz = rotate(-0.8 * s, -0.6 * s, yaw)
    return [part("Cylinder", (x, y + 1.3 * s, z), (0.42 * s, 1.3 * s, 0.42 * s), "#6e4c2e", [0, yaw, 0], 6),
            part("Sphere", (x, y + 3.7 * s, z), (3.8 * s, 3.0 * s, 3.6 * s), g[0], [8, yaw, 0], 6),
            part("Sphere", (x + ox, y + 3.2 * s, z + oz), (2.4 * s, 2.0 * s, 2.4 * s), g[1], [0, yaw + 30, 12], 5),
            part("Sphere", (x + px, y + 4.3 * s, z + pz), (2.2 * s, 1.9 * s, 2.2 * s), g[1], [0, yaw + 70, -10], 5)], 5.2 * s, 0.5 * s


def birch_parts(x, y, z, s, yaw, rng):
    g = BIRCH_GREENS[int(rng.random() * len(BIRCH_GREENS))]
    ox, oz = rotate(0.5 * s, 0.2 * s, yaw)
    return [part("Cylinder", (x, y + 1.6 * s, z), (0.26 * s, 1.6 * s, 0.26 * s), "#e6e1d6", [0, yaw, 0], 5),
            part("Cylinder", (x, y + 1.1 * s, z), (0.28 * s, 0.1 * s, 0.28 * s), "#3c3a36", [0, yaw, 0], 5),
            part("Sphere", (x, y + 4.1 * s, z), (2.8 * s, 3.6 * s, 2.8 * s), g[0], [0, yaw, 0], 6),
            part("Sphere", (x + ox, y + 3.1 * s, z + oz), (2.0 * s, 2.2 * s, 2.0 * s), g[1], [0, yaw + 40, 0], 5)], 5.9 * s, 0.35 * s


class _First:
    """Stands in for the generator's random source where a tree's first colours are wanted."""
    def random(self):
        return 0.0


TREE_MAKERS = {"Pine": pine_parts, "Oak": oak_parts, "Birch": birch_parts}
# The part whose green tells a tree's colours apart.
TREE_CROWN = {"Pine": 1, "Oak": 1, "Birch": 2}
# Past this the light model is drawn: a tree is then a few dozen pixels tall on a phone.
TREE_LOD_DISTANCE = 70


def hex_rgb(c):
    return [int(c[i:i + 2], 16) / 255 for i in (1, 3, 5)]


def tree_models():
    """Each kind of tree at the origin, at scale 1 and unturned, and its light model for far away."""
    models = {}
    for kind, maker in TREE_MAKERS.items():
        parts, _, _ = maker(0, 0, 0, 1.0, 0, _First())
        models[f"world_{kind.lower()}"] = {"parts": parts}
        trunk = dict(parts[0], segments=3)
        if kind == "Pine":
            far = [trunk, part("Cone", (0, 2.7, 0), (2.7, 2.6, 2.7), parts[1]["color"], None, 5),
                   part("Cone", (0, 4.6, 0), (1.9, 2.9, 1.9), parts[2]["color"], [0, 36, 0], 5)]
        else:
            crown = parts[TREE_CROWN[kind]]
            far = [trunk, dict(crown, segments=5, scale=[round(v * 1.1, 3) for v in crown["scale"]])]
        models[f"world_{kind.lower()}_far"] = {"parts": far}
    return models


def tree_instance(kind, parts, scale, yaw):
    """The drawn copy of a tree whose parts a maker gave: its kind's model, tinted from the first greens."""
    base = TREE_MAKERS[kind](0, 0, 0, 1.0, 0, _First())[0]
    crown = TREE_CROWN[kind]
    tint = [round(a / b, 3) for a, b in zip(hex_rgb(parts[crown]["color"]), hex_rgb(base[crown]["color"]))]
    renderer = {"type": "MeshRenderer", "model": f"world_{kind.lower()}", "lod_model": f"world_{kind.lower()}_far",
                "lod_distance": TREE_LOD_DISTANCE}
    if any(abs(t - 1) > 1e-3 for t in tint):
        renderer["color"] = tint + [1]
    return obj("Model", rotation=[0, round(yaw, 1), 0], scale=[round(scale, 3)] * 3, components=[renderer])


def bush_parts(x, y, z, s, yaw, rng):
    g = OAK_GREENS[int(rng.random() * len(OAK_GREENS))]
    ox, oz = rotate(0.5 * s, 0.2 * s, yaw)
    return [part("Sphere", (x, y + 0.4 * s, z), (1.8 * s, 1.0 * s, 1.6 * s), g[0], [0, yaw, 0], 6),
            part("Sphere", (x + ox, y + 0.3 * s, z + oz), (1.1 * s, 0.7 * s, 1.1 * s), g[1], [0, yaw + 40, 0], 5)]


def flower_parts(x, y, z, rng):
    color = ["#f4e04d", "#ffffff", "#c77dd8", "#f08a5d", "#e94f64"][int(rng.random() * 5)]
    out = []
    for _ in range(3 + int(rng.random() * 3)):
        dx, dz = (rng.random() - 0.5) * 1.6, (rng.random() - 0.5) * 1.6
        out.append(part("Cube", (x + dx, y + 0.22, z + dz), (0.2, 0.14, 0.2), color, [45, rng.random() * 90, 45]))
    return out


def grass_parts(x, y, z, rng):
    color = ["#9cc25e", "#a9c766", "#8fb552", "#b7c872"][int(rng.random() * 4)]
    out = []
    for _ in range(3 + int(rng.random() * 4)):
        dx, dz = (rng.random() - 0.5) * 1.4, (rng.random() - 0.5) * 1.4
        tall = 0.35 + rng.random() * 0.35
        out.append(part("Cone", (x + dx, y + tall / 2, z + dz), (0.45, tall, 0.45), color,
                        [(rng.random() - 0.5) * 20, rng.random() * 120, (rng.random() - 0.5) * 20], 3))
    return out


def static_models():
    m = {}
    m["world_boulder_a"] = {"parts": [
        part("Sphere", (0, 0.35, 0), (1.5, 1.0, 1.2), "#8a8a86", [10, 30, 5], 5),
        part("Sphere", (0.55, 0.25, 0.3), (0.9, 0.7, 0.8), "#7d7e7a", [0, 70, 15], 4)]}
    m["world_boulder_b"] = {"parts": [
        part("Sphere", (0, 0.45, 0), (1.2, 1.2, 1.0), "#949089", [20, 10, -15], 4),
        part("Sphere", (-0.45, 0.3, -0.25), (0.8, 0.8, 0.9), "#85827c", [0, 40, 20], 4),
        part("Sphere", (0.35, 0.2, 0.45), (0.6, 0.5, 0.6), "#9b978f", [0, 0, 30], 4)]}
    m["world_boulder_c"] = {"parts": [
        part("Sphere", (0, 0.5, 0), (1.3, 1.2, 1.1), "#88857f", [8, 25, 12], 4),
        part("Sphere", (0.3, 0.95, 0.1), (0.8, 0.6, 0.7), "#96928b", [20, 60, -10], 4)]}
    m["world_berry_bush"] = {"parts": [
        part("Sphere", (0, 0.55, 0), (1.7, 1.2, 1.6), "#3f7d3a", [0, 0, 0], 6),
        part("Sphere", (0.55, 0.45, 0.3), (1.0, 0.8, 1.0), "#4a8c40", [0, 30, 0], 5)] + [
        part("Sphere", (0.8 * math.cos(a), 0.6 + 0.35 * math.sin(3 * a), 0.75 * math.sin(a)), (0.2, 0.2, 0.2),
             "#c2283a" if i % 3 else "#5b3fa8", segments=4)
        for i, a in enumerate([k * 2 * math.pi / 11 for k in range(11)])]}
    m["world_mushroom"] = {"parts": [
        part("Cylinder", (0, 0.15, 0), (0.14, 0.15, 0.14), "#efe6d2", segments=6),
        part("Sphere", (0, 0.32, 0), (0.5, 0.26, 0.5), "#c8372d", segments=7),
        part("Sphere", (0.12, 0.42, 0.05), (0.08, 0.05, 0.08), "#ffffff", segments=4),
        part("Sphere", (-0.1, 0.41, -0.09), (0.07, 0.05, 0.07), "#ffffff", segments=4),
        part("Cylinder", (0.35, 0.1, 0.2), (0.1, 0.1, 0.1), "#efe6d2", segments=6),
        part("Sphere", (0.35, 0.22, 0.2), (0.34, 0.18, 0.34), "#b5532b", segments=6)]}
    m["world_apple"] = {"parts": [
        part("Sphere", (0, 0.16, 0), (0.32, 0.3, 0.32), "#d22828", segments=7),
        part("Cylinder", (0, 0.34, 0), (0.03, 0.05, 0.03), "#5a3b1e", segments=4),
        part("Sphere", (0.06, 0.36, 0), (0.1, 0.03, 0.06), "#4f9a3a", segments=4)]}
    m["world_apple_tree"] = {"parts": [
        part("Cylinder", (0, 1.2, 0), (0.4, 1.2, 0.4), "#6e4c2e", segments=6),
        part("Sphere", (0, 3.2, 0), (3.6, 2.8, 3.6), "#5a9a40", segments=6),
        part("Sphere", (0.9, 2.8, 0.4), (2.2, 1.8, 2.2), "#66a847", [0, 30, 10], 5)] + [
        part("Sphere", (1.55 * math.cos(a), 2.7 + 0.6 * math.sin(2.3 * a), 1.55 * math.sin(a)), (0.3, 0.3, 0.3),
             "#d8332b", segments=5) for a in [k * 2 * math.pi / 9 + 0.3 for k in range(9)]]}
    m["world_barrel"] = {"parts": [
        part("Cylinder", (0, 0, 0), (1.0, 0.6, 1.0), "#8a5a2b", segments=10),
        part("Cylinder", (0, 0.38, 0), (1.04, 0.05, 1.04), "#4a4036", segments=10),
        part("Cylinder", (0, -0.38, 0), (1.04, 0.05, 1.04), "#4a4036", segments=10),
        part("Cylinder", (0, 0.6, 0), (0.86, 0.02, 0.86), "#4f8fc9", segments=10)]}
    m["world_well"] = {"parts": [
        part("Cylinder", (0, 0.45, 0), (2.2, 0.45, 2.2), "#9a958c", segments=10),
        part("Cylinder", (0, 0.88, 0), (1.7, 0.02, 1.7), "#3f7fc4", segments=10),
        part("Cube", (-1.0, 1.7, 0), (0.18, 2.4, 0.18), "#6b4a2b"),
        part("Cube", (1.0, 1.7, 0), (0.18, 2.4, 0.18), "#6b4a2b"),
        part("Cylinder", (0, 2.3, 0), (0.18, 1.05, 0.18), "#5a3b1e", [0, 0, 90], 6),
        part("Cube", (0, 1.6, 0), (0.25, 0.4, 0.25), "#8a5a2b")]}
    roof(m["world_well"], 2.2, 2.2, 2.9, 0.8, 0.2, "#8c3b2b", "#6b4a2b")
    m["world_farmhouse"] = house_parts(8, 6, 3.2, "#e8dcc0", "#a5462f", chimney=True)
    m["world_barn"] = house_parts(10, 14, 4.6, "#9b3b2e", "#5d4e46", barn=True)
    m["world_cabin"] = cabin_parts()
    m["world_windmill"] = windmill_parts()
    m["world_watchtower"] = tower_parts()
    m["world_ruins"] = ruins_parts()
    m["world_fence"] = fence_parts(10)
    m["world_crate"] = {"parts": [
        part("Cube", (0, 0.45, 0), (0.9, 0.9, 0.9), "#a8793f"),
        part("Cube", (0, 0.45, 0.46), (0.94, 0.12, 0.04), "#6e4c2e"),
        part("Cube", (0, 0.45, -0.46), (0.94, 0.12, 0.04), "#6e4c2e"),
        part("Cube", (0.46, 0.45, 0), (0.04, 0.12, 0.94), "#6e4c2e"),
        part("Cube", (-0.46, 0.45, 0), (0.04, 0.12, 0.94), "#6e4c2e"),
        part("Cube", (0, 0.91, 0), (0.7, 0.02, 0.7), "#8a5f30")]}
    m["world_fence_panel"] = fence_parts(3)
    return m


def roof(model, w, d, eave, rise, overhang, color, gable):
    """A gabled roof as raw triangles, its ridge along Z: two slopes reaching past the walls, their undersides,
    and the wall-coloured gable triangles that close the ends above walls w wide and d deep."""
    verts, colors, tris = model.setdefault("vertices", []), model.setdefault("colors", []), model.setdefault("triangles", [])

    def tri(a, b, c, outward, col):
        n = [(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
             (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
             (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])]
        if sum(n[i] * outward[i] for i in range(3)) < 0:
            b, c = c, b
        for v in (a, b, c):
            tris.append(len(verts))
            verts.append([round(x, 3) for x in v])
            colors.append(col)

    x, z, top = w / 2 + overhang, d / 2 + overhang, eave + rise
    low = eave - overhang * rise / (w / 2)
    for side in (-1, 1):
        e0, e1, r0, r1 = (side * x, low, -z), (side * x, low, z), (0, top, -z), (0, top, z)
        tri(e0, r0, r1, (side, 1, 0), color)
        tri(e0, r1, e1, (side, 1, 0), color)
        tri(e0, r1, r0, (-side, -1, 0), "#5a4636")
        tri(e0, e1, r1, (-side, -1, 0), "#5a4636")
    for end in (-1, 1):
        zz = end * d / 2
        tri((-w / 2, eave, zz), (w / 2, eave, zz), (0, eave + rise, zz), (0, 0, end), gable)


def house_parts(w, d, wall, color, roof_color, chimney=False, barn=False):
    parts = [part("Cube", (0, wall / 2, 0), (w, wall, d), color),
             part("Cube", (0, wall - 0.05, 0), (w + 0.1, 0.12, d + 0.1), "#6b4a2b")]
    if barn:
        parts += [part("Cube", (0, 1.6, -d / 2 - 0.02), (3.2, 3.2, 0.12), "#6e2a22"),
                  part("Cube", (0, 1.6, -d / 2 - 0.05), (3.2, 0.18, 0.12), "#e8dcc0", [0, 0, 45]),
                  part("Cube", (0, 1.6, -d / 2 - 0.05), (3.2, 0.18, 0.12), "#e8dcc0", [0, 0, -45]),
                  part("Cube", (0, wall + 0.9, -d / 2 - 0.02), (1.0, 0.8, 0.1), "#3d5a73")]
    else:
        parts += [part("Cube", (0, 1.0, -d / 2 - 0.02), (1.1, 2.0, 0.1), "#6b4a2b")]
        for x in (-w / 2 + 1.4, w / 2 - 1.4):
            parts.append(part("Cube", (x, 1.8, -d / 2 - 0.02), (1.0, 0.9, 0.1), "#3d5a73"))
            parts.append(part("Cube", (x, 1.8, d / 2 + 0.02), (1.0, 0.9, 0.1), "#3d5a73"))
        for z in (-1.2, 1.2):
            parts.append(part("Cube", (w / 2 + 0.02, 1.8, z), (0.1, 0.9, 1.0), "#3d5a73"))
    if chimney:
        parts.append(part("Cube", (w / 4, wall + 2.0, d / 4), (0.7, 2.4, 0.7), "#8c7f73"))
    model = {"parts": parts}
    roof(model, w, d, wall, w * 0.42, 0.45, roof_color, color)
    return model


def cabin_parts():
    parts = []
    for k in range(6):
        y = 0.25 + k * 0.45
        parts.append(part("Cylinder", (0, y, -2.5), (0.5, 3.2, 0.5), "#7a5634" if k % 2 else "#6b4a2b", [0, 0, 90], 6))
        parts.append(part("Cylinder", (0, y, 2.5), (0.5, 3.2, 0.5), "#7a5634" if k % 2 else "#6b4a2b", [0, 0, 90], 6))
        parts.append(part("Cylinder", (-3.0, y + 0.22, 0), (0.5, 2.8, 0.5), "#6b4a2b" if k % 2 else "#7a5634", [90, 0, 0], 6))
        parts.append(part("Cylinder", (3.0, y + 0.22, 0), (0.5, 2.8, 0.5), "#6b4a2b" if k % 2 else "#7a5634", [90, 0, 0], 6))
    parts += [part("Cube", (0, 1.0, -2.78), (1.1, 2.0, 0.12), "#3e2c1e"),
              part("Cube", (1.6, 3.6, 0.8), (0.6, 2.4, 0.6), "#7d746a")]
    model = {"parts": parts}
    roof(model, 6.4, 5.4, 2.75, 2.0, 0.5, "#4f3b2a", "#6b4a2b")
    return model


def windmill_parts():
    parts = [part("Cylinder", (0, 4.0, 0), (4.6, 4.0, 4.6), "#e9e1cf", segments=8),
             part("Cone", (0, 9.2, 0), (5.2, 2.6, 5.2), "#8c3b2b", segments=8),
             part("Cube", (0, 1.1, -2.25), (1.2, 2.2, 0.2), "#6b4a2b"),
             part("Cylinder", (0, 8.0, -2.6), (0.5, 0.5, 0.5), "#5a3b1e", [90, 0, 0], 6)]
    for k in range(4):
        a = 20 + 90 * k
        cx, cy = 4.2 * math.cos(math.radians(a)), 8.0 + 4.2 * math.sin(math.radians(a))
        parts.append(part("Cube", (cx, cy, -2.9), (8.2, 0.3, 0.12), "#6b4a2b", [0, 0, a]))
        px, py = 4.6 * math.cos(math.radians(a - 8)), 8.0 + 4.6 * math.sin(math.radians(a - 8))
        parts.append(part("Cube", (px, py, -2.95), (6.0, 1.3, 0.06), "#f1ead8", [0, 0, a]))
    return {"parts": parts}


def tower_parts():
    return {"parts": [part("Cylinder", (0, 6.0, 0), (5.0, 6.0, 5.0), "#9d978c", segments=8),
                      part("Cylinder", (0, 12.4, 0), (6.0, 0.4, 6.0), "#8d877c", segments=8),
                      part("Cone", (0, 14.6, 0), (6.4, 3.6, 6.4), "#5d4e46", segments=8),
                      part("Cube", (0, 1.2, -2.45), (1.2, 2.4, 0.2), "#5a3b1e"),
                      part("Cube", (0, 9.0, -2.45), (0.6, 1.2, 0.2), "#2f3a45"),
                      part("Cube", (2.45, 7.0, 0), (0.2, 1.2, 0.6), "#2f3a45")]}


def ruins_parts():
    c = "#a29d92"
    return {"parts": [part("Cube", (0, 1.6, -5), (10, 3.2, 1.0), c),
                      part("Cube", (-3.5, 3.6, -5), (3.0, 1.0, 1.0), c),
                      part("Cube", (-5, 1.1, 0), (1.0, 2.2, 9), "#9a958b"),
                      part("Cube", (5, 0.7, 1.5), (1.0, 1.4, 6), "#958f85"),
                      part("Cube", (2.5, 0.3, 4.8), (4.0, 0.6, 1.0), c, [0, 8, 0]),
                      part("Cylinder", (-5, 2.4, -5), (1.6, 2.4, 1.6), "#8f8a80", segments=7),
                      part("Cube", (1.5, 0.35, 0.5), (1.3, 0.7, 1.0), "#8d887e", [12, 30, 20])]}


def fence_parts(length):
    parts = []
    posts = int(length / 2.5)
    for k in range(posts + 1):
        parts.append(part("Cube", (-length / 2 + k * length / posts, 0.6, 0), (0.16, 1.2, 0.16), "#6b4a2b"))
    parts += [part("Cube", (0, 0.85, 0), (length, 0.1, 0.06), "#8a6a45"),
              part("Cube", (0, 0.45, 0), (length, 0.1, 0.06), "#8a6a45")]
    return {"parts": parts}


def bridge_model(length, width, deck):
    parts = [part("Cube", (0, deck - 0.15, 0), (width, 0.3, length), "#8a6a45")]
    for k in range(int(length / 1.2)):
        z = -length / 2 + 0.6 + k * 1.2
        parts.append(part("Cube", (0, deck + 0.01, z), (width + 0.1, 0.04, 0.12), "#6f5236"))
    for side in (-1, 1):
        x = side * (width / 2 - 0.1)
        parts.append(part("Cube", (x, deck + 0.9, 0), (0.12, 0.12, length), "#6b4a2b"))
        for k in range(int(length / 3) + 1):
            z = -length / 2 + k * length / int(length / 3)
            parts.append(part("Cube", (x, deck + 0.45, z), (0.16, 0.9, 0.16), "#6b4a2b"))
    for z in (-length / 6, length / 6):
        for side in (-1, 1):
            parts.append(part("Cylinder", (side * (width / 2 - 0.3), deck - 1.6, z), (0.35, 1.5, 0.35), "#5a3b1e", segments=6))
    return {"parts": parts}


def cloud_model(rng):
    """A cumulus: a flat, shaded base of wide puffs, heaped white puffs on it and a crown in the middle, so it
    reads as a cloud from below and from the side."""
    parts = []
    for _ in range(3 + int(rng.random() * 2)):
        s = 8 + rng.random() * 4
        parts.append(part("Sphere", ((rng.random() - 0.5) * 24, 0, (rng.random() - 0.5) * 10),
                          (s * 1.7, s * 0.42, s * 1.15), "#dfe5ee", [0, rng.random() * 360, 0], 10))
    for _ in range(4 + int(rng.random() * 3)):
        s = 7 + rng.random() * 5
        parts.append(part("Sphere", ((rng.random() - 0.5) * 18, s * 0.35, (rng.random() - 0.5) * 8),
                          (s, s * 0.8, s), "#ffffff", [0, rng.random() * 360, 0], 10))
    for _ in range(1 + int(rng.random() * 2)):
        s = 8 + rng.random() * 3
        parts.append(part("Sphere", ((rng.random() - 0.5) * 8, 5 + rng.random() * 3, (rng.random() - 0.5) * 4),
                          (s, s * 0.85, s), "#ffffff", None, 10))
    return {"parts": parts}


def build(gen):
    terrain_files, models = {}, static_models()
    gen.build_heights()
    gen.water_distance()
    gen.classify()
    gen.occupied, gen.widest = {}, 0.0
    rng = gen.rng
    H = gen.height

    environment = obj("Environment", components=[{
        "type": "RenderSettings", "skybox": "world_day", "ambient_light": "#9aa6ba", "ambient_intensity": 0.62,
        "fog": True, "fog_color": "#c4d8e8", "fog_start_distance": 180, "fog_end_distance": 600}], children=[
        obj("Sun", rotation=[40, -35, 0], components=[{"type": "Light", "color": "#fff1d8", "intensity": 0.95}])])

    terrain = obj("Terrain", children=gen.tile_objects(terrain_files))

    # Water: one surface at the water level, and drinkable volumes over every lake and along the river.
    water_children = [obj("Surface", position=[0, WATER_LEVEL, 0], scale=[gen.size / 10, 1, gen.size / 10],
                          components=[{"type": "MeshRenderer", "primitive": "Plane", "segments": 16,
                                       "color": "#3a80c4b4"}])]
    drink = lambda: food("WaterEndless", [("water", 10)])
    for lake in gen.lakes:
        vols = []
        for n, (x0, z0, x1, z1) in enumerate(lake_rectangles(gen, lake)):
            vols.append(obj(f"Drink_{n:02d}", tag="water", layer=WATER_LAYER,
                            position=[(x0 + x1) / 2, WATER_LEVEL - 0.75, (z0 + z1) / 2], components=[
                {"type": "BoxCollider", "is_trigger": True, "size": [round(x1 - x0, 2), 6, round(z1 - z0, 2)]}, drink()]))
        water_children.append(obj(lake.name, position=[lake.x, 0, lake.z], children=[
            dict(v, position=[round(v["position"][0] - lake.x, 2), v["position"][1], round(v["position"][2] - lake.z, 2)])
            for v in vols]))
    river_vols = []
    pts = gen.river
    seg = 6
    for n in range(0, len(pts) - 1, seg):
        a, b = pts[n], pts[min(n + seg, len(pts) - 1)]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        if any(l.q(gen.n[5], mid[0], mid[1]) < 1.0 for l in gen.lakes):
            continue
        length = math.dist(a, b)
        yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
        river_vols.append(obj(f"Drink_{len(river_vols):02d}", tag="water", layer=WATER_LAYER,
                              position=[mid[0], WATER_LEVEL - 0.75, mid[1]], rotation=[0, yaw, 0], components=[
            {"type": "BoxCollider", "is_trigger": True, "size": [round(2 * gen.river_half_width + 5, 2), 6, round(length + 3, 2)]},
            drink()]))
    water_children.append(obj("River", children=river_vols))
    water = obj("Water", children=water_children)

    # Buildings: each on its levelled site, with box colliders on the rock layer.
    site = {s.name: s for s in gen.sites}
    buildings = []

    yaws = {}

    def building(name, model, s, yaw, boxes, r, extra=None):
        comps = [{"type": "MeshRenderer", "model": model}]
        comps += [{"type": "BoxCollider", "center": [round(c, 2) for c in center], "size": [round(v, 2) for v in size]}
                  for center, size in boxes]
        if extra:
            comps += extra
        buildings.append(obj(name, layer=ROCK_LAYER, position=[s.x, s.height, s.z], rotation=[0, yaw, 0], components=comps))
        gen.occupy(s.x, s.z, r)
        yaws[s.name] = yaw

    building("Farmhouse", "world_farmhouse", site["Farmhouse"], 200,
             [((0, 1.6, 0), (8, 3.2, 6)), ((0, 4.3, 0), (4.6, 2.2, 6.8))], 7)
    building("Barn", "world_barn", site["Barn"], 195, [((0, 2.3, 0), (10, 4.6, 14)), ((0, 6.0, 0), (5.6, 2.8, 14.8))], 10)
    building("Well", "world_well", site["Well"], 10, [((0, 0.45, 0), (2.2, 0.9, 2.2))], 2.5,
             [food("WaterEndless", [("water", 15)])])
    buildings[-1]["tag"] = "water"
    building("Windmill", "world_windmill", site["Windmill"], 160, [((0, 4.0, 0), (4.2, 8.0, 4.2))], 6)
    building("HuntersCabin", "world_cabin", site["HuntersCabin"], 130, [((0, 1.4, 0), (6.6, 2.8, 5.6)), ((0, 3.3, 0), (4.0, 1.2, 6.0))], 6)
    building("Watchtower", "world_watchtower", site["Watchtower"], 30, [((0, 6.4, 0), (4.4, 12.8, 4.4))], 5)
    building("Ruins", "world_ruins", site["Ruins"], 70,
             [((0, 1.6, -5), (10, 3.2, 1.0)), ((-5, 1.1, 0), (1.0, 2.2, 9)), ((5, 0.7, 1.5), (1.0, 1.4, 6)),
              ((-5, 2.4, -5), (1.6, 4.8, 1.6))], 11)

    # The bridge where the river passes south of the start.
    bi = min(range(len(pts)), key=lambda k: math.hypot(pts[k][0] - 5 * gen.u, pts[k][1] + 100 * gen.u))
    a, b = pts[max(bi - 2, 0)], pts[min(bi + 2, len(pts) - 1)]
    across = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) + 90
    deck = 1.5
    length = 2 * (gen.river_half_width * 1.15 + deck / RIVER_BANK) + 4
    models["world_bridge"] = bridge_model(length, 4.0, deck)
    bx, bz = pts[bi]
    buildings.append(obj("Bridge", layer=ROCK_LAYER, position=[bx, WATER_LEVEL, bz], rotation=[0, across, 0], components=[
        {"type": "MeshRenderer", "model": "world_bridge"},
        {"type": "BoxCollider", "center": [0, round(deck - 0.15, 2), 0], "size": [4.0, 0.3, round(length, 2)]},
        {"type": "BoxCollider", "center": [-1.9, round(deck + 0.5, 2), 0], "size": [0.15, 1.0, round(length, 2)]},
        {"type": "BoxCollider", "center": [1.9, round(deck + 0.5, 2), 0], "size": [0.15, 1.0, round(length, 2)]}]))
    gen.occupy(bx, bz, length / 2)

    # Orchard fences around the apple trees.
    orchard = site["Orchard"]
    fences = []
    for n, (dx, dz, yaw) in enumerate([(-5, -15, 0), (5, -15, 0), (-15, -5, 90), (-15, 5, 90), (-5, 15, 0), (5, 15, 0),
                                       (15, 5, 90), (15, -5, 90)]):
        if n == 1:
            continue  # the gate
        x, z = orchard.x + dx, orchard.z + dz
        fences.append(obj(f"Fence_{n}", layer=ROCK_LAYER, position=[x, H(x, z) - 0.05, z], rotation=[0, yaw, 0], components=[
            {"type": "MeshRenderer", "model": "world_fence"},
            {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [10, 1.2, 0.2]}]))
    buildings.append(obj("Fences", children=fences))
    # Solid scenery shares the rock's layer, so everything stands on it, but no creature spawns on it.
    buildings = obj("Buildings", children=buildings, components=[NO_SPAWN])

    # Food and water for the player: the farm's orchard, berry bushes at forest edges and in meadows, mushrooms
    # under the trees, barrels by every house.
    foods = []
    for n in range(6):
        x, z = orchard.x - 7.5 + (n % 3) * 7.5, orchard.z - 4 + (n // 3) * 8
        foods.append(obj(f"AppleTree_{n}", layer=ROCK_LAYER, position=[x, H(x, z) - 0.1, z], rotation=[0, rng.random() * 360, 0], components=[
            {"type": "MeshRenderer", "model": "world_apple_tree"},
            {"type": "CapsuleCollider", "radius": 0.5, "height": 4.5, "center": [0, 2.25, 0]},
            food("FoodEndless", [("hunger", 8), ("health", 2)]), NO_SPAWN]))
        gen.occupy(x, z, 3)
    apples = 0
    for n in range(40):
        if apples >= 12:
            break
        ang = rng.random() * 2 * math.pi
        x, z = orchard.x + math.cos(ang) * 11 * rng.random(), orchard.z + math.sin(ang) * 11 * rng.random()
        if not gen.free(x, z, 0.6):
            continue
        foods.append(obj(f"Apple_{apples:02d}", position=[x, H(x, z), z], rotation=[0, rng.random() * 360, 0], components=[
            {"type": "MeshRenderer", "model": "world_apple"},
            {"type": "SphereCollider", "is_trigger": True, "radius": 0.35, "center": [0, 0.2, 0]},
            food("FoodSingle", [("hunger", 20), ("health", 5)]), REGROWS]))
        gen.occupy(x, z, 0.6)
        apples += 1

    barrels = []
    # Offsets in each building's own frame, clear of its walls.
    for name, lx, lz in [("Farmhouse", -5.5, -1.5), ("Barn", 6.5, -4), ("HuntersCabin", 4.2, -3.6), ("Watchtower", 3.8, 2.2),
                         ("Windmill", 3.6, 2.2), ("Ruins", -2, -2.5)]:
        s = site[name]
        dx, dz = rotate(lx, lz, yaws[name])
        x, z = s.x + dx, s.z + dz
        barrels.append(obj(f"WaterBarrel_{name}", tag="water", position=[x, H(x, z) + 0.6, z], components=[
            {"type": "CapsuleCollider", "radius": 0.5, "height": 1.2},
            {"type": "MeshRenderer", "model": "world_barrel"},
            food("WaterSingle", [("water", 25)]),
            {"type": "water_barrel", "time": 30}]))
        gen.occupy(x, z, 0.8)
    gen.occupy(0, 0, 10)  # the start stays clear

    # Trees, forest bushes and meadow flowers: merged per tile into one drawn model, each tree with a collider of
    # its own so that the player, animals and fireballs meet it.
    forest = []
    chunk_parts = {}
    chunk_colliders = {}
    tile_m = gen.tile_cells * gen.cell
    spacing = 8.0
    count = {"Pine": 0, "Oak": 0, "Birch": 0}
    steps = int(gen.size / spacing)
    candidates = []
    for gz in range(steps):
        for gx in range(steps):
            x = -gen.half + (gx + rng.random()) * spacing
            z = -gen.half + (gz + rng.random()) * spacing
            candidates.append((x, z, rng.random()))
    for x, z, roll in candidates:
        if not gen.inside(x, z):
            continue
        h, s, wd, is_rock, is_forest = gen.info(x, z)
        solitary = not is_forest and not is_rock and wd > 12 and 1.5 < h < 40 and s < 0.45 and roll < 0.02
        if not (is_forest and roll < 0.85) and not solitary:
            continue
        if not gen.free(x, z, 2.4):
            continue
        high = h > 22 or (is_forest and gen.n[9](x / 90 + 3, z / 90) > 0.12)
        kind_roll = rng.random()
        kind = "Pine" if high or (kind_roll < 0.3 and is_forest) else ("Birch" if kind_roll < 0.42 else "Oak")
        scale = 0.85 + rng.random() * 0.6 if kind != "Pine" else 1.05 + rng.random() * 0.65
        yaw = rng.random() * 360
        key = (int((x + gen.half) // tile_m), int((z + gen.half) // tile_m))
        ox, oz = -gen.half + key[0] * tile_m, -gen.half + key[1] * tile_m
        y = gen.sample(gen.H, x, z) - 0.25 - 0.4 * s
        maker = {"Pine": pine_parts, "Oak": oak_parts, "Birch": birch_parts}[kind]
        parts, height, radius = maker(x - ox, y, z - oz, scale, yaw, rng)
        chunk_parts.setdefault(key, [])
        # Drawn as a copy of its kind's model, turned, scaled and tinted to its greens, so the renderer can cull
        # it alone, draw all of a kind at once and swap in the light model far away.
        chunk_colliders.setdefault(key, []).append(obj(
            f"{kind}_{count[kind]:04d}", layer=ROCK_LAYER, position=[x - ox, y, z - oz], components=[
                {"type": "CapsuleCollider", "radius": round(max(radius, 0.35), 2), "height": round(height, 2),
                 "center": [0, round(height / 2, 2), 0]}],
            children=[tree_instance(kind, parts, scale, yaw)]))
        count[kind] += 1
        gen.occupy(x, z, 2.0)
    # Undergrowth and flowers are only drawn.
    for _ in range(int(gen.size * gen.size / 320)):
        x, z = rng.random() * gen.size - gen.half, rng.random() * gen.size - gen.half
        if not gen.inside(x, z, 6):
            continue
        h, s, wd, is_rock, is_forest = gen.info(x, z)
        if is_rock or wd < 4 or h < 1.2 or s > 0.5 or not gen.free(x, z, 1.2):
            continue
        key = (int((x + gen.half) // tile_m), int((z + gen.half) // tile_m))
        ox, oz = -gen.half + key[0] * tile_m, -gen.half + key[1] * tile_m
        y = gen.sample(gen.H, x, z) + (FOREST_RAISE if is_forest else 0) - 0.1
        if is_forest or rng.random() < 0.12:
            chunk_parts.setdefault(key, []).extend(bush_parts(x - ox, y, z - oz, 0.8 + rng.random() * 0.7, rng.random() * 360, rng))
        elif h < 30 and math.hypot(x, z) > 6:
            maker = flower_parts if rng.random() < 0.4 else grass_parts
            chunk_parts.setdefault(key, []).extend(maker(x - ox, y, z - oz, rng))
        gen.occupy(x, z, 0.8)
    models.update(tree_models())
    for key in sorted(chunk_parts):
        name = f"x{key[0]}_z{key[1]}"
        comps = []
        if chunk_parts[key]:
            models[f"world_trees_{name}"] = {"parts": chunk_parts[key]}
            comps.append({"type": "MeshRenderer", "model": f"world_trees_{name}"})
        forest.append(obj(f"Trees_{name}", layer=ROCK_LAYER,
                          position=[-gen.half + key[0] * tile_m, 0, -gen.half + key[1] * tile_m],
                          components=comps, children=chunk_colliders.get(key, [])))
    forest = obj("Forest", children=forest, components=[NO_SPAWN])

    # Wild food.
    bushes = mushrooms = 0
    for _ in range(4000):
        if bushes >= 70 and mushrooms >= 50:
            break
        x, z = rng.random() * gen.size - gen.half, rng.random() * gen.size - gen.half
        if not gen.inside(x, z, 20):
            continue
        h, s, wd, is_rock, is_forest = gen.info(x, z)
        if is_rock or wd < 5 or h < 1.2 or s > 0.4:
            continue
        edge = gen.forest_edge(x, z)
        if is_forest and mushrooms < 50 and gen.free(x, z, 1.5):
            y = gen.sample(gen.H, x, z) + FOREST_RAISE - 0.02
            foods.append(obj(f"Mushroom_{mushrooms:02d}", position=[x, y, z], rotation=[0, rng.random() * 360, 0], components=[
                {"type": "MeshRenderer", "model": "world_mushroom"},
                {"type": "SphereCollider", "is_trigger": True, "radius": 0.45, "center": [0, 0.25, 0]},
                food("FoodSingle", [("hunger", 12), ("health", 4)]), REGROWS]))
            gen.occupy(x, z, 1.5)
            mushrooms += 1
        elif not is_forest and bushes < 70 and (edge or rng.random() < 0.3) and gen.free(x, z, 3):
            y = gen.sample(gen.H, x, z) - 0.1
            scale = 0.9 + rng.random() * 0.4
            foods.append(obj(f"BerryBush_{bushes:02d}", position=[x, y, z], rotation=[0, rng.random() * 360, 0], scale=scale, components=[
                {"type": "MeshRenderer", "model": "world_berry_bush"},
                {"type": "SphereCollider", "is_trigger": True, "radius": 1.1, "center": [0, 0.6, 0]},
                food("FoodEndless", [("hunger", 6), ("health", 1)])]))
            gen.occupy(x, z, 3)
            bushes += 1
    # A few near the start, so a new player finds food at once.
    for n, (dx, dz) in enumerate([(-14, 9), (12, -13), (-9, -16)]):
        foods.append(obj(f"BerryBush_Start{n}", position=[dx, H(dx, dz) - 0.1, dz], rotation=[0, n * 70, 0], components=[
            {"type": "MeshRenderer", "model": "world_berry_bush"},
            {"type": "SphereCollider", "is_trigger": True, "radius": 1.1, "center": [0, 0.6, 0]},
            food("FoodEndless", [("hunger", 6), ("health", 1)])]))
        gen.occupy(dx, dz, 3)
    food_group = obj("Food", children=foods)

    # Boulders: many on the crags, a few in the meadows and along the water.
    rocks = []
    for _ in range(6000):
        if len(rocks) >= 170:
            break
        x, z = rng.random() * gen.size - gen.half, rng.random() * gen.size - gen.half
        if not gen.inside(x, z, 10):
            continue
        h, s, wd, is_rock, is_forest = gen.info(x, z)
        if wd < 2 or math.hypot(x, z) < 30:
            continue
        chance = 0.5 if is_rock else (0.05 if is_forest else (0.12 if wd < 25 else 0.04))
        if rng.random() > chance:
            continue
        scale = (1.2 + rng.random() * 3.0) if is_rock else (0.7 + rng.random() * 1.5)
        if not gen.free(x, z, scale * 1.1):
            continue
        variant = gen.pick("abc")
        half = {"a": (0.9, 0.45, 0.75), "b": (0.8, 0.55, 0.7), "c": (0.7, 0.6, 0.6)}[variant]
        y = H(x, z) - 0.2 * scale
        rocks.append(obj(f"Boulder_{len(rocks):03d}", layer=ROCK_LAYER, position=[x, y, z],
                         rotation=[0, rng.random() * 360, 0], scale=scale, components=[
            {"type": "MeshRenderer", "model": f"world_boulder_{variant}"},
            {"type": "BoxCollider", "center": [0, round(half[1], 2), 0],
             "size": [round(half[0] * 1.7, 2), round(half[1] * 2, 2), round(half[2] * 1.7, 2)]}]))
        gen.occupy(x, z, scale * 1.1)
    rocks = obj("Rocks", children=rocks, components=[NO_SPAWN])

    # Clouds to fly among.
    clouds = []
    for n in range(16):
        models[f"world_cloud_{n % 4}"] = models.get(f"world_cloud_{n % 4}") or cloud_model(rng)
        x, z = rng.random() * gen.size * 0.9 - gen.half * 0.9, rng.random() * gen.size * 0.9 - gen.half * 0.9
        clouds.append(obj(f"Cloud_{n:02d}", layer=CLOUD_LAYER, position=[x, 110 + rng.random() * 40, z], rotation=[0, rng.random() * 360, 0],
                          components=[{"type": "MeshRenderer", "model": f"world_cloud_{n % 4}"}]))
    sky = obj("Sky", children=clouds)

    start_y = H(0, 0) + 0.2
    start = obj("PlayerStart", id="player_start", position=[0, start_y, 0], rotation=[0, 25, 0], components=[
        {"type": "PlayerStartPosition", "startPosition": "player_start", "levelNumber": 0}])

    # Walls just inside the edge, on the default layer: they stop walkers and fliers but are no ground.
    e, t, tall = gen.half - 6, 10.0, 800.0
    walls = obj("WorldBounds", children=[
        obj(name, position=pos, components=[{"type": "BoxCollider", "size": size, "center": [0, tall / 2 - 50, 0]}])
        for name, pos, size in [("Wall_North", [0, 0, e + t / 2], [gen.size, tall, t]),
                                ("Wall_South", [0, 0, -e - t / 2], [gen.size, tall, t]),
                                ("Wall_East", [e + t / 2, 0, 0], [t, tall, gen.size]),
                                ("Wall_West", [-e - t / 2, 0, 0], [t, tall, gen.size])]])

    # The whole world sits so that the start's ground is at height 0: whatever a scene places on the old flat
    # ground around the origin (the player, mission props) lands on grass. Inside, the water is at 0.
    breakables, zones = farm_breakables(gen, site, yaws), spawn_zones(gen)
    world = obj("World", position=[0, -round(H(0, 0), 2), 0], children=[environment, terrain, water, forest, rocks, buildings, food_group,
                                   obj("WaterBarrels", children=barrels), start, sky, walls, breakables, zones])
    stats = {"trees": sum(count.values()), "boulders": len(rocks["children"]), "berry_bushes": bushes + 3,
             "mushrooms": mushrooms, "apples": apples, "lake_volumes": sum(len(c.get("children", [])) for c in water_children[1:-1]),
             "river_volumes": len(river_vols), "start_height": round(start_y, 2)}
    return world, terrain_files, models, stats


def breakable(name, kind, x, y, z, yaw, key=None):
    """A crate, barrel or fence panel that breaks loose when the player runs into it and counts for missions
    that ask for that kind (key)."""
    shape = {"Crate": ("world_crate", {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [0.9, 0.9, 0.9]}, 1.0),
             "Barrel": ("world_barrel", {"type": "CapsuleCollider", "radius": 0.5, "height": 1.2}, 0.9),
             "Fence": ("world_fence_panel", {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [3, 1.2, 0.2]}, 1.7)}
    model, collider, reach = shape[kind]
    lift = 0.6 if kind == "Barrel" else 0.0
    return obj(name, position=[round(x, 2), round(y + lift, 2), round(z, 2)], rotation=[0, round(yaw, 1), 0], components=[
        {"type": "MeshRenderer", "model": model}, collider,
        {"type": "SphereCollider", "is_trigger": True, "radius": reach, "center": [0, 0.5 - lift, 0]},
        {"type": "BreakableObject", "taskKey": key or kind, "destrucitonForce": 40 if kind == "Fence" else 25}])


def farm_breakables(gen, site, yaws):
    """Crates stacked behind the barn, barrels by the farmhouse and a paddock of fence panels east of the barn:
    they break when the vantrel runs into them."""
    H = gen.height
    out = []
    barn, house = site["Barn"], site["Farmhouse"]
    for n, (lx, lz) in enumerate([(-7.5, -5), (-7.5, -3.6), (-8.9, -4.3), (-7.5, 3), (-8.9, 3.6), (-7.6, 4.6)]):
        dx, dz = rotate(lx, lz, yaws["Barn"])
        x, z = barn.x + dx, barn.z + dz
        out.append(breakable(f"Crate_{n}", "Crate", x, H(x, z), z, yaws["Barn"] + n * 17))
    for n, (lx, lz) in enumerate([(5.5, 1.5), (5.6, 2.7), (6.7, 2.1)]):
        dx, dz = rotate(lx, lz, yaws["Farmhouse"])
        x, z = house.x + dx, house.z + dz
        out.append(breakable(f"Barrel_{n}", "Barrel", x, H(x, z), z, n * 40))
    # The paddock: an open square of panels east of the barn, its gate to the west.
    cx, cz = barn.x + 24, barn.z - 6
    for n, (dx, dz, yaw) in enumerate([(-4.5, -6, 0), (-1.5, -6, 0), (1.5, -6, 0), (4.5, -6, 0), (6, -4.5, 90), (6, -1.5, 90),
                                       (6, 1.5, 90), (6, 4.5, 90), (4.5, 6, 0), (1.5, 6, 0), (-1.5, 6, 0), (-4.5, 6, 0),
                                       (-6, 4.5, 90), (-6, -4.5, 90)]):
        x, z = cx + dx, cz + dz
        out.append(breakable(f"Paddock_{n}", "Fence", x, H(x, z) - 0.05, z, yaw))
    return obj("FarmBreakables", children=out)


def patches(mask, verts):
    """Connected patches of a mask, biggest first, each a list of (i, k)."""
    seen = [[False] * verts for _ in range(verts)]
    found = []
    for k0 in range(verts):
        for i0 in range(verts):
            if not mask[k0][i0] or seen[k0][i0]:
                continue
            patch, todo = [], [(i0, k0)]
            seen[k0][i0] = True
            while todo:
                i, k = todo.pop()
                patch.append((i, k))
                for ii, kk in ((i + 1, k), (i - 1, k), (i, k + 1), (i, k - 1)):
                    if 0 <= ii < verts and 0 <= kk < verts and mask[kk][ii] and not seen[kk][ii]:
                        seen[kk][ii] = True
                        todo.append((ii, kk))
            found.append(patch)
    found.sort(key=lambda p: (-len(p), p[0]))
    return found


def spawn_zones(gen):
    """Where a kind belongs: bears in the three biggest forests, horses in the meadow by the farm, unicorns on the
    north-east lake's shore, snakes in the ruins. Each fills itself while the player is inside it."""
    def zone(name, x, z, keys, count, radius, spread):
        return obj(name, position=[round(x, 1), round(gen.height(x, z) + 1, 2), round(z, 1)], components=[
            # It fills for the player alone: every other layer it skips.
            {"type": "SphereCollider", "is_trigger": True, "radius": radius, "exclude_layers": ~(1 << PLAYER_LAYER)},
            {"type": "SpawnZone", "max_objects": count, "spawn_radius": spread, "layer_mask": GROUND_MASK,
             "allowed_objects_keys": keys}])
    out = []
    for n, patch in enumerate(patches(gen.forest, gen.verts)[:3]):
        ci = sum(i for i, _ in patch) / len(patch)
        ck = sum(k for _, k in patch) / len(patch)
        i, k = min(patch, key=lambda p: ((p[0] - ci) ** 2 + (p[1] - ck) ** 2, p))
        out.append(zone(f"BearZone_{n}", gen.vx(i), gen.vx(k), ["Bear"], 2, 45, 25))
    out.append(zone("HorseZone_Farm", 96, 30, ["Horse"], 3, 40, 20))
    lake = gen.lakes[1]
    out.append(zone("UnicornZone_Lake", lake.x - lake.a - 25, lake.z - 10, ["Unicorn"], 2, 40, 18))
    ruins = next(s for s in gen.sites if s.name == "Ruins")
    out.append(zone("SnakeZone_Ruins", ruins.x + 8, ruins.z + 14, ["Snake"], 2, 30, 12))
    return obj("SpawnZones", children=out)


def lake_rectangles(gen, lake):
    """Axis-aligned boxes covering the lake's water cells, merged greedily."""
    C = gen.cells
    wet = set()
    for k in range(C):
        for i in range(C):
            x, z = gen.vx(i) + gen.cell / 2, gen.vx(k) + gen.cell / 2
            if abs(x - lake.x) > lake.a * 1.5 + 10 or abs(z - lake.z) > lake.a * 1.5 + 10:
                continue
            if lake.q(gen.n[5], x, z) > 1.3:
                continue
            if min(gen.H[k][i], gen.H[k][i + 1], gen.H[k + 1][i], gen.H[k + 1][i + 1]) < WATER_LEVEL - 0.05:
                wet.add((i, k))
    rects = []
    done = set()
    for k in range(C):
        for i in range(C):
            if (i, k) not in wet or (i, k) in done:
                continue
            i1 = i
            while (i1 + 1, k) in wet and (i1 + 1, k) not in done:
                i1 += 1
            k1 = k
            while all((ii, k1 + 1) in wet and (ii, k1 + 1) not in done for ii in range(i, i1 + 1)):
                k1 += 1
            for kk in range(k, k1 + 1):
                for ii in range(i, i1 + 1):
                    done.add((ii, kk))
            rects.append((gen.vx(i), gen.vx(k), gen.vx(i1 + 1), gen.vx(k1 + 1)))
    return rects



def dump_tree(o, indent=0):
    """One object per line, children nested: small diffs, easy to read."""
    pad = " " * indent
    children = o.get("children")
    head = {k: v for k, v in o.items() if k != "children"}
    text = json.dumps(head, separators=(", ", ": "))
    if not children:
        return pad + text
    inner = ",\n".join(dump_tree(c, indent + 2) for c in children)
    return pad + text[:-1] + ', "children": [\n' + inner + "\n" + pad + "]}"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--seed", type=int, default=7)
    ap.add_argument("--tiles", type=int, default=4, help="tiles along each side")
    ap.add_argument("--tile-cells", type=int, default=64, help="height-field cells along a tile's side")
    ap.add_argument("--cell", type=float, default=4.0, help="metres between height samples")
    ap.add_argument("--content", default="content", help="the content folder to write into")
    args = ap.parse_args()
    if args.tile_cells % 2 or args.tile_cells < 8:
        ap.error("--tile-cells must be even and at least 8")
    if args.tiles * args.tile_cells * args.cell < 800:
        ap.error("the world must be at least 800 m across: the layout needs the room")
    if args.tile_cells * args.tile_cells > 512 * 512:
        ap.error("a tile of more than 512 x 512 cells is too big to draw")

    gen = WorldGen(args.seed, args.tiles, args.tile_cells, args.cell)
    world, terrain_files, models, stats = build(gen)

    for folder, prefix in (("terrain", "world_"), ("models", "world_")):
        for old in glob.glob(os.path.join(args.content, folder, prefix + "*.json")):
            os.remove(old)
    total = 0
    for name, field in sorted(terrain_files.items()):
        text = json.dumps(field, separators=(",", ":")) + "\n"
        write(os.path.join(args.content, "terrain", name + ".json"), text)
        total += len(text)
    for name, model in sorted(models.items()):
        text = '{"parts": [\n' + ",\n".join(json.dumps(p, separators=(", ", ": ")) for p in model["parts"]) + "\n]"
        for key in ("vertices", "colors", "triangles"):
            if key in model:
                text += f',\n "{key}": ' + json.dumps(model[key], separators=(",", ":"))
        text += "}\n"
        write(os.path.join(args.content, "models", name + ".json"), text)
        total += len(text)
    sky = {"top": "#3d7fd6", "horizon": "#c4d8e8", "bottom": "#8c9a8a", "horizon_sharpness": 0.9, "sun": True,
           "sun_color": "#fff4d6", "sun_size": 2.2}
    write(os.path.join(args.content, "skies", "world_day.json"), json.dumps(sky, indent=2) + "\n")
    text = dump_tree(world) + "\n"
    write(os.path.join(args.content, "templates", "World.json"), text)
    total += len(text)
    # A scene to look at the world on its own: a camera over the meadows south of the farm, looking north.
    preview = {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [40, 35, -120], "rotation": [14, -20, 0],
         "components": [{"type": "Camera", "field_of_view": 60, "far_clip_plane": 800}]},
        {"template": "World"}]}
    write(os.path.join(args.content, "scenes", "world_preview.json"),
          '{"objects": [\n' + ",\n".join("  " + json.dumps(o) for o in preview["objects"]) + "\n]}\n")
    print(f"wrote World ({len(terrain_files)} height fields, {len(models)} models, {total / 1e6:.2f} MB): "
          + ", ".join(f"{k} {v}" for k, v in stats.items()))


if __name__ == "__main__":
    main()
