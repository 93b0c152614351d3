# Draws the level backdrops, the title logo, the logo room's pictures and the editor grid as palette files.
# Run: python3 -B tools/art/backgrounds.py [NAME ...] [--png] (previews go to /tmp/bgprev_NAME.png).
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from backgrounds_font import text_mask  # noqa: E402
from backgrounds_pal import ART_DIR, Canvas, background_sizes, hexrgb, mix, set_art, write_pal, write_png  # noqa: E402

TAU = 2 * math.pi


def ramp(colours, steps):
    """STEPS colours running through the hex COLOURS."""
    cs = [hexrgb(c) for c in colours]
    out = []
    for i in range(steps):
        t = i / max(1, steps - 1) * (len(cs) - 1)
        k = min(int(t), len(cs) - 2)
        out.append(mix(cs[k], cs[k + 1], t - k))
    return out


def shade(c, f):
    """Lighter (f > 0) or darker (f < 0) by a fraction."""
    target = (255, 255, 255, c[3]) if f > 0 else (0, 0, 0, c[3])
    return mix(c, target, abs(f))


# ---------------------------------------------------------------- periodic noise (wraps at the picture's size)
class Noise:
    def __init__(self, seed, cells, w, h):
        rnd = random.Random(seed)
        self.cells, self.w, self.h = cells, w, h
        self.v = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        fx = x / self.w * self.cells
        fy = y / self.h * self.cells
        x0, y0 = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        n = self.cells
        a = self.v[y0 % n][x0 % n]
        b = self.v[y0 % n][(x0 + 1) % n]
        c = self.v[(y0 + 1) % n][x0 % n]
        d = self.v[(y0 + 1) % n][(x0 + 1) % n]
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty


def fractal(seed, w, h, octaves=(4, 8, 16, 32)):
    ns = [Noise(seed + i, c, w, h) for i, c in enumerate(octaves)]

    def f(x, y):
        total, amp, norm = 0.0, 1.0, 0.0
        for n in ns:
            total += n.at(x, y) * amp
            norm += amp
            amp *= 0.5
        return total / norm
    return f


def wave(x, w, terms):
    """A periodic height: sum of (amplitude, frequency, phase) sines over width W."""
    return sum(a * math.sin(TAU * k * x / w + p) for a, k, p in terms)


# ---------------------------------------------------------------- building blocks
def bricks(cv, bw, bh, mortar, faces, seed, bevel=True, x0=0, y0=0, w=None, h=None, offset=None):
    """A running-bond brick wall; each brick picks a face colour; light top-left, dark bottom-right."""
    rnd = random.Random(seed)
    w = w or cv.w
    h = h or cv.h
    offset = bw // 2 if offset is None else offset
    rows = h // bh
    cols = w // bw
    pick = [[rnd.choice(faces) for _ in range(cols)] for _ in range(rows)]
    for y in range(h):
        r = y // bh
        ly = y % bh
        sx = (r % 2) * offset
        for x in range(w):
            xx = (x + sx) % w
            c = xx // bw
            lx = xx % bw
            if ly == bh - 1 or lx == bw - 1:
                col = mortar
            else:
                col = pick[r % rows][c % cols]
                if bevel:
                    if ly == 0 or lx == 0:
                        col = shade(col, 0.18)
                    elif ly == bh - 2 or lx == bw - 2:
                        col = shade(col, -0.2)
            cv.put(x0 + x, y0 + y, col)


def speckle(cv, seed, count, colours, x0=0, y0=0, w=None, h=None, keep=None):
    rnd = random.Random(seed)
    w = w or cv.w
    h = h or cv.h
    for _ in range(count):
        x, y = x0 + rnd.randrange(w), y0 + rnd.randrange(h)
        if keep is None or keep(cv.get(x, y)):
            cv.put(x, y, rnd.choice(colours))


