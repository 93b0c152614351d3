# Draws the editor's windows, bars and buttons and builds its icon sheets from the game's own pictures.
import os

import palart as P
from check_art import read_pal

TABLE = P.sprite_table()
UPDATES = {}

# ---------------------------------------------------------------- RGBA images


class Img:
    """w x h RGBA tuples (alpha 0 is empty)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return (0, 0, 0, 0)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def blit(self, src, dx, dy):
        for y in range(src.h):
            for x in range(src.w):
                c = src.px[y][x]
                if c[3]:
                    self.put(x + dx, y + dy, c)


def rgba(hexs):
    h = P.hexcol(hexs)
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4, 6))


def gen_art(family, w, h, frame, frames):
    """The builder's stand-in picture for art=gen:FAMILY, for sprites without their own art yet."""
    hs = 2166136261
    for ch in family.encode():
        hs = ((hs ^ ch) * 16777619) & 0xFFFFFFFF
    r, g, b = 64 + (hs & 127), 64 + ((hs >> 8) & 127), 64 + ((hs >> 16) & 127)
    img = Img(w, h)
    rnd = (hs >> 24) & 1
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    stripe = (frame * h) // frames if frames > 1 else -1
    for y in range(h):
        for x in range(w):
            inside, edge = True, x in (0, w - 1) or y in (0, h - 1)
            if rnd and w > 2 and h > 2:
                dx, dy = (x - cx) / (w / 2.0), (y - cy) / (h / 2.0)
                d = dx * dx + dy * dy
                inside, edge = d <= 1.0, d > 0.7
            if not inside:
                continue
            if edge:
                c = (r // 3, g // 3, b // 3, 255)
            elif y == stripe:
                c = (255, 255, 255, 255)
            elif y < h // 3:
                c = (min(255, r + 60), min(255, g + 60), min(255, b + 60), 255)
            else:
                c = (r, g, b, 255)
            img.px[y][x] = c
    return img


def sprite_frame(name, frame=0):
    d = TABLE[name]
    art = d["art"]
    if art.startswith("pal:"):
        pal, frames = read_pal(os.path.join(P.ART_DIR, art[4:]))
        rows = [r for _, r in frames[frame % len(frames)]]
        img = Img(d["w"], d["h"])
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                v = pal[ch]
                img.px[y][x] = ((v >> 24) & 255, (v >> 16) & 255, (v >> 8) & 255, v & 255)
        return img
    return gen_art(art[4:], d["w"], d["h"], frame % d["frames"], d["frames"])


def bbox(img):
    xs = [x for y in range(img.h) for x in range(img.w) if img.px[y][x][3]]
    ys = [y for y in range(img.h) for x in range(img.w) if img.px[y][x][3]]
    if not xs:
        return 0, 0, img.w, img.h
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def thumb(img, size=16, margin=0, flipx=False, flipy=False):
    """Crops to the drawn pixels and shrinks to fit size x size (nearest pixel), centred."""
    x0, y0, x1, y1 = bbox(img)
    w, h = x1 - x0, y1 - y0
    room = size - 2 * margin
    s = max(1.0, max(w, h) / room)
    tw, th = max(1, int(round(w / s))), max(1, int(round(h / s)))
    tw, th = min(tw, room), min(th, room)
    out = Img(size, size)
    ox, oy = (size - tw) // 2, (size - th) // 2
    for y in range(th):
        for x in range(tw):
            sx = x0 + min(w - 1, int((x + 0.5) * s))
            sy = y0 + min(h - 1, int((y + 0.5) * s))
            c = img.px[sy][sx]
            if not c[3] and s > 1.01:
                # keep thin lines: look at the rest of the source cell
                for yy in range(int(y * s), min(h, int((y + 1) * s))):
                    for xx in range(int(x * s), min(w, int((x + 1) * s))):
                        if img.px[y0 + yy][x0 + xx][3]:
                            c = img.px[y0 + yy][x0 + xx]
                            break
                    if c[3]:
                        break
            tx = tw - 1 - x if flipx else x
            ty = th - 1 - y if flipy else y
            out.put(ox + tx, oy + ty, c)
    return out


def with_alpha(img, a):
    out = Img(img.w, img.h)
    for y in range(img.h):
        for x in range(img.w):
            c = img.px[y][x]
            if c[3]:
                out.px[y][x] = (c[0], c[1], c[2], min(c[3], a))
    return out


# tiny letters for icon marks, 3 by 5
MINI = {
    "B": "##.|#.#|##.|#.#|##.", "C": ".##|#..|#..|#..|.##", "F": "###|#..|##.|#..|#..", "H": "#.#|#.#|###|#.#|#.#",
    "J": "..#|..#|..#|#.#|.#.", "L": "#..|#..|#..|#..|###", "M": "#.#|###|###|#.#|#.#", "N": "#.#|###|###|###|#.#",
    "P": "##.|#.#|##.|#..|#..", "S": ".##|#..|.#.|..#|##.", "T": "###|.#.|.#.|.#.|.#.", "l": "#..|#..|#..|#..|.##",
    "R": "##.|#.#|##.|#.#|#.#", "?": "##.|..#|.#.|...|.#.", "X": "#.#|#.#|.#.|#.#|#.#",
    "0": "###|#.#|#.#|#.#|###", "1": ".#.|##.|.#.|.#.|###", "2": "##.|..#|.#.|#..|###", "3": "##.|..#|.#.|..#|##.",
    "4": "#.#|#.#|###|..#|..#", "5": "###|#..|##.|..#|##.", "6": ".##|#..|###|#.#|###", "7": "###|..#|.#.|.#.|.#.",
    "8": "###|#.#|###|#.#|###", "9": "###|#.#|###|..#|##.",
}


def mark(img, text, x, y, ink=(255, 255, 255, 255), edge=(20, 16, 32, 255)):
    """Writes tiny letters with a dark edge onto an icon."""
    cells = []
    for i, ch in enumerate(text):
        for yy, row in enumerate(MINI[ch].split("|")):
            for xx, c in enumerate(row):
                if c == "#":
                    cells.append((x + 4 * i + xx, y + yy))
    cs = set(cells)
    for (cx, cy) in cells:
        for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1), (cx + 1, cy + 1)):
            if (nx, ny) not in cs:
                img.put(nx, ny, edge)
    for (cx, cy) in cells:
        img.put(cx, cy, ink)
    return img


