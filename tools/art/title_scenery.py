# Lays out the title room's four scenes in bg_tiles cells and rewrites the scenery block of 01_rm_title.txt.
# Run: python3 -B tools/art/title_scenery.py; it replaces only the lines between the BEGIN and END scenery comments.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from backgrounds_pal import ROOT  # noqa: E402
from tileset import COLLISION  # noqa: E402

ROOM = os.path.join(ROOT, "assets", "rooms", "01_rm_title.txt")
BEGIN = "# BEGIN scenery: 556 tiles of bg_tiles at depths 11, 9 and 8 (made by tools/art/title_scenery.py)"
END = "# END scenery"
OLD_NOTE = ["# The scenery: 556 tiles of bg_tiles at depths 11, 9 and 8 are still to be laid out",
            "# (the room holds 560 tiles in all)."]
TOTAL = 556

BACK, MID, FRONT = 11, 9, 8

# Cells of the tile set by name: (column, row, collision letter expected there).
CELLS = {
    # grass ground
    "grass_ledge": [(1, 1, "C"), (2, 1, "C")],
    "grass_slope_r": [(0, 0, "I"), (1, 0, "A")],
    "grass_slope_l": [(2, 0, "J"), (3, 0, "A")],
    "grass_back_top": [(3, 1, "A"), (4, 1, "A"), (5, 1, "A"), (6, 1, "A"), (7, 1, "A")],
    "grass_back": [(0, 2, "A"), (1, 2, "A"), (2, 2, "A"), (3, 2, "A"), (4, 2, "A"), (5, 2, "A"), (6, 2, "A"), (7, 2, "A")],
    # desert
    "desert_ledge": [(11, 1, "C"), (12, 1, "C")],
    "desert_back_top": [(13, 1, "A"), (14, 1, "A"), (15, 1, "A"), (16, 1, "A"), (17, 1, "A")],
    "desert_back": [(10, 2, "A"), (11, 2, "A"), (12, 2, "A"), (13, 2, "A"), (14, 2, "A"), (15, 2, "A")],
    "desert_rock": [(11, 7, "A")], "desert_tuft": [(12, 7, "A")], "desert_sign": [(13, 7, "A")], "desert_skull": [(14, 7, "A")],
    # snow
    "snow_back_top": [(23, 1, "A"), (24, 1, "A"), (25, 1, "A"), (26, 1, "A"), (27, 1, "A")],
    "snow_back": [(20, 2, "A"), (21, 2, "A"), (22, 2, "A"), (23, 2, "A"), (24, 2, "A"), (25, 2, "A")],
    "snow_crystal": [(21, 7, "A")], "snow_rock": [(22, 7, "A")], "snow_fence": [(23, 7, "A")],
    "snow_bush_l": [(27, 7, "A")], "snow_bush_r": [(28, 7, "A")],
    # castle
    "castle_ledge": [(11, 9, "C")],
    "castle_back_top": [(13, 9, "A"), (14, 9, "A"), (15, 9, "A"), (16, 9, "A"), (17, 9, "A")],
    "castle_back": [(10, 10, "A"), (11, 10, "A"), (12, 10, "A"), (13, 10, "A"), (14, 10, "A"), (15, 10, "A")],
    # decorations of the free block
    "quicksand_top": [(x, 30, "A") for x in range(16)],
    "quicksand": [(x, 31, "A") for x in range(16)],
    "bush_l": [(1, 34, "A")], "bush_r": [(2, 34, "A")], "tuft": [(4, 34, "A"), (5, 34, "A")],
    "flower": [(6, 34, "A")], "mushroom": [(8, 34, "A")], "rock": [(10, 34, "A")],
    "fence": [(12, 34, "A")], "sign": [(14, 34, "A")],
    "window": [(0, 37, "A")], "banner": [(2, 37, "A")], "chain": [(4, 36, "A")], "skull": [(8, 36, "A")],
    "post": [(12, 36, "A")], "sconce": [(14, 36, "A")],
    "sandbrick_top": [(0, 38, "A")], "sandbrick": [(1, 38, "A"), (0, 39, "A"), (1, 39, "A")],
    "bluebrick_top": [(2, 38, "A")], "bluebrick": [(3, 38, "A"), (2, 39, "A"), (3, 39, "A")],
    "redbrick_top": [(4, 38, "A")], "redbrick": [(5, 38, "A"), (4, 39, "A"), (5, 39, "A")],
    "greybrick_top": [(6, 38, "A")], "greybrick": [(7, 38, "A"), (6, 39, "A"), (7, 39, "A")],
}
CLOUDS = [[(c * 4 + i, 32 + j) for j in range(2) for i in range(4)] for c in range(4)]


