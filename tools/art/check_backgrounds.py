# Checks the backgrounds' palette pictures against backgrounds.txt and counts the title room's scenery tiles.
# Run: python3 -B tools/art/check_backgrounds.py; exits 1 and lists the faults when anything is wrong.
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from backgrounds_pal import ART_DIR, ROOT, background_sizes  # noqa: E402

TITLE_ROOM = os.path.join(ROOT, "assets", "rooms", "01_rm_title.txt")
TITLE_SCENERY = 556


def check_pal(path, w, h):
    """Reads a picture the way the builder does; returns a list of faults."""
    faults = []
    pal = {}
    frames = []
    with open(path, "rb") as f:
        data = f.read()
    for no, raw in enumerate(data.split(b"\n"), 1):
        text = raw.decode("latin-1")
        if text.endswith("\r"):
            text = text[:-1]
        if not text or text[0] == "#":
            continue
        if text == "frame":
            frames.append(0)
            continue
        if not frames:
            if len(text) != 10 or text[1] != " " or not re.fullmatch(r"[0-9a-fA-F]{8}", text[2:]):
                faults.append("%d: palette line must be 'c RRGGBBAA'" % no)
            else:
                pal[text[0]] = text[2:]
            continue
        if len(text) != w:
            faults.append("%d: row is %d wide, not %d" % (no, len(text), w))
        if frames[-1] >= h:
            faults.append("%d: frame has more than %d rows" % (no, h))
        bad = set(text) - set(pal)
        if bad:
            faults.append("%d: characters not in palette: %s" % (no, "".join(sorted(bad))))
        frames[-1] += 1
    if len(frames) != 1:
        faults.append("%d frames, expected 1" % len(frames))
    elif frames[0] != h:
        faults.append("frame is %d rows high, not %d" % (frames[0], h))
    return faults


def read_pixels(path):
    """The picture of a one-frame palette file as rows of alpha values."""
    pal, rows, framed = {}, [], False
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\n"):
            if not raw or raw[0] == "#":
                continue
            if raw == "frame":
                framed = True
            elif not framed:
                pal[raw[0]] = int(raw[2:], 16) & 0xff
            else:
                rows.append([pal[c] for c in raw])
    return rows


def check_tile_shapes():
    """Slope cells are opaque exactly inside their collision shape, solid cells all over, one-way tops on top."""
    import tileset
    faults = []
    alpha = read_pixels(os.path.join(ART_DIR, "bg_tiles.pal"))
    for ty in range(40):
        for tx in range(40):
            if tileset.material(tx, ty) == "decor":
                continue
            ch = tileset.letter(tx, ty)
            p = tileset.partner(tx, ty)
            kind, right = (p, True) if p else (ch, False)
            cell = [[alpha[ty * 16 + y][tx * 16 + x] > 0 for x in range(16)] for y in range(16)]
            if kind in "IJKLMNOP":
                want = [[tileset.shape(kind, x, y, right) for x in range(16)] for y in range(16)]
                if cell != want:
                    faults.append("cell (%d, %d) %s: picture differs from the slope's shape" % (tx, ty, kind))
            elif kind == "B" and not all(all(r) for r in cell):
                faults.append("cell (%d, %d) B: solid cell with clear pixels" % (tx, ty))
            elif kind == "C" and not all(cell[y][x] for y in range(1, 4) for x in range(2, 14)):
                faults.append("cell (%d, %d) C: one-way top without a top edge" % (tx, ty))
    return faults


def title_tiles():
    """Counts the title room's bg_tiles records; returns the count and the faults of their fields."""
    n = 0
    faults = []
    with open(TITLE_ROOM) as f:
        for no, line in enumerate(f, 1):
            parts = line.split()
            if len(parts) < 2 or parts[0] != "tile" or parts[1] != "bg_tiles":
                continue
            n += 1
            kv = dict(p.split("=", 1) for p in parts[2:] if "=" in p)
            try:
                left, top, w, h, depth = (int(kv[k]) for k in ("left", "top", "w", "h", "depth"))
                int(kv["x"]), int(kv["y"])
            except (KeyError, ValueError):
                faults.append("%d: tile record lacks a field" % no)
                continue
            if (w, h) != (16, 16) or left % 16 or top % 16 or not (0 <= left < 640 and 0 <= top < 640):
                faults.append("%d: not one 16 x 16 cell of the tile set" % no)
            if depth not in (8, 9, 11):
                faults.append("%d: depth %d is not 8, 9 or 11" % (no, depth))
    return n, faults


def main():
    errors = 0
    pals = 0
    for name, (w, h, art) in background_sizes().items():
        if not art.startswith("pal:"):
            continue
        pals += 1
        path = os.path.join(ART_DIR, art[4:])
        if not os.path.exists(path):
            print("%s: %s is missing" % (name, path))
            errors += 1
            continue
        for fault in check_pal(path, w, h):
            print("%s: %s:%s" % (name, art[4:], fault))
            errors += 1
    for fault in check_tile_shapes():
        print("bg_tiles: " + fault)
        errors += 1
    tiles, faults = title_tiles()
    for fault in faults:
        print("rm_title:%s" % fault)
        errors += 1
    if tiles != TITLE_SCENERY:
        print("rm_title: %d scenery tiles of bg_tiles, expected %d" % (tiles, TITLE_SCENERY))
        errors += 1
    print("%d palette backgrounds checked, %d title scenery tiles, %d faults" % (pals, tiles, errors))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
