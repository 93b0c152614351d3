# RGBA canvas, palette text output and PNG previews shared by the background and tile set scripts.
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART_DIR = os.path.join(ROOT, "assets", "art")
BACKGROUNDS_TXT = os.path.join(ROOT, "assets", "backgrounds.txt")

# Characters a palette may use: never '#' (a comment when it starts a row) nor blanks; '.' is transparent.
KEYS = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        "!$%&()*+,-/:;<=>?@[]^_{|}~'\"`\\")

CLEAR = (0, 0, 0, 0)


def hexrgb(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


def mix(c1, c2, t):
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(4))


class Canvas:
    """A w x h grid of RGBA tuples, transparent at start."""

    def __init__(self, w, h, fill=CLEAR):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if c is not None and 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return CLEAR

    def rect(self, x0, y0, w, h, c):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.put(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c[3]:
                    self.put(ox + x, oy + y, c)

    def stamp(self, rows, legend, ox, oy, scale=1):
        """Draws ASCII rows through a legend {char: colour}; other characters are left alone."""
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                c = legend.get(ch)
                if c is None:
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        self.put(ox + x * scale + dx, oy + y * scale + dy, c)


def reduce_colours(canvas, limit):
    """Merges the closest pairs of colours (the rarer into the commoner) until at most LIMIT remain."""
    count = {}
    for row in canvas.px:
        for c in row:
            if c[3]:
                count[c] = count.get(c, 0) + 1
    target = {c: c for c in count}
    live = list(count)
    while len(live) > limit:
        best = None
        for i in range(len(live)):
            a = live[i]
            for j in range(i + 1, len(live)):
                b = live[j]
                d = sum((a[k] - b[k]) ** 2 for k in range(4))
                if best is None or d < best[0]:
                    best = (d, a, b)
        _, a, b = best
        keep, drop = (a, b) if count[a] >= count[b] else (b, a)
        count[keep] += count[drop]
        live.remove(drop)
        for c, t in target.items():
            if t == drop:
                target[c] = keep
    for row in canvas.px:
        for x, c in enumerate(row):
            if c[3]:
                row[x] = target[c]


def write_pal(canvas, path, title):
    reduce_colours(canvas, len(KEYS))
    colours = {}
    for row in canvas.px:
        for c in row:
            if c[3] == 0:
                continue
            if c not in colours:
                if len(colours) >= len(KEYS):
                    raise ValueError("%s: more than %d colours" % (path, len(KEYS)))
                colours[c] = KEYS[len(colours)]
    lines = ["# " + title, ". 00000000"]
    for c, k in colours.items():
        lines.append("%s %02x%02x%02x%02x" % (k, c[0], c[1], c[2], c[3]))
    lines.append("frame")
    for row in canvas.px:
        lines.append("".join(colours[c] if c[3] else "." for c in row))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return len(colours)


def write_png(canvas, path, scale=1, backdrop=(40, 40, 40)):
    raw = bytearray()
    for row in canvas.px:
        line = bytearray()
        for c in row:
            a = c[3] / 255.0
            px = bytes(int(round(c[i] * a + backdrop[i] * (1 - a))) for i in range(3))
            line += px * scale
        for _ in range(scale):
            raw.append(0)
            raw += line
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w * scale, canvas.h * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def set_art(name, art):
    """Points the background record NAME at ART; nothing else of the file changes."""
    with open(BACKGROUNDS_TXT) as f:
        lines = f.read().split("\n")
    done = False
    for i, line in enumerate(lines):
        parts = line.split()
        if len(parts) >= 2 and not line.startswith("#") and parts[1] == name:
            parts = [("art=" + art) if p.startswith("art=") else p for p in parts]
            lines[i] = " ".join(parts)
            done = True
    if not done:
        raise KeyError(name)
    with open(BACKGROUNDS_TXT, "w") as f:
        f.write("\n".join(lines))


def background_sizes():
    sizes = {}
    with open(BACKGROUNDS_TXT) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2 or line.startswith("#"):
                continue
            kv = dict(p.split("=", 1) for p in parts[2:] if "=" in p)
            sizes[parts[1]] = (int(kv.get("w", 1)), int(kv.get("h", 1)), kv.get("art", ""))
    return sizes
