# Shared helpers for the art scripts: palette pictures, layering, outlines and .pal output.
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART_DIR = os.path.join(ROOT, "assets", "art")
SPRITES_TXT = os.path.join(ROOT, "assets", "sprites.txt")

OUTLINE_KEY = "O"


class Pic:
    """A w x h grid of palette keys; None is transparent."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def put(self, x, y, k):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = k

    def copy(self):
        p = Pic(self.w, self.h)
        p.px = [row[:] for row in self.px]
        return p

    def rows(self):
        return ["".join(k if k else "." for k in row) for row in self.px]


def parse(lines):
    """Turns ASCII rows into {(x, y): key}; '.' and ' ' are empty."""
    cells = {}
    for y, row in enumerate(lines):
        for x, ch in enumerate(row):
            if ch not in ". ":
                cells[(x, y)] = ch
    return cells


def rows_of(text):
    return [r for r in text.strip("\n").split("\n")]


def check_width(lines, w, what):
    for r in lines:
        if len(r) != w:
            raise ValueError("%s: row %r is %d wide, expected %d" % (what, r, len(r), w))


def paint(pic, cells, dx=0, dy=0, ring=None, ring_over=False, mirror_w=None):
    """Paints cells at an offset. ring: key drawn on the 4-neighbours of the layer that
    are not part of it (over lower layers when ring_over, else only on empty pixels)."""
    placed = {}
    for (x, y), k in cells.items():
        if mirror_w is not None:
            x = mirror_w - 1 - x
        placed[(x + dx, y + dy)] = k
    for (x, y), k in placed.items():
        pic.put(x, y, k)
    if ring:
        for (x, y) in list(placed):
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if (nx, ny) in placed:
                    continue
                if ring_over or pic.get(nx, ny) is None:
                    pic.put(nx, ny, ring)
    return placed


def outline(pic, key=OUTLINE_KEY, diagonal=False):
    """Adds a one-pixel outline around every filled pixel onto empty pixels."""
    add = []
    for y in range(pic.h):
        for x in range(pic.w):
            if pic.px[y][x] is not None:
                continue
            nb = [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
            if diagonal:
                nb += [(x + 1, y + 1), (x - 1, y - 1), (x + 1, y - 1), (x - 1, y + 1)]
            if any(pic.get(a, b) not in (None, key) for a, b in nb):
                add.append((x, y))
    for x, y in add:
        pic.px[y][x] = key


def crop(pic, x0, y0, w, h):
    out = Pic(w, h)
    for y in range(h):
        for x in range(w):
            out.px[y][x] = pic.get(x0 + x, y0 + y)
    return out


def from_rows(lines, w=None, h=None):
    w = w or len(lines[0])
    h = h or len(lines)
    p = Pic(w, h)
    for (x, y), k in parse(lines).items():
        p.put(x, y, k)
    return p


def hexcol(c):
    c = c.lstrip("#")
    if len(c) == 6:
        c += "ff"
    return c.lower()


def write_pal(name, frames, palette, comment=""):
    """frames: list of Pic; palette: {key: '#rrggbb' or '#rrggbbaa'}; '.' is transparent."""
    used = set()
    for f in frames:
        for row in f.px:
            for k in row:
                if k is not None:
                    used.add(k)
    missing = used - set(palette)
    if missing:
        raise ValueError("%s: keys without colour: %s" % (name, "".join(sorted(missing))))
    path = os.path.join(ART_DIR, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        if comment:
            out.write("# %s\n" % comment)
        out.write(". 00000000\n")
        for k in sorted(used):
            out.write("%s %s\n" % (k, hexcol(palette[k])))
        for f in frames:
            out.write("frame\n")
            for r in f.rows():
                out.write(r + "\n")
    return path


def set_art(updates):
    """Points sprites at their palette files: updates is {sprite_name: 'pal:FILE'}.
    Only the art= field of the named lines changes."""
    with open(SPRITES_TXT) as f:
        lines = f.read().split("\n")
    seen = set()
    for i, line in enumerate(lines):
        parts = line.split()
        if len(parts) < 2 or line.startswith("#") or parts[1] not in updates:
            continue
        new = [p if not p.startswith("art=") else "art=" + updates[parts[1]] for p in parts]
        lines[i] = " ".join(new)
        seen.add(parts[1])
    unknown = set(updates) - seen
    if unknown:
        raise ValueError("sprites not in sprites.txt: " + ", ".join(sorted(unknown)))
    with open(SPRITES_TXT, "w") as f:
        f.write("\n".join(lines))


def sprite_table():
    """{name: dict(index, w, h, frames, xo, yo, art)} from sprites.txt."""
    out = {}
    with open(SPRITES_TXT) as f:
        for no, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            d = {"index": int(parts[0]), "line": no}
            for p in parts[2:]:
                k, _, v = p.partition("=")
                d[k] = v
            for k in ("w", "h", "frames", "xo", "yo"):
                d[k] = int(d[k])
            out[parts[1]] = d
    return out