def sky(cv, colours, bands, top=0, bottom=None):
    bottom = cv.h if bottom is None else bottom
    cs = ramp(colours, bands)
    for y in range(top, cv.h):
        c = cs[min(bands - 1, (y - top) * bands // max(1, bottom - top))]
        for x in range(cv.w):
            cv.put(x, y, c)


def ridge(cv, base, terms, colour, edge=None, seed=0, snow=None):
    """Fills below a periodic skyline at height BASE + wave; EDGE lines the crest, SNOW caps peaks above a height."""
    for x in range(cv.w):
        top = int(base + wave(x, cv.w, terms))
        for y in range(max(0, top), cv.h):
            c = colour
            if edge and y - top < 2:
                c = edge
            elif snow and top < snow[0] and y - top < snow[1] + (x * 7 % 5):
                c = snow[2]
            cv.put(x, y, c)


def clouds(cv, seed, count, y0, y1, body, shadow, size=(10, 22)):
    rnd = random.Random(seed)
    for _ in range(count):
        cx, cy = rnd.randrange(cv.w), rnd.randrange(y0, y1)
        puffs = [(cx + rnd.randint(-24, 24), cy + rnd.randint(-5, 3), rnd.randint(*size)) for _ in range(5)]
        x_lo = min(p[0] - p[2] for p in puffs)
        x_hi = max(p[0] + p[2] for p in puffs)
        y_lo = min(p[1] - p[2] for p in puffs)
        y_hi = max(p[1] for p in puffs) + 4
        for y in range(y_lo, y_hi):
            for x in range(x_lo, x_hi + 1):
                inside = [p for p in puffs if (x - p[0]) ** 2 + ((y - p[1]) * 1.6) ** 2 <= p[2] ** 2]
                if inside and y <= max(p[1] for p in puffs) + 2:
                    low = not any((x - p[0]) ** 2 + ((y + 3 - p[1]) * 1.6) ** 2 <= p[2] ** 2 for p in puffs)
                    if 0 <= y < cv.h:
                        cv.put(x % cv.w, y, shadow if low else body)


def planks(cv, pw, faces, gap, seed, vertical=True):
    rnd = random.Random(seed)
    n = (cv.w if vertical else cv.h) // pw
    cols = [rnd.choice(faces) for _ in range(n)]
    joints = [rnd.randrange(cv.h if vertical else cv.w) for _ in range(n)]
    grain = fractal(seed + 9, cv.w, cv.h, (8, 16, 64))
    for y in range(cv.h):
        for x in range(cv.w):
            a, b = (x, y) if vertical else (y, x)
            i = a // pw
            la = a % pw
            c = cols[i % n]
            g = grain(x * (1 if vertical else 4) % cv.w, y * (4 if vertical else 1) % cv.h)
            if g > 0.62:
                c = shade(c, -0.12)
            elif g < 0.38:
                c = shade(c, 0.08)
            if la == pw - 1 or abs(b - joints[i % n]) < 1:
                c = gap
            elif la == 0:
                c = shade(c, 0.15)
            elif la == pw - 2:
                c = shade(c, -0.15)
            cv.put(x, y, c)


def plates(cv, size, face, rivet, seam, seed):
    rnd = random.Random(seed)
    for y in range(cv.h):
        for x in range(cv.w):
            lx, ly = x % size, y % size
            c = face
            if lx == 0 or ly == 0:
                c = shade(face, 0.25)
            elif lx == size - 1 or ly == size - 1:
                c = seam
            elif lx == size - 2 or ly == size - 2:
                c = shade(face, -0.2)
            elif (lx in (4, size - 5)) and (ly in (4, size - 5)):
                c = rivet
            elif (lx in (5, size - 4)) and (ly in (5, size - 4)):
                c = shade(face, -0.3)
            cv.put(x, y, c)
    speckle(cv, seed, cv.w * cv.h // 60, [shade(face, -0.08), shade(face, 0.06)], keep=lambda c: c == face)
    _ = rnd


def rock(cv, seed, colours, scale=(4, 8, 16, 32)):
    f = fractal(seed, cv.w, cv.h, scale)
    cs = [hexrgb(c) for c in colours]
    for y in range(cv.h):
        for x in range(cv.w):
            v = f(x, y)
            k = min(len(cs) - 1, max(0, int((v - 0.25) / 0.5 * len(cs))))
            cv.put(x, y, cs[k])
    # cracks: where the value crosses a level, darken a line
    for y in range(cv.h):
        for x in range(cv.w):
            if abs(f(x, y) - 0.5) < 0.008:
                cv.put(x, y, shade(cs[0], -0.3))


def pillars(cv, every, width, colour, seed):
    for x0 in range(0, cv.w, every):
        for y in range(cv.h):
            for dx in range(width):
                c = colour
                if dx == 0:
                    c = shade(colour, 0.25)
                elif dx == width - 1:
                    c = shade(colour, -0.35)
                elif dx == 1:
                    c = shade(colour, 0.1)
                if y % 64 in (0, 1):
                    c = shade(colour, -0.25 if y % 64 else 0.2)
                cv.put((x0 + dx) % cv.w, y, c)


def leaves(cv, seed, count, colours, y0, y1, rmin, rmax, frame=0, frames=1):
    rnd = random.Random(seed)
    cs = [hexrgb(c) for c in colours]
    for _ in range(count):
        cx, cy, r = rnd.randrange(cv.w), rnd.randrange(y0, y1), rnd.randint(rmin, rmax)
        phase = rnd.random() * TAU
        cx += int(round(1.6 * math.sin(phase + TAU * frame / frames)))
        cy += int(round(0.8 * math.cos(phase + TAU * frame / frames)))
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r:
                    light = (x - cx) * -0.5 + (y - cy) * -0.8
                    k = 1 if light < r * 0.3 else 2
                    if d > r - 1.5 or (d < r - 3 and (x * 5 + y * 3 + (x * y) % 7) % 11 == 0):
                        k = 0
                    cv.put(x % cv.w, y % cv.h, cs[k])


def trunks(cv, seed, count, colours):
    rnd = random.Random(seed)
    cs = [hexrgb(c) for c in colours]
    for _ in range(count):
        x0, w = rnd.randrange(cv.w), rnd.randint(8, 16)
        for y in range(cv.h):
            for dx in range(w):
                k = 0 if dx == 0 or dx == w - 1 else (2 if dx < w // 3 else 1)
                if (y + dx * 3) % 23 == 0 and 0 < dx < w - 1:
                    k = 0
                cv.put((x0 + dx) % cv.w, y, cs[k])


def dim(cv, colour, t):
    for y in range(cv.h):
        for x in range(cv.w):
            c = cv.px[y][x]
            if c[3]:
                cv.px[y][x] = mix(c, colour, t)


# ---------------------------------------------------------------- the backdrops (256 x 256, tile both ways)
def bg_classic(cv):
    bricks(cv, 32, 16, hexrgb("14142a"), ramp(["2a2c58", "3a3e74", "323666"], 4), 1)
    pillars(cv, 128, 14, hexrgb("4a4e86"), 1)
    dim(cv, hexrgb("101028"), 0.15)


def bg_castlewall(cv):
    bricks(cv, 32, 16, hexrgb("2a0a10"), ramp(["6a1a22", "8a2a2a", "7a2028"], 4), 2)
    pillars(cv, 128, 16, hexrgb("9a3a34"), 2)
    for x in range(0, 256, 64):
        for y in range(24, 56):
            for dx in range(12):
                if (y - 24) < 8 and abs(dx - 6) > (y - 24) * 0.75:
                    continue
                cv.put(x + 26 + dx, y, hexrgb("1e0810") if dx not in (0, 11) else hexrgb("4a1418"))


def cloudsky(cv, top, bottom, cbody, cshadow, seed, far):
    sky(cv, [top, bottom], 12)
    clouds(cv, seed, 7, 20, 240, hexrgb(far[0]), hexrgb(far[1]), (8, 16))
    clouds(cv, seed + 1, 6, 40, 250, hexrgb(cbody), hexrgb(cshadow), (10, 22))


def bg_clouds_dark(cv):
    cloudsky(cv, "0c1030", "2a3468", "56608e", "3a4474", 3, ("2a3264", "222a58"))


def bg_clouds(cv):
    cloudsky(cv, "2a0810", "8a2a24", "c0584a", "8e3a34", 4, ("6a2024", "561a20"))


def cave(cv, colours, seed, accent):
    rock(cv, seed, colours)
    rnd = random.Random(seed)
    for _ in range(14):
        x = rnd.randrange(256)
        y = rnd.randrange(256)
        for dy in range(6):
            for dx in range(-2 + dy // 3, 3 - dy // 3):
                cv.put((x + dx) % 256, (y + dy) % 256, hexrgb(accent) if dy < 3 else shade(hexrgb(accent), 0.3))


def bg_cave(cv):
    cave(cv, ["1e120e", "2e1c14", "3e281c", "503424", "624030"], 5, "8a5a3a")


def bg_cave_blue(cv):
    cave(cv, ["0c1222", "141e36", "1e2c4a", "2a3c60", "384e76"], 6, "5a9ad0")


def bg_underground(cv):
    bricks(cv, 64, 32, hexrgb("0e0e16"), ramp(["242430", "2e2e3c", "363646"], 4), 7)
    speckle(cv, 7, 900, [hexrgb("1c1c26"), hexrgb("40404e")], keep=lambda c: c[0] > 30)


def bg_castle(cv):
    bricks(cv, 64, 32, hexrgb("1a0608"), ramp(["4a1216", "5a1a1c", "6a2022"], 4), 8)
    speckle(cv, 8, 900, [hexrgb("3a0e10"), hexrgb("7a2a28")], keep=lambda c: c[0] > 60)


def haze(cv, y0, y1, colours):
    """A band of haze from Y0 to Y1 whose last row meets row 0 when the picture repeats."""
    cs = ramp(colours, 8)
    for y in range(y0, y1):
        c = cs[min(7, (y - y0) * 8 // (y1 - y0))]
        for x in range(cv.w):
            cv.put(x, y, c)


# The title shows the desert and the snow repeated from rows 144 and 192 down, the levels from row 0:
# both read well when the rows below the ground are a haze that runs into the sky at the top.
def bg_desert(cv):
    sky(cv, ["f6d49a", "f0b070", "e89058"], 10, 0, 64)
    sun = (190, 34)
    for y in range(10, 60):
        for x in range(165, 215):
            d = ((x - sun[0]) ** 2 + (y - sun[1]) ** 2) ** 0.5
            if d < 16:
                cv.put(x, y, hexrgb("fff4c0"))
            elif d < 19:
                cv.put(x, y, hexrgb("fbe2a0"))
    ridge(cv, 62, [(6, 1, 0.3), (4, 3, 1.2), (2, 7, 0.1)], hexrgb("d89a60"), hexrgb("f0c282"))
    ridge(cv, 84, [(6, 2, 2.0), (4, 5, 0.2)], hexrgb("c48448"), hexrgb("e0a866"))
    ridge(cv, 112, [(8, 3, 1.0), (3, 7, 0.4)], hexrgb("a86a36"), hexrgb("c88a50"))
    speckle(cv, 9, 300, [hexrgb("94582c")], 0, 120, 256, 24)
    haze(cv, 144, 256, ["c89060", "e8b880", "f4d098", "f6d49a"])
    speckle(cv, 19, 160, [hexrgb("fbe6b8")], 0, 144, 256, 112)


def bg_desertbrick(cv):
    bricks(cv, 32, 16, hexrgb("6a4622"), ramp(["c08a4a", "d49c5a", "b47e40"], 4), 10)
    speckle(cv, 10, 1200, [hexrgb("a87438"), hexrgb("e4b070")], keep=lambda c: c[0] > 150)


def bg_crypt(cv):
    bricks(cv, 32, 16, hexrgb("0a1610"), ramp(["1e3a2c", "284a36", "224032"], 4), 11)
    f = fractal(11, 256, 256, (8, 16, 32))
    for y in range(256):
        for x in range(256):
            if f(x, y) > 0.64 and cv.px[y][x][1] > 50:
                cv.put(x, y, hexrgb("3a6a3c"))


def bg_snow(cv):
    sky(cv, ["c8dcf2", "9cc0e8", "86b0e0"], 10, 0, 120)
    clouds(cv, 12, 4, 14, 60, hexrgb("f4f8fe"), hexrgb("c4d4ec"), (8, 14))
    ridge(cv, 92, [(26, 2, 0.5), (10, 5, 1.0)], hexrgb("6a80b0"), hexrgb("8a9ecc"), snow=(84, 14, hexrgb("f0f6ff")))
    ridge(cv, 140, [(12, 3, 2.0), (5, 7, 0.3)], hexrgb("c8d8f0"), hexrgb("ffffff"))
    ridge(cv, 170, [(7, 4, 0.6), (3, 9, 1.3)], hexrgb("e4eefa"), hexrgb("ffffff"))
    haze(cv, 192, 256, ["dce8f8", "d4e4f6", "ccdef4", "c8dcf2"])
    speckle(cv, 12, 420, [hexrgb("ffffff")])


def bg_coldstorage(cv):
    plates(cv, 32, hexrgb("6a8ab0"), hexrgb("c8dcf0"), hexrgb("2a3a58"), 13)
    f = fractal(13, 256, 256, (8, 16, 32))
    for y in range(256):
        for x in range(256):
            if f(x, y) > 0.62:
                cv.put(x, y, mix(cv.px[y][x], hexrgb("e8f4ff"), 0.5))


def bg_mountain(cv):
    sky(cv, ["2a5aa0", "8ac0ea"], 12, 0, 200)
    clouds(cv, 14, 5, 20, 100, hexrgb("ffffff"), hexrgb("c4d6ee"), (8, 18))
    ridge(cv, 120, [(40, 2, 0.0), (16, 5, 1.1), (6, 11, 0.2)], hexrgb("5a6a8a"), hexrgb("7a8aa8"), snow=(100, 16, hexrgb("f2f6ff")))
    ridge(cv, 175, [(18, 3, 1.7), (8, 7, 0.9)], hexrgb("3e6a4a"), hexrgb("5a8a5a"))
    ridge(cv, 215, [(10, 4, 0.4), (5, 9, 2.2)], hexrgb("2a4e34"), hexrgb("44704a"))


def bg_factory(cv):
    plates(cv, 64, hexrgb("3a4250"), hexrgb("7a8494"), hexrgb("1a1e26"), 15)
    # girders
    for y0 in (40, 168):
        for y in range(y0, y0 + 16):
            for x in range(256):
                c = hexrgb("8a6a2a") if y in (y0, y0 + 15) else hexrgb("b08a38")
                if y0 + 2 < y < y0 + 13 and abs((x % 16) - (y - y0)) < 2:
                    c = hexrgb("6a5020")
                cv.put(x, y, c)


def bg_metal(cv):
    plates(cv, 32, hexrgb("4e5a6a"), hexrgb("9aa8ba"), hexrgb("222a34"), 16)


def bg_ghosthouse(cv):
    planks(cv, 16, ramp(["1e3a36", "24443e", "2a4c44"], 3), hexrgb("0a1614"), 17)
    for y in range(0, 256):
        for x in range(256):
            if (x // 16 + y // 16) % 4 == 0 and (x % 16 == 8 and y % 16 == 8):
                cv.put(x, y, hexrgb("4a7a6a"))
    for y in range(200, 256):
        for x in range(256):
            if y in (200, 201):
                cv.put(x, y, hexrgb("5a4028"))
            elif y > 201:
                cv.put(x, y, shade(cv.px[y][x], -0.25))


def ice(cv, k):
    """Frame K of six of the ice cave: the same cave each frame, its glints move."""
    sky(cv, ["10305a", "4a8aba", "a8d8f8"], 12)
    rnd = random.Random(20)
    tips = []
    # icicles hanging from the top and crystal spikes rising from the floor, in two layers
    for layer, col, hi in ((0, "7ab4e0", 0.5), (1, "c8e8fa", 0.8)):
        for _ in range(6 + layer * 3):
            x0 = rnd.randrange(256)
            w = rnd.randint(10, 26)
            h = int(rnd.randint(60, 160) * hi)
            for y in range(256 - h, 256):
                half = w * (y - (256 - h)) / h / 2
                for x in range(int(-half), int(half) + 1):
                    c = hexrgb(col) if x < 0 else shade(hexrgb(col), -0.15)
                    cv.put((x0 + x) % 256, y, c)
            tips.append((x0, 256 - h))
            for y in range(0, h // 2):
                half = w * (h // 2 - y) / (h // 2) / 3
                for x in range(int(-half), int(half) + 1):
                    cv.put((x0 + 64 + x) % 256, y, hexrgb(col))
            tips.append(((x0 + 64) % 256, h // 2))
    # glints: each crystal tip flashes in its own frame, small sparkles drift down
    for i, (x, y) in enumerate(tips):
        if i % 6 == k:
            for d in range(-3, 4):
                cv.put((x + d) % 256, y + 4, hexrgb("ffffff"))
                cv.put(x, y + 4 + d, hexrgb("ffffff"))
    srnd = random.Random(21)
    for _ in range(40):
        x, y = srnd.randrange(256), srnd.randrange(256)
        cv.put(x, (y + k * 3) % 256, hexrgb("e8f6ff"))


def forest(cv, seed, sky_cols, leaf_sets, trunk_cols, frame):
    """Frame FRAME of three of a forest: the leaves sway, the rest stays."""
    sky(cv, sky_cols, 10)
    trunks(cv, seed, 5, trunk_cols)
    for i, cols in enumerate(leaf_sets):
        leaves(cv, seed + i, 34 - i * 4, cols, 0, 150 + i * 40, 14 - i * 2, 30 - i * 4, frame, 3)
    ridge(cv, 228, [(6, 3, 0.2), (3, 8, 1.0)], hexrgb(leaf_sets[-1][0]), hexrgb(leaf_sets[-1][2]))


GREEN = [["1a3a1e", "24502a", "2e6234"], ["22502a", "2e6a36", "3e8444"], ["2a6232", "3a7e40", "56a050"]]
RED = [["4a1a14", "6a261c", "803224"], ["6a2a18", "8a3a20", "a84c28"], ["8a3a1a", "b05020", "d06a2a"]]


def bg_pipes(cv):
    cv.rect(0, 0, 256, 256, hexrgb("1a2a24"))
    for x0 in range(0, 256, 64):
        for y in range(256):
            for dx in range(24):
                t = dx / 23
                c = mix(hexrgb("6ac070"), hexrgb("1e5a2a"), t)
                if dx < 4:
                    c = mix(hexrgb("b8f0b0"), hexrgb("6ac070"), dx / 4)
                if y % 128 in range(0, 10):
                    c = shade(c, 0.15 if y % 128 < 2 else -0.05)
                cv.put(x0 + 20 + dx, y, c)
    for y0 in (96, 224):
        for x in range(256):
            for dy in range(14):
                if (x % 64) in range(20, 44):
                    continue
                c = mix(hexrgb("8aa8a0"), hexrgb("2e4844"), dy / 13)
                cv.put(x, y0 + dy, c)


def bg_stormy(cv):
    sky(cv, ["101018", "2a2a40", "3a3a52"], 10)
    clouds(cv, 30, 8, 10, 240, hexrgb("4a4a64"), hexrgb("2e2e44"), (12, 24))
    rnd = random.Random(30)
    for _ in range(3):
        x, y = rnd.randrange(256), rnd.randrange(40, 120)
        for _ in range(40):
            cv.put(x % 256, y, hexrgb("f0f0ff"))
            cv.put((x + 1) % 256, y, hexrgb("a8a8f0"))
            y += 1
            x += rnd.choice((-1, 0, 1, 1))
    speckle(cv, 31, 700, [hexrgb("6a6a90")])


def bg_cabin(cv):
    planks(cv, 24, ramp(["6a3e20", "7a4826", "8a542c"], 3), hexrgb("2a160a"), 32, vertical=False)
    for y in range(0, 256, 24):
        for x in (60, 188):
            for dx in range(-3, 4):
                for dy in range(-3, 4):
                    if dx * dx + dy * dy <= 9:
                        cv.put(x + dx, y + 11 + dy, hexrgb("4a2a14") if dx * dx + dy * dy > 4 else hexrgb("a26a3a"))


def bg_volcano(cv):
    sky(cv, ["1a0608", "6a1a10", "d0502a"], 12, 0, 200)
    speckle(cv, 33, 240, [hexrgb("ffb050"), hexrgb("ff7030")], 0, 0, 256, 180)
    for x in range(256):
        d = min(abs(x - 128), 256 - abs(x - 128))
        top = 90 + d * 1.2 if d > 14 else 90 + d * 0.2
        for y in range(int(top), 256):
            c = hexrgb("3a1a18") if y - top > 2 else hexrgb("5a2a20")
            if d < 14 and y < 100:
                c = hexrgb("ff8a2a")
            cv.put(x, y, c)
    for y in range(100, 256):
        x = 128 + int(6 * math.sin(y / 9.0))
        for dx in range(-2, 3):
            cv.put(x + dx, y, hexrgb("ff6a1a") if abs(dx) < 2 else hexrgb("c03a10"))
    ridge(cv, 215, [(8, 3, 1.0), (4, 7, 0.5)], hexrgb("1e0c0c"), hexrgb("3a1612"))


def bg_fort(cv):
    sky(cv, ["4a78b0", "a8d0f0"], 10, 0, 256)
    for x in range(256):
        lx = x % 16
        top = 70 + (0 if lx in range(4, 12) else 6) - (4 if lx in range(6, 10) else 0)
        for y in range(top, 256):
            c = hexrgb("7a4e2a")
            if lx in (0, 15):
                c = hexrgb("3e2612")
            elif lx in (1, 2):
                c = hexrgb("9a683a")
            if y in range(130, 140) or y in range(200, 210):
                c = hexrgb("5a3a1e") if y % 10 not in (0, 9) else hexrgb("2e1c0e")
            cv.put(x, y, c)


def bg_bonus(cv):
    """The main menu's backdrop (drawn once, untiled): a soft checkerboard with twinkling stars, any size."""
    cs = ramp(["2a1a5a", "4a2a8a"], 2)
    for y in range(cv.h):
        for x in range(cv.w):
            c = cs[((x // 32) + (y // 32)) % 2]
            cv.put(x, y, shade(c, -0.25 * (y * 8 // cv.h) / 8))
    rnd = random.Random(35)
    for _ in range(cv.w * cv.h // 2700):
        cx, cy = rnd.randrange(cv.w), rnd.randrange(cv.h)
        arm = rnd.choice((2, 3))
        for d in range(-arm, arm + 1):
            cv.put((cx + d) % cv.w, cy, hexrgb("f8e070"))
            cv.put(cx, (cy + d) % cv.h, hexrgb("f8e070"))
        cv.put(cx, cy, hexrgb("ffffff"))


BACKDROPS = {
    "bg_classic": bg_classic, "bg_castlewall": bg_castlewall, "bg_clouds_dark": bg_clouds_dark, "bg_clouds": bg_clouds,
    "bg_cave": bg_cave, "bg_cave_blue": bg_cave_blue, "bg_underground": bg_underground, "bg_castle": bg_castle,
    "bg_desert": bg_desert, "bg_desertbrick": bg_desertbrick, "bg_crypt": bg_crypt, "bg_snow": bg_snow,
    "bg_coldstorage": bg_coldstorage, "bg_mountain": bg_mountain, "bg_factory": bg_factory, "bg_metal": bg_metal,
    "bg_ghosthouse": bg_ghosthouse, "bg_pipes": bg_pipes, "bg_stormy": bg_stormy, "bg_cabin": bg_cabin,
    "bg_volcano": bg_volcano, "bg_fort": bg_fort, "bg_bonus": bg_bonus,
}
for _k in range(6):
    BACKDROPS["bg_ice_%d" % _k] = (lambda k: lambda cv: ice(cv, k))(_k)
for _k in range(3):
    BACKDROPS["bg_leaves_%d" % _k] = (lambda k: lambda cv: forest(cv, 40, ["7ab0e0", "c8e4f0"], GREEN, ["2a1a10", "4a2e1a", "6a4226"], k))(_k)
    BACKDROPS["bg_leaves_red_%d" % _k] = (lambda k: lambda cv: forest(cv, 50, ["e0a070", "f8d8a0"], RED, ["2a1410", "4a2418", "6a3620"], k))(_k)


# ---------------------------------------------------------------- lettering and logos
def lettering(cv, text, x0, y0, scale, fill_top, fill_bottom, outline, shadow, bold=1, gap=1):
    pts, w, h = text_mask(text, scale, gap, bold)
    fill = ramp([fill_top, fill_bottom], 6)
    grown = set()
    for (x, y) in pts:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                if abs(dx) + abs(dy) <= 3:
                    grown.add((x + dx, y + dy))
    for (x, y) in grown:
        cv.put(x0 + x + 3, y0 + y + 3, hexrgb(shadow))
    for (x, y) in grown:
        cv.put(x0 + x, y0 + y, hexrgb(outline))
    for (x, y) in pts:
        c = fill[min(5, y * 6 // h)]
        if (x, y - 1) not in pts:
            c = shade(c, 0.45)
        elif (x, y + 1) not in pts:
            c = shade(c, -0.25)
        cv.put(x0 + x, y0 + y, c)
    return w, h


def bg_title(cv):
    # a ribbon plate behind two lines of lettering
    plate = hexrgb("2a1e4e")
    for y in range(8, 90):
        for x in range(6, 222):
            r = 10
            cx = min(max(x, 6 + r), 221 - r)
            cy = min(max(y, 8 + r), 89 - r)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                edge = (x - cx) ** 2 + (y - cy) ** 2 > (r - 3) ** 2 or x < 9 or x > 218 or y < 11 or y > 86
                cv.put(x, y, hexrgb("f0c048") if edge else mix(plate, hexrgb("4a3a8a"), (90 - y) / 90))
    rnd = random.Random(38)
    for _ in range(26):
        x, y = rnd.randrange(16, 212), rnd.randrange(16, 82)
        cv.put(x, y, hexrgb("c8c0f0"))
    pts, w, h = text_mask("Morvel", 4, 1, 1)
    lettering(cv, "Morvel", (228 - w) // 2, 12, 4, "fff0a0", "f08a20", "3a1206", "120818")
    pts, w2, h2 = text_mask("Editor", 3, 1, 1)
    lettering(cv, "Editor", (228 - w2) // 2, 52, 3, "c8f4ff", "3a9ae8", "0a1a3a", "120818")
    # sparkles at the corners of the first word
    for sx, sy in (((228 - w) // 2 - 8, 14), ((228 + w) // 2 + 4, 36)):
        for d in range(-3, 4):
            cv.put(sx + d, sy, hexrgb("ffffff"))
            cv.put(sx, sy + d, hexrgb("ffffff"))


def bg_logo(cv):
    # maker's mark: a round emblem with an M and the maker's name beside it
    cx, cy, r = 64, 64, 50
    for y in range(128):
        for x in range(128):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r:
                if d > r - 4:
                    c = hexrgb("f0c048")
                elif d > r - 7:
                    c = hexrgb("8a5a18")
                else:
                    c = mix(hexrgb("4a3a9a"), hexrgb("1a1240"), (y - (cy - r)) / (2 * r))
                cv.put(x, y, c)
    lettering(cv, "M", cx - 22, cy - 27, 8, "fff0a0", "f08a20", "3a1206", "0a0616", bold=2)
    lettering(cv, "MORVEL", 132, 36, 5, "ffffff", "a8b8e8", "1a1240", "0a0616")
    lettering(cv, "GAMES", 150, 82, 3, "f0c048", "c08020", "2a1206", "0a0616")


def bg_anniversary(cv):
    cx, cy = 150, 96
    # laurel wreath: leaves along both sides of a circle round the medal
    for i in range(20):
        ang = math.radians(105 + i * 7)
        for side in (-1, 1):
            lx = cx + 82 * math.cos(ang) if side < 0 else cx - 82 * math.cos(ang)
            ly = cy + 82 * math.sin(ang)
            tilt = ang + math.pi / 2 + (0.5 if i % 2 else -0.5)
            for y in range(-8, 9):
                for x in range(-11, 12):
                    rx = x * math.cos(tilt) + y * math.sin(tilt)
                    ry = -x * math.sin(tilt) + y * math.cos(tilt)
                    e = (rx / 10) ** 2 + (ry / 4.5) ** 2
                    if e <= 1:
                        c = hexrgb("163a18") if e > 0.7 else (hexrgb("4e9a44") if ry < 0 else hexrgb("2e6a2c"))
                        cv.put(int(lx + x), int(ly + y), c)
    for y in range(214):
        for x in range(300):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= 66:
                if d > 62:
                    c = hexrgb("8a5a18")
                elif d > 56:
                    c = hexrgb("f0c048") if (math.atan2(y - cy, x - cx) * 24 / math.pi) % 2 < 1 else hexrgb("d8a030")
                else:
                    c = mix(hexrgb("c04030"), hexrgb("6a1418"), (y - cy + 56) / 112)
                cv.put(x, y, c)
    # ribbon tails
    for y in range(150, 206):
        for side in (-1, 1):
            for dx in range(18):
                x = cx + side * (20 + dx + (y - 150) // 3)
                if y > 196 and abs(dx - 9) < (y - 196):
                    continue
                cv.put(x, y, hexrgb("3a5ab0") if dx not in (0, 17) else hexrgb("1a2a60"))
    pts, w, h = text_mask("10", 6, 1, 2)
    lettering(cv, "10", cx - w // 2, cy - 40, 6, "fff4b0", "f0a030", "3a1206", "2a0608", bold=2)
    pts, w, h = text_mask("YEARS", 2, 1, 1)
    lettering(cv, "YEARS", cx - w // 2, cy + 16, 2, "ffffff", "f0d0a0", "3a1206", "2a0608")
    pts, w, h = text_mask("ANNIVERSARY", 2, 1, 1)
    for x in range(cx - w // 2 - 10, cx + w // 2 + 10):
        for y in range(176, 198):
            cv.put(x, y, hexrgb("f0c048") if y in (176, 197) else hexrgb("2a3a8a"))
    lettering(cv, "ANNIVERSARY", cx - w // 2, 180, 2, "ffffff", "c8d8ff", "0a1240", "0a0616")


def bg_grid(cv):
    for y in range(cv.h):
        for x in range(cv.w):
            if x % 16 == 0 or y % 16 == 0:
                cv.put(x, y, (255, 255, 255, 48))


PICTURES = dict(BACKDROPS, bg_title=bg_title, bg_logo=bg_logo, bg_anniversary=bg_anniversary, bg_grid=bg_grid)


def main():
    sizes = background_sizes()
    only = [a for a in sys.argv[1:] if not a.startswith("--")]
    png = "--png" in sys.argv
    for name, draw in PICTURES.items():
        if only and name not in only:
            continue
        w, h, _ = sizes[name]
        cv = Canvas(w, h)
        draw(cv)
        n = write_pal(cv, os.path.join(ART_DIR, name + ".pal"), "%s, %d x %d (made by tools/art/backgrounds.py)" % (name, w, h))
        set_art(name, "pal:%s.pal" % name)
        if png:
            write_png(cv, "/tmp/bgprev_%s.png" % name, 2 if w <= 256 else 1)
        print("%s.pal: %d colours" % (name, n))


if __name__ == "__main__":
    main()