def arrow(img, direction, x, y, ink=(255, 230, 80, 255), edge=(40, 24, 8, 255)):
    shapes = {
        "up": "..#..|.###.|#####|.###.|.###.",
        "down": ".###.|.###.|#####|.###.|..#..",
        "left": "..#..|.####|#####|.####|..#..",
        "right": "..#..|####.|#####|####.|..#..",
    }
    rows = shapes[direction].split("|")
    cells = [(x + xx, y + yy) for yy, r in enumerate(rows) for xx, c in enumerate(r) if c == "#"]
    cs = set(cells)
    for (cx, cy) in cells:
        for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
            if (nx, ny) not in cs:
                img.put(nx, ny, edge)
    for c in cells:
        img.put(c[0], c[1], ink)
    return img


def from_ascii(text, pal):
    rows = P.rows_of(text)
    img = Img(len(rows[0]), len(rows))
    for y, r in enumerate(rows):
        if len(r) != img.w:
            raise ValueError("uneven icon rows: %r" % r)
        for x, ch in enumerate(r):
            if ch != ".":
                img.px[y][x] = rgba(pal[ch])
    return img


def outlined(img, col=(20, 16, 32, 255)):
    out = Img(img.w, img.h)
    out.blit(img, 0, 0)
    for y in range(img.h):
        for x in range(img.w):
            if img.px[y][x][3]:
                continue
            if any(img.get(a, b)[3] for a, b in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1))):
                out.px[y][x] = col
    return out


# ---------------------------------------------------------------- writing RGBA sheets as palette files

KEYS = [chr(c) for c in range(33, 127) if chr(c) not in "#."]


def save_rgba(sprite, frames, folder="editor", maker="editor"):
    """Quantises the frames to at most len(KEYS) colours and writes a palette file."""
    d = TABLE[sprite]
    assert len(frames) == d["frames"], (sprite, len(frames), d["frames"])
    counts = {}
    for f in frames:
        assert (f.w, f.h) == (d["w"], d["h"]), sprite
        for row in f.px:
            for c in row:
                if c[3]:
                    counts[c] = counts.get(c, 0) + 1
    colours = sorted(counts, key=lambda c: -counts[c])
    keep = colours[:len(KEYS)]
    mapping = {}
    for c in colours:
        if c in keep:
            mapping[c] = c
        else:
            mapping[c] = min(keep, key=lambda k: sum((a - b) ** 2 for a, b in zip(k, c)))
    key_of = {c: KEYS[i] for i, c in enumerate(keep)}
    pal = {key_of[c]: "#%02x%02x%02x%02x" % c for c in keep}
    pics = []
    for f in frames:
        p = P.Pic(f.w, f.h)
        for y in range(f.h):
            for x in range(f.w):
                c = f.px[y][x]
                if c[3]:
                    p.px[y][x] = key_of[mapping[c]]
        pics.append(p)
    fn = "%s/%s.pal" % (folder, sprite[4:])
    P.write_pal(fn, pics, pal, "%s (made by tools/art/%s.py)" % (sprite, maker))
    UPDATES[sprite] = "pal:" + fn


# ---------------------------------------------------------------- panels

UI = dict(fill=rgba("#1a2036"), inner=rgba("#232b48"), hi=rgba("#93aee0"), lo=rgba("#4a5a88"), dark=rgba("#0c0f1c"),
          slot=rgba("#121729"), slothi=rgba("#3a4870"), shine=rgba("#c8d8ff"))


def panel(w, h, used_h=None, fill=None, radius=3):
    """A rounded window panel with a light rim and a dark inner line; rows below used_h stay empty."""
    used_h = used_h or h
    img = Img(w, h)
    fill = fill or UI["fill"]
    for y in range(used_h):
        for x in range(w):
            # rounded corners
            cx = min(x, w - 1 - x)
            cy = min(y, used_h - 1 - y)
            if cx < radius and cy < radius and (radius - cx - 0.5) ** 2 + (radius - cy - 0.5) ** 2 > radius * radius:
                continue
            edge = min(cx, cy)
            if edge == 0:
                c = UI["dark"]
            elif edge == 1:
                c = UI["hi"] if (y < used_h / 2 and cy == y) or (x < w / 2 and cx == x and y < used_h - 2) else UI["lo"]
            elif edge == 2:
                c = UI["dark"]
            else:
                c = fill
            img.px[y][x] = c
    return img


def slot(img, x, y, w, h):
    for yy in range(h):
        for xx in range(w):
            edge = xx in (0, w - 1) or yy in (0, h - 1)
            c = UI["slothi"] if (edge and (yy == h - 1 or xx == w - 1)) else (UI["dark"] if edge else UI["slot"])
            img.put(x + xx, y + yy, c)