class Scene:
    def __init__(self):
        self.tiles = []
        self.taken = set()

    def put(self, name, x, y, depth, pick=0):
        cells = CELLS[name]
        tx, ty, want = cells[pick % len(cells)]
        got = COLLISION[ty][tx]
        if got != want:
            raise ValueError("%s: cell (%d, %d) is %s, not %s" % (name, tx, ty, got, want))
        self.cell(tx, ty, x, y, depth)

    def cell(self, tx, ty, x, y, depth):
        self.tiles.append((x, y, tx, ty, depth))
        self.taken.add((x, y, depth))

    def row(self, name, x0, x1, y, depth):
        for i, x in enumerate(range(x0, x1, 16)):
            self.put(name, x, y, depth, i)

    def cloud(self, k, x, y):
        for i, (tx, ty) in enumerate(CLOUDS[k % 4]):
            self.cell(tx, ty, x + (i % 4) * 16, y + (i // 4) * 16, BACK)


def scene_grass(s, X):
    """Scene 0: a grassy dip between two ledges, with slopes down to a lower ledge."""
    s.row("grass_ledge", X + 0, X + 96, 176, MID)
    s.put("grass_slope_l", X + 96, 176, MID, 0)
    s.put("grass_slope_l", X + 112, 176, MID, 1)
    s.row("grass_ledge", X + 128, X + 256, 192, MID)
    s.put("grass_slope_r", X + 256, 176, MID, 0)
    s.put("grass_slope_r", X + 272, 176, MID, 1)
    s.row("grass_ledge", X + 288, X + 384, 176, MID)
    # earth behind and below the ground line
    for x0, x1, top in ((0, 96, 176), (288, 384, 176), (128, 256, 192)):
        s.row("grass_back_top", X + x0, X + x1, top, BACK)
        for y in range(top + 16, 216, 16):
            s.row("grass_back", X + x0 + 16 * (y // 16 % 3), X + x1, y, BACK)
            s.row("grass_back", X + x0, X + x0 + 16 * (y // 16 % 3), y, BACK)
    for x0 in (96, 256):
        for y in (192, 208):
            s.row("grass_back", X + x0, X + x0 + 32, y, BACK)
    # plants, posts under the lamps, clouds
    s.put("bush_l", X + 16, 160, BACK)
    s.put("bush_r", X + 32, 160, BACK)
    s.put("fence", X + 336, 160, BACK)
    s.put("fence", X + 352, 160, BACK)
    s.put("sign", X + 144, 176, BACK)
    s.put("mushroom", X + 224, 176, BACK)
    for lx, ly in ((48, 144), (320, 144), (184, 160)):
        s.put("post", X + lx, ly + 16, BACK)
    for i, x in enumerate((0, 72, 160, 208, 296, 368)):
        s.put("tuft", X + x, 160 if x < 96 or x >= 288 else 176, FRONT, i)
    s.put("flower", X + 80, 160, FRONT)
    s.put("flower", X + 240, 176, FRONT)
    s.put("rock", X + 352, 160, BACK)
    s.put("tuft", X + 128, 176, FRONT)
    s.cloud(0, X + 4, 120)
    s.cloud(1, X + 312, 40)


def scene_snow(s, X):
    """Scene 1: brick pillars under the blue bricks, a broken brick wall and snowy ground."""
    s.row("snow_back_top", X + 0, X + 384, 192, BACK)
    s.row("snow_back", X + 0, X + 384, 208, BACK)
    for x0 in (0, 336):
        for y in (128, 144, 160, 176):
            s.row("bluebrick", X + x0, X + x0 + 32, y, BACK)
    for i, x in enumerate(range(112, 240, 16)):
        top = 144 if i % 5 else 160
        s.put("redbrick_top", X + x, top, BACK)
        for y in range(top + 16, 192, 16):
            s.put("redbrick", X + x, y, BACK, x // 16 + y // 16)
    s.put("window", X + 160, 160, BACK)
    for y in range(0, 96, 16):
        s.put("chain", X + 32, y, BACK)
    for y in range(0, 128, 16):
        s.put("chain", X + 184, y, BACK)
    s.put("snow_bush_l", X + 256, 176, FRONT)
    s.put("snow_bush_r", X + 272, 176, FRONT)
    s.put("snow_crystal", X + 64, 176, FRONT)
    s.put("snow_fence", X + 288, 176, BACK)
    s.put("snow_fence", X + 304, 176, BACK)
    s.put("snow_rock", X + 96, 176, FRONT)
    s.cloud(2, X + 4, 20)
    s.cloud(3, X + 312, 56)


def scene_desert(s, X):
    """Scene 2: a pit of quicksand between dunes, torches on sandstone pillars and a sunken ruin."""
    for i, x in enumerate(range(48, 336, 16)):
        s.put("quicksand_top", X + x, 192, MID, i)
        s.put("quicksand", X + x, 208, MID, i)
    for x0, x1 in ((0, 48), (336, 384)):
        s.row("desert_back_top", X + x0, X + x1, 192, BACK)
        s.row("desert_back", X + x0, X + x1, 208, BACK)
    for tx in (80, 288):
        s.put("sandbrick_top", X + tx, 112, BACK)
        for y in range(128, 192, 16):
            s.put("sandbrick", X + tx, y, BACK, y // 16)
    for i, x in enumerate(range(112, 224, 16)):
        top = 160 if i in (0, 6) else 144
        s.put("sandbrick_top", X + x, top, BACK)
        for y in range(top + 16, 192, 16):
            s.put("sandbrick", X + x, y, BACK, i + y // 16)
    s.row("desert_ledge", X + 240, X + 272, 176, MID)
    s.put("sandbrick", X + 240, 192, BACK)
    s.put("sandbrick", X + 256, 192, BACK, 1)
    s.put("desert_skull", X + 16, 176, FRONT)
    s.put("desert_rock", X + 32, 176, BACK)
    s.put("desert_tuft", X + 352, 176, FRONT)
    s.put("desert_sign", X + 368, 176, BACK)
    s.put("desert_rock", X + 0, 176, BACK)
    s.put("desert_tuft", X + 336, 176, BACK)
    s.cloud(0, X + 8, 128)
    s.cloud(2, X + 312, 24)


def scene_castle(s, X):
    """Scene 3: a castle hall, pillars under the torches and the ledge the tank stands on."""
    s.row("castle_back_top", X + 0, X + 384, 192, BACK)
    s.row("castle_back", X + 0, X + 384, 208, BACK)
    for tx, ty in ((80, 128), (184, 112), (288, 128)):
        s.put("redbrick_top", X + tx, ty + 16, MID)
        for y in range(ty + 32, 192, 16):
            s.put("redbrick", X + tx, y, MID, y // 16)
    s.put("castle_ledge", X + 304, 144, MID)
    for y in (160, 176):
        s.put("redbrick", X + 304, y, MID, y // 16)
    for x in (32, 136, 240, 344):
        s.put("banner", X + x, 128, BACK)
    for x in (8, 360):
        for y in range(0, 112, 16):
            s.put("chain", X + x, y, BACK)
    s.put("skull", X + 120, 176, FRONT)
    s.put("skull", X + 224, 176, FRONT)


def castle_wall(s, X, need):
    """Fills the castle hall's back wall up to y 112 and crowns it with battlements; NEED must come out exact."""
    for y in range(176, 96, -16):
        for x in range(0, 384, 16):
            if (X + x, y, BACK) not in s.taken:
                s.put("castle_back_top" if y == 112 and x % 32 else "castle_back", X + x, y, BACK, x // 16 + y // 16)
                need -= 1
    for x in range(0, 384, 32):
        s.put("castle_back_top", X + x, 96, BACK, x // 32)
        need -= 1
    if need:
        raise ValueError("the scenery is %d tiles off" % need)


def layout():
    s = Scene()
    scene_grass(s, 0)
    scene_snow(s, 768)
    scene_desert(s, 1536)
    scene_castle(s, 2304)
    need = TOTAL - len(s.tiles)
    castle_wall(s, 2304, need)
    return s.tiles


def main():
    tiles = layout()
    assert len(tiles) == TOTAL
    block = [BEGIN]
    for x, y, tx, ty, depth in tiles:
        block.append("tile bg_tiles x=%d y=%d left=%d top=%d w=16 h=16 depth=%d" % (x, y, tx * 16, ty * 16, depth))
    block.append(END)
    with open(ROOM) as f:
        lines = f.read().split("\n")
    if BEGIN in lines and END in lines:
        a, b = lines.index(BEGIN), lines.index(END)
        lines[a:b + 1] = block
    elif all(n in lines for n in OLD_NOTE):
        a = lines.index(OLD_NOTE[0])
        lines[a:a + 2] = block
    else:
        raise SystemExit("no scenery block in " + ROOM)
    with open(ROOM, "w") as f:
        f.write("\n".join(lines))
    print("%d scenery tiles" % len(tiles))


if __name__ == "__main__":
    main()
