#!/usr/bin/env python3
# Validates every art=pal: picture against sprites.txt and can draw a contact sheet PNG of them.
import argparse
import os
import re
import struct
import sys
import zlib

import palart as P


def read_pal(path):
    """Reads a palette picture the way the builder does; returns (palette, frames) or raises ValueError."""
    pal = {}
    frames = []
    cur = None
    with open(path) as f:
        for no, text in enumerate(f, 1):
            text = text.rstrip("\n").rstrip("\r")
            if not text or text.startswith("#"):
                continue
            if text == "frame":
                cur = []
                frames.append(cur)
                continue
            if cur is None:
                if len(text) != 10 or text[1] != " " or not re.fullmatch(r"[0-9a-fA-F]{8}", text[2:]):
                    raise ValueError("%s:%d: palette line must be 'c RRGGBBAA'" % (path, no))
                if text[0] in pal:
                    raise ValueError("%s:%d: colour %r defined twice" % (path, no, text[0]))
                pal[text[0]] = int(text[2:], 16)
                continue
            cur.append((no, text))
    return pal, frames


def check_sprite(name, d):
    errors = []
    path = os.path.join(P.ART_DIR, d["art"][4:])
    if not os.path.isfile(path):
        return ["%s: missing %s" % (name, path)]
    try:
        pal, frames = read_pal(path)
    except ValueError as e:
        return ["%s: %s" % (name, e)]
    w, h = d["w"], d["h"]
    if len(frames) != d["frames"]:
        errors.append("%s: %d frames, sprites.txt says %d" % (name, len(frames), d["frames"]))
    for i, fr in enumerate(frames):
        if len(fr) != h:
            errors.append("%s: frame %d has %d rows, expected %d" % (name, i, len(fr), h))
        for no, row in fr:
            if len(row) != w:
                errors.append("%s:%d: row is %d wide, expected %d" % (path, no, len(row), w))
            bad = set(row) - set(pal)
            if bad:
                errors.append("%s:%d: characters not in palette: %s" % (path, no, "".join(sorted(bad))))
        if all((pal.get(c, 0) & 0xFF) == 0 for _, row in fr for c in row):
            errors.append("%s: frame %d is empty" % (name, i))
    for i in range(1, len(frames)):
        if [r for _, r in frames[i]] == [r for _, r in frames[i - 1]]:
            errors.append("%s: frame %d is the same as frame %d" % (name, i, i - 1))
    return errors


def png(path, w, h, rgba_rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rgba_rows)

    def chunk(t, data):
        c = struct.pack(">I", len(data)) + t + data
        return c + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def sheet(names, table, out, scale=3, maxw=1600):
    """Draws every frame of the named sprites in rows on a checked background."""
    items = []
    for n in names:
        d = table[n]
        pal, frames = read_pal(os.path.join(P.ART_DIR, d["art"][4:]))
        items.append((d, pal, frames))
    pad = 2
    rows = []
    x = 0
    cur = []
    for d, pal, frames in items:
        for fr in frames:
            fw = d["w"] * scale + pad
            if x + fw > maxw and cur:
                rows.append(cur)
                cur, x = [], 0
            cur.append((x, d, pal, fr))
            x += fw
        x += 6
    if cur:
        rows.append(cur)
    heights = [max(d["h"] for _, d, _, _ in r) * scale + pad for r in rows]
    W = maxw
    H = sum(heights) + 1
    img = [[(96, 112, 140, 255) if ((xx // 8 + yy // 8) % 2) else (110, 128, 156, 255) for xx in range(W)] for yy in range(H)]
    y0 = 0
    for r, hh in zip(rows, heights):
        for x0, d, pal, fr in r:
            for yy, (_, row) in enumerate(fr):
                for xx, ch in enumerate(row):
                    v = pal.get(ch, 0)
                    a = v & 0xFF
                    if a == 0:
                        continue
                    col = ((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF)
                    for sy in range(scale):
                        for sx in range(scale):
                            px, py = x0 + xx * scale + sx, y0 + yy * scale + sy
                            if px < W and py < H:
                                bg = img[py][px]
                                img[py][px] = tuple(int((c * a + b * (255 - a)) / 255) for c, b in zip(col, bg[:3])) + (255,)
        y0 += hh
    png(out, W, H, [[c for p in row for c in p] for row in img])


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--sheet", help="write a contact sheet PNG here")
    ap.add_argument("--match", default="", help="regular expression on sprite names for the sheet")
    ap.add_argument("--scale", type=int, default=3)
    args = ap.parse_args()
    table = P.sprite_table()
    errors = []
    count = 0
    for name, d in sorted(table.items(), key=lambda kv: kv[1]["index"]):
        if not d.get("art", "").startswith("pal:"):
            continue
        count += 1
        errors += check_sprite(name, d)
    used = {os.path.normpath(d["art"][4:]) for d in table.values() if d.get("art", "").startswith("pal:")}
    # Background pictures are checked by check_backgrounds.py.
    with open(os.path.join(P.ART_DIR, "..", "backgrounds.txt")) as bg:
        for line in bg:
            for field in line.split():
                if field.startswith("art=pal:"):
                    used.add(os.path.normpath(field[8:]))
    for root, _, files in os.walk(P.ART_DIR):
        for f in files:
            rel = os.path.normpath(os.path.relpath(os.path.join(root, f), P.ART_DIR))
            if f.endswith(".pal") and rel not in used:
                errors.append("%s: no sprite uses this picture" % rel)
    for e in errors:
        print(e)
    print("%d palette sprites checked, %d problems" % (count, len(errors)))
    if args.sheet:
        names = [n for n, d in sorted(table.items(), key=lambda kv: kv[1]["index"])
                 if d.get("art", "").startswith("pal:") and re.search(args.match, n)]
        sheet(names, table, args.sheet, args.scale)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