def windows():
    # frames: 1, 2, 3 icon rows; settings (4 rows); five rows; tiles (full); text page
    heights = [52, 76, 100, 124, 148, 172, 84]
    frames = []
    for i, h in enumerate(heights):
        img = panel(364, 172, h)
        if i <= 2:
            for r in range(i + 1):
                for k in range(15):
                    slot(img, 3 + 24 * k - 1, 27 + 24 * r - 1, 24, 24)
        frames.append(img)
    save_rgba("spr_editor_window", frames)

    tops = []
    for n in range(7):
        img = panel(334, 22, fill=UI["inner"])
        for k in range(n):
            x0 = 312 - 24 * (n - 1 - k)
            slot(img, x0 - 1, 0, 24, 22)
        tops.append(img)
    save_rgba("spr_editor_window_top", tops)

    top = panel(364, 28)
    for k in range(15):
        slot(top, 3 + 24 * k - 1, 3 - 1, 24, 24)
    save_rgba("spr_editor_top", [top])

    box = panel(334, 54, fill=rgba("#101424"))
    save_rgba("spr_editor_messagebox", [box])
    opt = panel(256, 16, fill=UI["inner"], radius=2)
    save_rgba("spr_editor_option", [opt])
    tm = panel(358, 142, fill=rgba("#0e1222"))
    save_rgba("spr_editor_tilemenu", [tm])

    # buttons
    def button(w, h, pressed=False, lit=False):
        img = Img(w, h)
        for y in range(h):
            for x in range(w):
                cx, cy = min(x, w - 1 - x), min(y, h - 1 - y)
                if cx == 0 and cy == 0:
                    continue
                if cx == 0 or cy == 0:
                    c = UI["dark"]
                elif (y == 1 or x == 1) and not pressed:
                    c = UI["shine"] if lit else UI["hi"]
                elif (y == h - 2 or x == w - 2) and not pressed:
                    c = UI["lo"]
                elif pressed and (y == 1 or x == 1):
                    c = UI["dark"]
                else:
                    c = rgba("#3a4a7a") if lit else rgba("#2c3860")
                img.px[y][x] = c
        return img

    # every button sprite: idle, hovered, held down
    save_rgba("spr_button", [button(22, 22), button(22, 22, lit=True), button(22, 22, pressed=True)], "ui")
    save_rgba("spr_button_l", [button(83, 22), button(83, 22, lit=True), button(83, 22, pressed=True)], "ui")
    save_rgba("spr_button_m", [button(42, 22), button(42, 22, lit=True), button(42, 22, pressed=True)], "ui")
    chk = button(16, 16)
    chkx = button(16, 16)
    for i in range(4, 12):
        for c in ((i, i), (i, 15 - i), (i + 1, i), (i + 1, 15 - i)):
            if 3 <= c[0] <= 12:
                chkx.put(c[0], c[1], rgba("#ff6a5a"))
    save_rgba("spr_check_x", [chk, chkx], "ui")
    tgt = []
    for k, col in enumerate(("#ffffff", "#ffe04a")):
        img = Img(16, 16)
        for i in range(16):
            for (x, y) in ((i, 0), (i, 15), (0, i), (15, i)):
                if i < 4 or i > 11:
                    img.put(x, y, rgba(col))
        for (x, y) in ((7, 7), (8, 7), (7, 8), (8, 8)):
            img.put(x, y, rgba(col))
        tgt.append(outlined(img))
    save_rgba("spr_target", tgt, "ui")


# ---------------------------------------------------------------- hand-drawn toolbar and marker icons

ICON_PAL = {
    "k": "#141020", "w": "#ffffff", "g": "#9aa4b8", "G": "#5a6478", "y": "#ffd83a", "Y": "#c8901a", "r": "#e8443a",
    "R": "#9a2420", "b": "#4a8ae8", "B": "#1e4aa0", "e": "#4ab04a", "E": "#2a7a2a", "o": "#ff9a3a", "n": "#8a5a2a",
    "N": "#5a3a1a", "p": "#b07ae8", "c": "#a8e0f8", "s": "#e6d2ae",
}

