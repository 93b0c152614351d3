# Draws the collision shapes (slopes and masks) and the light shapes drawn into the light layer.
import math

import palart as P
import objects


MASK = dict(m="#ff40c0a0", M="#c0208080")
SLOPE = dict(a="#b08050", b="#8a6038", c="#d8b080")


def save(sprite, frames, pal, folder="masks"):
    objects.save(sprite, frames, pal, folder, "masks")


def shape(w, h, inside, edge_key="M", key="m"):
    p = P.Pic(w, h)
    for y in range(h):
        for x in range(w):
            if inside(x, y):
                edge = not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1))
                p.px[y][x] = edge_key if edge else key
    return p


def in_box(w, h):
    return lambda x, y: 0 <= x < w and 0 <= y < h


def slopes():
    # floor slopes rise towards the side they are named after; ceiling slopes are their mirror images top to bottom
    def floor(w, h, right):
        def inside(x, y):
            if not (0 <= x < w and 0 <= y < h):
                return False
            top = (h - 1) - (x * h) // w if right else ((x * h) // w)
            return y >= top
        return inside

    def ceiling(w, h, right):
        f = floor(w, h, right)
        return lambda x, y: f(x, h - 1 - y)

    for name, w, h, fn, right in (("spr_slope_r", 32, 16, floor, True), ("spr_slope_l", 32, 16, floor, False),
                                  ("spr_slope_sr", 16, 16, floor, True), ("spr_slope_sl", 16, 16, floor, False),
                                  ("spr_islope_r", 32, 16, ceiling, True), ("spr_islope_l", 32, 16, ceiling, False),
                                  ("spr_islope_sr", 16, 16, ceiling, True), ("spr_islope_sl", 16, 16, ceiling, False)):
        save(name, [shape(w, h, fn(w, h, right), "b", "a")], SLOPE)


def masks():
    for name in ("spr_24mask", "spr_bigmask", "spr_enemymask", "spr_enemymaskbig", "spr_enemymasklong", "spr_enemymasktall",
                 "spr_mask16x32", "spr_mask32x16", "spr_mask48x16", "spr_smallmask", "spr_spinmask", "spr_square",
                 "spr_square_c", "spr_square_d", "spr_square_f", "spr_squaremask", "spr_stompmask", "spr_stopblock"):
        d = objects_table()[name]
        save(name, [shape(d["w"], d["h"], in_box(d["w"], d["h"]))], MASK)
    # one-way tops: only the top five rows of the cell
    for name in ("spr_square_b", "spr_square_e"):
        save(name, [shape(16, 16, lambda x, y: 0 <= x < 16 and 0 <= y <= 4)], MASK)
    save("spr_linemask", [shape(16, 16, lambda x, y: 0 <= x < 16 and y == 15)], MASK)
    save("spr_sparkmask", [shape(16, 16, lambda x, y: 2 <= x <= 13 and 2 <= y <= 13)], MASK)
    # the security sight, a cone from the apex at the top centre: row r is 2 * (r // 3 + 1) pixels wide around column 32
    def cone(x, y):
        half = y // 3 + 1
        return 0 <= y < 96 and 32 - half <= x < 32 + half
    save("spr_trianglemask", [shape(64, 96, cone)], MASK)


def lights():
    keys = [chr(c) for c in range(33, 127) if chr(c) not in "#."]

    def glow(w, h, cx, cy, radius, fn=None):
        """Light whose colour falls off from the centre, with its alpha; fn may narrow the shape.

        The light pass subtracts by source colour and ignores alpha, so the glow has to be in the colour
        (white at the centre, black at the edge)."""
        levels = 40
        p = P.Pic(w, h)
        for y in range(h):
            for x in range(w):
                d = math.hypot(x - cx, y - cy) / radius
                if fn:
                    d = max(d, fn(x, y))
                if d >= 1:
                    continue
                a = (1 - d) ** 1.5
                lvl = int(a * (levels - 1) + 0.5)
                if lvl > 0:
                    p.px[y][x] = keys[lvl]
        pal = {}
        for i in range(1, levels):
            v = int(255 * i / (levels - 1))
            pal[keys[i]] = "#%02x%02x%02x%02x" % (v, v, v, v)
        return p, pal
    p, pal = glow(300, 300, 149.5, 149.5, 150)
    save("spr_megadark", [p], pal, "lights")
    p, pal = glow(64, 64, 31.5, 31.5, 32)
    save("spr_smalldark", [p], pal, "lights")
    p, pal = glow(32, 32, 15.5, 15.5, 16)
    save("spr_smallerdark", [p], pal, "lights")
    # the sensor's beam: a cone from (48, 16) downwards
    cone = lambda x, y: 0.0 if abs(x - 47.5) <= (y - 10) * 0.36 else 1.0
    p, pal = glow(96, 128, 47.5, 16, 112, cone)
    save("spr_triangledark", [p], pal, "lights")


_TABLE = None


def objects_table():
    global _TABLE
    if _TABLE is None:
        _TABLE = P.sprite_table()
    return _TABLE


def build():
    slopes()
    masks()
    lights()
    return objects.UPDATES


if __name__ == "__main__":
    P.set_art(build())