TOP_ICONS = [
    # 0 Control: a flag on a pole
    """
................
..kk............
..kwkkkkkk......
..kwrrrrrrk.....
..kwrrrrrrrk....
..kwrrrrrrk.....
..kwkkkkkk......
..kwk...........
..kwk...........
..kwk...........
..kwk...........
..kwk...........
.kgggk..........
kgggggk.........
kkkkkkk.........
................
""",
    # 1 Tiles: four ground tiles
    """
................
.kkkkkkkkkkkkkk.
.keeeeeekeeeeek.
.kEEEEEEkEEEEEk.
.knnnnnnknnnnnk.
.knNnnnnknnnNnk.
.knnnnNnknNnnnk.
.kkkkkkkkkkkkkk.
.knnnnnnknnnnnk.
.knnNnnnknnnNnk.
.knnnnnnknnnnnk.
.knnnnNnkNnnnnk.
.knNnnnnknnnnnk.
.kkkkkkkkkkkkkk.
................
................
""",
    # 2 Item: a coin
    """
................
.....kkkkkk.....
....kyyyyyyk....
...kyywwyyyYk...
..kyywyyyyyyYk..
..kyyyyYYyyyYk..
..kyywyYyyyyYk..
..kyywyYyyyyYk..
..kyywyYyyyyYk..
..kyyyyYYyyyYk..
..kyyyyyyyyyYk..
...kyyyyyyyYk...
....kYYYYYYk....
.....kkkkkk.....
................
................
""",
    # 3 Block
    """
................
.kkkkkkkkkkkkkk.
.kwwwwwwwwwwwYk.
.kwyyykkkkyyyYk.
.kwyykwwwwkyyYk.
.kwyykwYYkwkyYk.
.kwyyyyyykwkyYk.
.kwyyyyykwkyyYk.
.kwyyyykwkyyyYk.
.kwyyyykwkyyyYk.
.kwyyyyykyyyyYk.
.kwyyyykwkyyyYk.
.kwyyyyykyyyyYk.
.kYYYYYYYYYYYYk.
.kkkkkkkkkkkkkk.
................
""",
    # 4 Enemy: the acorn walker
    """
................
.......kk.......
.....kknnkk.....
...kknNnnNnkk...
..knNnnNnnNnnk..
..kNNNNNNNNNNk..
..kssssssssssk..
..kswwkssskwwk..
..kswkssssskwk..
..ksssssssssssk.
...kssskksssk...
....kssssssk....
...kkkkkkkkkk...
..knnk....knnk..
..kkkk....kkkk..
................
""",
    # 5 Warp: a pipe
    """
................
.kkkkkkkkkkkkkk.
.kweeeeeeeeeeEk.
.kweeeeeeeeeeEk.
.kkkkkkkkkkkkkk.
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kkkkkkkkkkkk..
................
""",
    # 6 Modifier: a wand with a star
    """
................
..........k.....
.........kyk....
.....kkkkkyykkk.
......kyyyyyyk..
.......kyyyyk...
......kyykkyyk..
.....kykk..kyk..
....kgk.....kk..
...kgk..........
..kgk...........
.kgk............
kgk.............
kk..............
................
................
""",
    # 7 Music: a note
    """
................
.......kkkkkkk..
.......kbbbbbbk.
.......kbkkkkbk.
.......kbk..kbk.
.......kbk..kbk.
.......kbk..kbk.
.......kbk..kbk.
...kkkkkbk.kkbk.
..kbbbbbbkkbbbk.
..kbbbbbbkkbbbk.
..kbbbbbbk.kkk..
...kkkkkk.......
................
................
................
""",
    # 8 Background: hills under the sky
    """
................
.kkkkkkkkkkkkkk.
.kccccccccccyyk.
.kccccccccccyyk.
.kcccccccccccck.
.kcccceeccccccc.
.kccceeeecccccc.
.kcceeeeeeccekk.
.kceeEeeeeeeeek.
.keeEeeeeEeeeek.
.keeeeeeeeeEeek.
.kEeeeeeeeeeeek.
.knnnnnnnnnnnnk.
.kkkkkkkkkkkkkk.
................
................
""",
    # 9 Sections: stacked pages
    """
................
.....kkkkkkkkk..
.....kwwwwwwwk..
...kkkkkkkkkwk..
...kwwwwwwwkwk..
.kkkkkkkkkwkwk..
.kwwwwwwwkwkwk..
.kwgggggwkwkkk..
.kwwwwwwwkwk....
.kwgggggwkkk....
.kwwwwwwwk......
.kwgggggwk......
.kwwwwwwwk......
.kkkkkkkkk......
................
................
""",
    # 10 Settings: a cog
    """
................
.......kk.......
....kk.kgk.kk...
...kgkkgggkkgk..
....kggggggggk..
..kkgggkkkgggkk.
.kggggk...kgggk.
..kgggk...kgggk.
..kgggk...kggk..
.kggggkk.kkgggk.
..kkggggkggggk..
...kgggggggggk..
..kgkkgggkkgk...
...kk.kgk.kk....
.......kk.......
................
""",
    # 11 Clear Selection: an eraser
    """
................
................
.........kkkk...
........kppppk..
.......kppppppk.
......kppppppk..
.....kwkpppppk..
....kwwwkpppk...
...kwwwwwkpk....
..kwwwwwwwkk....
..kwwwwwwk......
...kwwwwk.......
....kkkk........
................
..kkkkkkkkkkk...
................
""",
    # 12 Save: a box with an arrow into it
    """
................
......kkkk......
......kwwk......
......kwwk......
......kwwk......
...kkkkwwkkkk...
....kwwwwwwk....
.....kwwwwk.....
.kkkkkkwwkkkkkk.
.kbbbbbkkbbbbbk.
.kbBBBBBBBBBBbk.
.kbBbbbbbbbbBbk.
.kbBBBBBBBBBBbk.
.kbbbbbbbbbbbbk.
.kkkkkkkkkkkkkk.
................
""",
    # 13 Play: a triangle
    """
................
...kk...........
...kek..........
...keek.........
...keeek........
...keeeek.......
...keeeeek......
...keeeeeek.....
...keeeeeEk.....
...keeeeEk......
...keeeEk.......
...keeEk........
...keEk.........
...kEk..........
...kk...........
................
""",
    # 14 Close / Quit: a red cross in a circle
    """
................
.....kkkkkk.....
...kkrrrrrrkk...
..krrrrrrrrrrk..
..krwwrrrrwwrk..
.krrrwwrrwwrrrk.
.krrrrwwwwrrrrk.
.krrrrrwwrrrrrk.
.krrrrwwwwrrrrk.
.krrrwwrrwwrrrk.
..krwwrrrrwwrk..
..krrrrrrrrrrk..
...kkRRRRRRkk...
.....kkkkkk.....
................
................
""",
]


def top_icons():
    frames = [from_ascii(t, ICON_PAL) for t in TOP_ICONS]
    save_rgba("spr_editor_top_icons", frames)


PIPE_UP = """
................
.kkkkkkkkkkkkkk.
.kweeeeeeeeeeEk.
.kweeeeeeeeeeEk.
.kkkkkkkkkkkkkk.
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kweeeeeeeeEk..
..kkkkkkkkkkkk..
"""

DOOR = """
................
...kkkkkkkkkk...
..knnnnnnnnnnk..
..knNNNNNNNNnk..
..knNnnnnnnNnk..
..knNnnnnnnNnk..
..knNnnnnnnNnk..
..knNNNNNNNNnk..
..knNnnnnnnNnk..
..knNnnnnnyynk..
..knNnnnnnyYnk..
..knNnnnnnnNnk..
..knNnnnnnnNnk..
..knNNNNNNNNnk..
..knnnnnnnnnnk..
..kkkkkkkkkkkk..
"""

LOCK = """
..kkk..
.kgggk.
.kg.gk.
kkkkkkk
kyyyyyk
kyykyyk
kyykyyk
kkkkkkk
"""

CANNON = """
................
................
......kkkkkk....
.....kGGGGGGk...
....kGggggggGk..
...kGgkkkkkkgGk.
...kGgk....kgGk.
...kGgk....kgGk.
...kGgkkkkkkgGk.
....kGggggggGk..
.....kGGGGGGk...
....kkkkkkkk....
...knnnnnnnnk...
..knNNNNNNNNnk..
..kkkkkkkkkkkk..
................
"""


def rot90(img):
    out = Img(img.h, img.w)
    for y in range(img.h):
        for x in range(img.w):
            out.put(img.h - 1 - y, x, img.px[y][x])
    return out


def flip_y(img):
    out = Img(img.w, img.h)
    out.px = [r[:] for r in img.px[::-1]]
    return out


def flip_x(img):
    out = Img(img.w, img.h)
    out.px = [r[::-1] for r in img.px]
    return out


def warp_icons():
    pipe = from_ascii(PIPE_UP, ICON_PAL)
    door = from_ascii(DOOR, ICON_PAL)
    lock = from_ascii(LOCK, ICON_PAL)
    frames = []
    frames.append(arrow(clone(pipe), "down", 5, 6))
    frames.append(arrow(flip_y(pipe), "up", 5, 5))
    frames.append(arrow(flip_x(rot90(pipe)), "right", 5, 5))
    frames.append(arrow(rot90(pipe), "left", 5, 5))
    frames.append(clone(door))
    d = clone(door)
    d.blit(lock, 4, 6)
    frames.append(d)
    frames.append(with_alpha(clone(door), 150))
    d = with_alpha(clone(door), 150)
    d.blit(lock, 4, 6)
    frames.append(d)
    d = clone(door)
    for y in (5, 9):
        for x in range(1, 15):
            d.put(x, y + (x // 5) % 2, rgba("#c8a060"))
            d.put(x, y + 1 + (x // 5) % 2, rgba("#5a3a1a"))
    frames.append(d)
    d = from_ascii(DOOR.replace("n", "G").replace("N", "k"), ICON_PAL)
    mark(d, "X", 6, 5, ink=rgba("#ff5a4a"))
    frames.append(d)
    marker = from_ascii("""
................
......kkkk......
.....kppppk.....
....kppwwppk....
....kpwppppk....
....kppppppk....
.....kppppk.....
......kppk......
......kppk......
.......kk.......
................
....kkkkkkkk....
...kgggggggggk..
....kkkkkkkk....
................
................
""", ICON_PAL)
    frames.append(marker)
    c = from_ascii(CANNON, ICON_PAL)
    frames.append(arrow(c, "up", 6, 0))
    diag = from_ascii(CANNON, ICON_PAL)
    d2 = Img(16, 16)
    d2.blit(diag, 0, 0)
    frames.append(arrow(d2, "right", 10, 0))
    save_rgba("spr_editor_warp_icons", frames)


def clone(img):
    out = Img(img.w, img.h)
    out.px = [r[:] for r in img.px]
    return out


Img.copy = clone


# ---------------------------------------------------------------- catalogue icons

def icon_of(sprite, frame=0, flipx=False, flipy=False, alpha=255, letters="", arrow_dir=None, margin=0, crop=None):
    src = sprite_frame(sprite, frame)
    if crop:
        part = Img(crop[2], crop[3])
        for y in range(crop[3]):
            for x in range(crop[2]):
                part.px[y][x] = src.get(crop[0] + x, crop[1] + y)
        src = part
    img = thumb(src, 16, margin, flipx, flipy)
    if alpha < 255:
        img = with_alpha(img, alpha)
    if letters:
        mark(img, letters, 16 - 4 * len(letters), 10)
    if arrow_dir:
        arrow(img, arrow_dir, 0, 0)
    return img


def head_icon(character, speech=False):
    img = icon_of("spr_player_%s_parts" % character, 0)
    if speech:
        b = from_ascii("""
kkkkkk.
kwwwwwk
kwkwkwk
kwwwwwk
kkwkkk.
.kk....
""", ICON_PAL)
        img.blit(b, 9, 0)
    return img


CHARS = ["durian", "blackberry", "cashew", "raspberry", "pistachio", "tangerine", "gooseberry", "rhubarb"]


def control_icons():
    f = [head_icon(c) for c in CHARS]
    for post in ("spr_checkpoint", "spr_goalpost"):
        pic = sprite_frame(post)
        both = Img(26, pic.h)
        both.blit(pic, 0, 0)
        both.blit(sprite_frame("spr_flag_zovivu"), 10, 16)
        f.append(thumb(both))
    auto = from_ascii("""
................
................
..kkkkkkkkkkk...
..kgggggggggk...
..kgkkkkkkkgkkk.
..kgkbbbbbkgkgk.
..kgkbwbbbkgggk.
..kgkbbbbbkgkgk.
..kgkkkkkkkgkkk.
..kgggggggggk...
..kkkkkkkkkkk...
................
................
................
................
................
""", ICON_PAL)
    f.append(arrow(auto, "right", 10, 10))
    f += [head_icon(c, True) for c in CHARS]
    clone_head = icon_of("spr_warbro_monster")
    f.append(clone_head)
    noone = from_ascii("""
................
..kkkkkkkkkkkk..
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
.kwwkkwwkkwwkwk.
.kwwkkwwkkwwkwk.
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
..kkkwwkkkkkkk..
....kwk.........
....kk..........
................
................
................
................
................
""", ICON_PAL)
    f.append(noone)
    save_rgba("spr_editor_control_icons", f)


BLOCK_ICONS = [
    ("spr_qblock", {}), ("spr_qblock", dict(letters="MC")), ("spr_qblock", dict(letters="MM")), ("spr_qblock", dict(letters="CC")),
    ("spr_qblock", dict(alpha=150)), ("spr_qblock_triple", dict(crop=(0, 0, 32, 16))),
    ("spr_qblock_triple", dict(crop=(0, 0, 32, 16), alpha=150)), ("spr_qblock_spiked", {}),
    ("spr_qblock_winged", {}), ("spr_block_bump", {}), ("spr_brick", {}), ("spr_bluebrick", {}), ("spr_greenbrick", {}),
    ("spr_bombbrick", {}), ("spr_bomb", {}), ("spr_flipblock", {}), ("spr_noteblock", {}), ("spr_noteblock", dict(alpha=150)),
    ("spr_noteblock_yellow", {}), ("spr_noteblock_yellow", dict(alpha=150)), ("spr_noteblock_warp", {}),
    ("spr_noteblock_warp", dict(alpha=150)), ("spr_messageblock", {}), ("spr_block_pow", {}), ("spr_waterlevelblock", {}),
    ("spr_block_code", {}), ("spr_onoffblock", {}), ("spr_onoffplatform", {}), ("spr_starblock", {}), ("spr_bombblock", {}),
    ("spr_shellblock", {}), ("spr_switchblock", {}), ("spr_raroreblock", {}),
]

ITEM_ICONS = [
    ("spr_coin", {}), ("spr_pcoin", {}), ("spr_ice", {}), ("spr_ice_big", {}), ("spr_icecoin", {}), ("spr_icemuncher", {}),
    ("spr_icemorvel", {}), ("spr_spring", {}), ("spr_spring_hidden", {}), ("spr_spring_timed", {}), ("spr_spring_super", {}),
    ("spr_propellerblock", {}), ("spr_key", {}), ("spr_pswitch", {}), ("spr_eswitch", {}), ("spr_eswitch_red", {}),
    ("spr_poutline", {}), ("spr_quicksand2", {}),
    "blowpipe_top", "blowpipe_bottom", "blowpipe_left", "blowpipe_right",
    ("spr_walltriangle_r", {}), ("spr_walltriangle_ir", {}), ("spr_walltriangle_l", {}), ("spr_walltriangle_il", {}),
    ("spr_flippers_top", dict(arrow_dir="up")), ("spr_flippers_bottom", dict(arrow_dir="down")),
    ("spr_flippers_left", dict(arrow_dir="left")), ("spr_flippers_right", dict(arrow_dir="right")),
    ("spr_fallingspike", {}), ("spr_vase", {}), ("spr_door_inside", dict(letters="H")), ("spr_security_light", {}),
    ("spr_door_inside", dict(letters="S")), ("spr_morvel_pipe", {}), ("spr_morvel_pipe", dict(frame=1)),
    ("spr_morvel_pipe", dict(frame=2)),
    # platforms
    ("spr_platform", dict(letters="M")), ("spr_platform", dict(letters="T")), ("spr_platform", dict(letters="F")),
    ("spr_donut", {}), ("spr_donut_red", {}), ("spr_platformspin", {}), ("spr_platformtimed", {}), ("spr_arrowplatform", {}),
    ("spr_movingpipe", dict(letters="M")), ("spr_blocktrain", {}), ("spr_bouncer", {}), "expand_h", "expand_v", "expand_hv",
    ("spr_conveyor_left", {}), ("spr_conveyor_right", {}), ("spr_movingrope", {}), ("spr_movingrope", dict(letters="T")),
    ("spr_movingsaw", {}), ("spr_skullraft", {}),
    # lights
    ("spr_torchfire", {}), ("spr_torchfire", dict(frame=1)), ("spr_ghostfire", {}), ("spr_torchfire2", {}), ("spr_candlefire", {}),
    ("spr_lamplight", {}), ("spr_lamplight", dict(frame=1)), ("spr_lamplight", dict(frame=2)),
    "lamp_r0", "lamp_r1", "lamp_r2", "lamp_g0", "lamp_g1", "lamp_g2", "lamp_b0", "lamp_b1", "lamp_b2",
    # decor
    ("spr_zodahouse", {}), ("spr_zodahouse", dict(frame=1)), ("spr_zodahouse", dict(frame=2)), ("spr_wfall", {}),
    ("spr_bloodfall", {}), ("spr_wfall_g", {}), ("spr_vine", {}), ("spr_muncher", {}), ("spr_muncher_b", {}),
    ("spr_jelectro", {}), ("spr_lava", {}), ("spr_lava_r", {}), ("spr_lava_l", {}), ("spr_lava_sr", {}), ("spr_lava_sl", {}),
]

ENEMY_ICONS = [
    ("spr_goomba", {}), ("spr_goomba_rot", {}), ("spr_paragoomba", {}), ("spr_roundgoomba", {}), ("spr_roundgoomba_parachute", {}),
    ("spr_koopa", {}), ("spr_koopa_red", {}), ("spr_koopa_hyper", {}), ("spr_parakoopa", {}), ("spr_parakoopa_red", {}),
    ("spr_parakoopa_hyper", {}), ("spr_parakoopa", dict(letters="J")), ("spr_rex", {}), ("spr_spike", {}), ("spr_hoopster", {}),
    ("spr_ninji_red", {}), ("spr_cheepcheep", {}), ("spr_greencheep", {}), ("spr_spikedcheep", {}), ("spr_urchin", {}),
    ("spr_torpedoted", {}), ("spr_porchupuffer", {}), ("spr_fishbone", {}), ("spr_blooper", {}), ("spr_nipper", {}),
    ("spr_montymole_dirt", {}), ("spr_lakitu", {}), ("spr_vulcanolotus", {}), ("spr_dinotorch", {}), ("spr_firesnake", {}),
    ("spr_pokey", {}), ("spr_panser_green", {}), ("spr_hammerbro", {}), ("spr_bombbro", {}), ("spr_flyingbro", {}),
    ("spr_chargingchuck_paused", {}), ("spr_warbro_m", {}), ("spr_warbro_l", {}), ("spr_warbro_m", dict(letters="P")),
    ("spr_warbro_l", dict(letters="P")), ("spr_warbro_monster", dict(letters="X")),
    # cave
    ("spr_spiney", {}), ("spr_spiney", dict(flipy=True)), ("spr_piranhaplant", {}), ("spr_piranhaplant", dict(flipy=True)),
    ("spr_piranhaplant_side", {}), ("spr_piranhaplant_side", dict(flipx=True)), ("spr_piranhaplant_red", {}),
    ("spr_piranhaplant_red", dict(flipy=True)), ("spr_piranhaplant_side_red", {}), ("spr_piranhaplant_side_red", dict(flipx=True)),
    ("spr_piranhaplant_short", {}), ("spr_piranhaplant_short", dict(flipy=True)), ("spr_jumppiranha", {}),
    ("spr_jumppiranha_red", {}), ("spr_firepiranha", {}), ("spr_firepiranha", dict(flipy=True)), ("spr_firepiranha_side", {}),
    ("spr_firepiranha_side", dict(flipx=True)), ("spr_firepiranha_red", {}), ("spr_firepiranha_red", dict(flipy=True)),
    ("spr_firepiranga_side_red", {}), ("spr_firepiranga_side_red", dict(flipx=True)), ("spr_swooper", {}),
    ("spr_busterbeetle", {}), ("spr_nokobon", {}), ("spr_spiketop", {}), ("spr_blargg_eye", {}),
    # castle
    ("spr_drybones", {}), ("spr_bonybeetle", {}), ("spr_thwomp", {}), ("spr_podoboo", {}), ("spr_netkoopa", {}),
    ("spr_netkoopa_red", {}), ("spr_netkoopa_hyper", {}), ("spr_spark", dict(letters="N")), ("spr_spark", {}),
    ("spr_spark", dict(letters="F")), ("spr_giantspark", {}), ("spr_rotodisc", {}), "firebar", "firebar_large",
    ("spr_grinder", {}), ("spr_grinder", dict(letters="l")), ("spr_podoboo_bounce", {}), ("spr_mechakoopa", {}),
    ("spr_firechomp", dict(frame=1)), ("spr_bobomb", {}), ("spr_bobomb_parachute", {}), ("spr_bulletbill", {}),
    ("spr_bulletbill_side", {}), ("spr_bulletbill", dict(frame=2)), ("spr_diacannon", {}), ("spr_diacannon", dict(letters="B")),
    ("spr_sidecannon", {}), ("spr_quadcannon", {}), "engine_right", "engine_left", "engine_up", "engine_down",
    ("spr_rockywrench", {}),
]

ENGINE = """
................
................
...kkkkkkkkk....
..kgggggggggk...
..kgGGGGGGGgk...
..kgGkkkkkGgkkk.
..kgGkoookGgkok.
..kgGkoyokGgkyk.
..kgGkoookGgkok.
..kgGkkkkkGgkkk.
..kgGGGGGGGgk...
..kgggggggggk...
...kkkkkkkkk....
................
................
................
"""


def special(name):
    if name.startswith("blowpipe"):
        pipe = from_ascii(PIPE_UP, ICON_PAL)
        side = name.split("_")[1]
        img = {"top": pipe, "bottom": flip_y(pipe), "left": flip_x(rot90(pipe)), "right": rot90(pipe)}[side]
        wind = {"top": "up", "bottom": "down", "left": "left", "right": "right"}[side]
        return arrow(clone(img), wind, 5, 5, ink=rgba("#d8f4ff"), edge=rgba("#1e4a6a"))
    if name.startswith("expand"):
        img = icon_of("spr_flipblock")
        for ax in name.split("_")[1]:
            if ax == "h":
                arrow(img, "left", 0, 5)
                arrow(img, "right", 11, 5)
            else:
                arrow(img, "up", 5, 0)
                arrow(img, "down", 5, 11)
        return img
    if name.startswith("lamp"):
        col = {"r": "#e8443a", "g": "#4ab04a", "b": "#4a8ae8"}[name[5]]
        base = icon_of("spr_lamplight", int(name[6]))
        out = Img(16, 16)
        target = rgba(col)
        for y in range(16):
            for x in range(16):
                c = base.px[y][x]
                if c[3]:
                    lum = (c[0] * 3 + c[1] * 6 + c[2]) / 2550.0
                    out.px[y][x] = tuple(min(255, int(t * (0.35 + 0.9 * lum))) if i < 3 else 255 for i, t in enumerate(target)) \
                        if lum > 0.45 else c
        return out
    if name.startswith("firebar"):
        img = Img(16, 16)
        ball = thumb(sprite_frame("spr_fireball"), 6)
        n = 3 if name == "firebar" else 5
        for k in range(n):
            img.blit(ball, 1 + k * (10 // max(1, n - 1)), 10 - k * (10 // max(1, n - 1)))
        return img
    if name.startswith("engine"):
        e = from_ascii(ENGINE, ICON_PAL)
        d = name.split("_")[1]
        e = {"right": e, "left": flip_x(e), "up": rot90(rot90(rot90(e))), "down": rot90(e)}[d]
        return e
    raise KeyError(name)


def catalogue(sprite, entries):
    frames = []
    for e in entries:
        if isinstance(e, str):
            frames.append(special(e))
        else:
            s, opt = e
            frames.append(icon_of(s, **opt))
    save_rgba(sprite, frames)


MODIFIER_ICONS = [
    ("spr_mushroom", dict(frame=1)), ("spr_raroreshoe", {}), ("spr_zudazoshoe", dict(frame=1)), ("spr_poison", {}), ("spr_star", {}),
    ("spr_key", {}), ("spr_spring", {}), ("spr_spring_super", {}), ("spr_pswitch", {}), ("spr_eswitch", {}),
    ("spr_propellerblock", {}), ("spr_beanstalk", {}),
    ("spr_pistol", {}), ("spr_pistol_rapid", {}), ("spr_pistol_pierce", {}), ("spr_pistol_plus", {}), ("spr_pistol_rapidplus", {}),
    ("spr_pistol_xtreme", {}), ("spr_rocketlauncher", {}), ("spr_rocketlauncher_arc", {}), ("spr_rocketlauncher_homing", {}),
    ("spr_grenadelauncher", {}), ("spr_laser", {}), ("spr_laser_rapid", {}), ("spr_flamethrower", {}),
    ("spr_up", {}), ("spr_down", {}), ("spr_left", {}), ("spr_right", {}), ("spr_endmarker", {}), ("spr_speedmarker", {}),
    "turn_cw", "turn_ccw", "turn_cwb", "turn_ccwb", "text", "destination",
]


def modifier_special(name):
    if name.startswith("turn"):
        img = from_ascii("""
................
.....kkkkkk.....
...kkyyyyyykk...
..kyykkkkkkyyk..
.kyyk......kyk..
.kyk......kyyyk.
.kyk.......kyk..
.kyk........k...
.kyk............
.kyyk.......k...
..kyykkkkkkkyk..
...kkyyyyyyyyyk.
.....kkkkkkkyk..
............k...
................
................
""", ICON_PAL)
        if "ccw" in name:
            img = flip_x(img)
        if name.endswith("b"):
            for x in range(16):
                img.put(x, 15, rgba("#9aa4b8"))
                img.put(x, 14, rgba("#141020"))
        return img
    if name == "text":
        return from_ascii("""
................
.kkkkkkkkkkkkkk.
.kwwwwwwwwwwwwk.
.kwkkkwkkwkkkwk.
.kwwwwwwwwwwwwk.
.kwkkwkkkwkkwwk.
.kwwwwwwwwwwwwk.
.kwkkkkwkkkwwwk.
.kwwwwwwwwwwwwk.
.kkkkwwkkkkkkkk.
....kwk.........
....kk..........
................
................
................
................
""", ICON_PAL)
    if name == "destination":
        return from_ascii("""
................
.......kk.......
......kppk......
.....kppppk.....
....kppwwppk....
....kppwwppk....
.....kppppk.....
......kppk......
.......kk.......
......kggk......
......kggk......
......kggk......
....kkkggkkk....
...kggggggggk...
....kkkkkkkk....
................
""", ICON_PAL)
    raise KeyError(name)


def single_sheets():
    n = TABLE["spr_editor_modifier_icons"]["frames"]
    frames = []
    for e in MODIFIER_ICONS[:n]:
        frames.append(modifier_special(e) if isinstance(e, str) else icon_of(e[0], **e[1]))
    save_rgba("spr_editor_modifier_icons", frames)
    # one icon per tune and per background; when there are several, each carries its number
    for sprite, art in (("spr_editor_music_icons", TOP_ICONS[7]), ("spr_editor_background_icons", TOP_ICONS[8])):
        n = TABLE[sprite]["frames"]
        frames = []
        for i in range(n):
            img = from_ascii(art, ICON_PAL)
            if n > 1:
                text = str(i + 1)
                mark(img, text, 16 - 4 * len(text), 10)
            frames.append(img)
        save_rgba(sprite, frames)


def build():
    windows()
    top_icons()
    warp_icons()
    control_icons()
    catalogue("spr_editor_block_icons", BLOCK_ICONS)
    catalogue("spr_editor_item_icons", ITEM_ICONS)
    catalogue("spr_editor_enemy_icons", ENEMY_ICONS)
    single_sheets()
    return UPDATES


if __name__ == "__main__":
    P.set_art(build())
