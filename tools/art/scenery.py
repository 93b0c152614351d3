# Draws platforms, doors, flags, liquids, plants, lights, effects and the small HUD pictures.
import math

import palart as P
import objects
from objects import overlay, shift, flipv, swap
from enemies import art, place, rot_cw



def save(sprite, frames, pal, folder="scenery"):
    objects.save(sprite, frames, pal, folder, "scenery")


def fill(w, h, fn):
    p = P.Pic(w, h)
    for y in range(h):
        for x in range(w):
            k = fn(x, y)
            if k:
                p.px[y][x] = k
    return p


# ---------------------------------------------------------------- platforms

WOOD = dict(O="#2a1608", a="#c8844a", b="#8a5424", c="#f0b47a", n="#5a3414", s="#b8b8c8")


def platforms():
    def plank(w, h=16, top=0):
        def f(x, y):
            if y < top or y >= top + 10:
                return None
            yy = y - top
            if x == 0 or x == w - 1 or yy == 0 or yy == 9:
                return "O"
            if yy == 1:
                return "c"
            if yy == 8:
                return "b"
            if x % 16 == 15:
                return "n"
            if (x % 16 in (3, 12)) and yy in (3, 6):
                return "s"
            return "a"
        return fill(w, h, f)
    save("spr_platform", [plank(48)], WOOD)
    save("spr_platformtimed", [overlay(plank(32), art("kkk\nk.k\nkkk"), 14, 3)], dict(WOOD, k="#ffffff"))
    # arrow platform: block, landed, up, left, right
    ap = []
    for arrow in (None, "dot", "up", "left", "right"):
        p = plank(32)
        if arrow == "dot":
            p = overlay(p, art("ww\nww"), 15, 4)
        elif arrow == "up":
            p = overlay(p, art("..w..\n.www.\nwwwww\n..w.."), 13, 3)
        elif arrow == "left":
            p = overlay(p, art("..w...\n.wwwww\nwwwwww\n.wwwww\n..w..."), 13, 2)
        elif arrow == "right":
            p = overlay(p, art("...w..\nwwwww.\nwwwwww\nwwwww.\n...w.."), 13, 2)
        ap.append(p)
    save("spr_arrowplatform", ap, dict(WOOD, w="#ffe04a"))
    # donuts
    don = art("""
..cccccccccc..
.caaaaaaaaaab.
caaaawwaaaaaab
caaaaaaaaaaaab
caaab....baaab
caaab....baaab
caaaaaaaaaaaab
baaaaaaaaaaabb
.bbbbbbbbbbbb.
""")
    save("spr_donut", [place(16, 16, [(don, 1, 1)])], dict(O="#3a2008", a="#e8b060", b="#a8702a", c="#ffe0a0", w="#ff8ac0"))
    save("spr_donut_red", [place(16, 16, [(don, 1, 1)])], dict(O="#3a0808", a="#d84a3a", b="#8a2018", c="#ffa090", w="#ffffff"))
    # spinning platform: a plank turning around a hub; origin (4, 24)
    spin = []
    for k in range(6):
        ang = k * math.pi / 6
        p = P.Pic(56, 56)
        cx, cy = 28, 28
        for t in range(-24, 25):
            for wdt in range(-3, 4):
                x = cx + t * math.cos(ang) - wdt * math.sin(ang)
                y = cy + t * math.sin(ang) + wdt * math.cos(ang)
                p.put(int(round(x)), int(round(y)), "a" if abs(wdt) < 3 else "b")
        for y in range(24, 33):
            for x in range(24, 33):
                if math.hypot(x - 28, y - 28) < 4:
                    p.put(x, y, "s")
        P.outline(p)
        spin.append(p)
    save("spr_platformspin", spin, WOOD)
    # moving pipe piece
    pipe = fill(32, 16, lambda x, y: None if y < 2 or y > 13 else ("O" if y in (2, 13) or x in (0, 31) else
                                                                    ("c" if y == 3 else ("b" if y == 12 else ("d" if x % 8 == 2 else "a")))))
    pipe2 = swap(pipe, {"d": "a"})
    pipe2 = overlay(pipe2, fill(32, 16, lambda x, y: "d" if 3 < y < 12 and x % 8 == 6 else None))
    save("spr_movingpipe", [pipe, pipe2], dict(O="#0a2a0e", a="#3ab85a", b="#20803a", c="#a8f0b8", d="#2a9a4a"))
    # block train: a row of eight yellow blocks
    fb = objects.block()
    train = P.Pic(128, 16)
    for i in range(8):
        train = overlay(train, fb, 16 * i, 0)
    save("spr_blocktrain", [train], dict(o="#3a2a08", c="#fff4b0", a="#f2cc3a", b="#b89420", n="#d8b02a"))
    # bouncer: a springy drum squashing; origin (24, 12)
    bounce = []
    for k in range(8):
        sq = [0, 2, 4, 6, 4, 2, 1, 0][k]
        def f(x, y, sq=sq):
            top = 8 + sq
            if not (4 <= x <= 35 and top <= y <= 27):
                return None
            if y == top:
                return "c"
            if y <= top + 2:
                return "a"
            if y >= 24:
                return "n"
            return "s" if (y - top) % 2 else "t"
        p = fill(40, 32, f)
        P.outline(p)
        bounce.append(p)
    save("spr_bouncer", bounce, dict(O="#1a0a2a", a="#e84a8a", c="#ffb0d0", s="#c8c8d4", t="#7a7a8a", n="#5a3a6a"))
    # conveyors
    for name, d in (("spr_conveyor_left", -1), ("spr_conveyor_right", 1)):
        fr = []
        for k in range(4):
            def f(x, y, k=k):
                if y < 2 or y > 13:
                    return None
                if y in (2, 13) or x in (0, 15) and False:
                    return "O"
                if y in (3, 12):
                    return "g" if (x + d * k * 2) % 4 < 2 else "G"
                if 5 <= y <= 10:
                    return "k" if (x - d * k * 2 + (y - 5 if d > 0 else 10 - y)) % 8 < 2 else "r"
                return "r"
            fr.append(fill(16, 16, f))
        save(name, fr, dict(O="#0e0e16", g="#c8c8d4", G="#6a6a7a", k="#ffe04a", r="#3a3a48"))
    # moving rope: a pulley wheel, the rope and the end
    rope = [art("""
....kkkkkk....
..kkggggggkk..
.kggGGGGGGggk.
.kgGGkkkkGGgk.
.kgGk....kGgk.
.kgGGkkkkGGgk.
.kggGGGGGGggk.
..kkggggggkk..
....kkkkkk....
......nn......
......nn......
......nn......
......nn......
......nn......
"""), None, None]
    r0 = place(16, 16, [(rope[0], 1, 1)])
    r1 = place(16, 16, [(swap(rope[0], {"G": "g", "g": "G"}), 1, 1)])
    r2 = place(16, 16, [(art("nn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn\nnn"), 7, 0)], False)
    save("spr_movingrope", [r0, r1, r2], dict(O="#14161e", k="#1c1e28", g="#a8b4c8", G="#6a7488", n="#c8a060"))
    # moving saw on a stick: origin (0, 32)
    saw = P.Pic(16, 48)
    for y in range(48):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            ang = math.atan2(y - 7.5, x - 7.5)
            if d < 2:
                saw.px[y][x] = "k"
            elif d < 5:
                saw.px[y][x] = "g"
            elif d < 6.5 + 1.0 * math.cos(10 * ang):
                saw.px[y][x] = "w"
            elif y > 14 and 6 <= x <= 9:
                saw.px[y][x] = "n" if x in (7, 8) else "N"
    P.outline(saw)
    save("spr_movingsaw", [saw], dict(O="#14161e", k="#1c1e28", g="#a8b4c8", w="#e8eef8", n="#c8a060", N="#8a6a3a"))
    raft = art("""
....gggggg......
...ggggggggg....
..ggkkggkkggg...
..ggkkggkkggg...
..gggggggggggg..
...gghghghggg...
hhhhhhhhhhhhhhhh
hHhhHhhHhhHhhHhh
""")
    save("spr_skullraft", [place(16, 16, [(raft, 0, 5)]), place(16, 16, [(raft, 0, 6)])],
         dict(O="#1e1a24", g="#ece6d6", k="#3a3444", h="#c8a060", H="#8a6a3a"))
    bridge = fill(16, 16, lambda x, y: None if y < 0 or y > 7 else ("n" if y in (0, 7) else ("c" if y == 1 else ("b" if x % 8 == 7 else "a"))))
    P.outline(bridge)
    save("spr_bridge", [bridge], WOOD)
    # wall triangles: a sloped block filling half of its cell
    def tri(kind):
        def f(x, y):
            inside = {"r": x >= 15 - y, "l": x <= y, "ir": x >= y, "il": x <= 15 - y}[kind]
            if not inside:
                return None
            return "a" if (x // 4 + y // 4) % 2 else "b"
        p = fill(16, 16, f)
        P.outline(p)
        return p
    tpal = dict(O="#2a1a10", a="#c8a070", b="#a07a4a")
    save("spr_walltriangle_r", [tri("r")], tpal)
    save("spr_walltriangle_ir", [tri("ir")], tpal)
    save("spr_walltriangle_l", [tri("l")], tpal)
    save("spr_walltriangle_il", [tri("il")], tpal)
    # flippers: a paddle pair swinging (top, bottom, left, right)
    def flip(k):
        p = P.Pic(64, 32)
        ang = [0.0, 0.25, 0.5, 0.25][k]
        for side in (-1, 1):
            px, py = (4 if side < 0 else 59), 4
            for t in range(0, 27):
                for wd in range(-2, 3):
                    x = px - side * t * math.cos(ang) + wd * math.sin(ang) * 0
                    y = py + t * math.sin(ang) + wd
                    p.put(int(round(x)), int(round(y)), "a" if abs(wd) < 2 else "b")
            for y in range(1, 8):
                for x in range(px - 3, px + 4):
                    if math.hypot(x - px, y - py) < 3.5:
                        p.put(x, y, "s")
        P.outline(p)
        return p
    fl = [flip(k) for k in range(4)]
    fl[3] = overlay(fl[3], art("c"), 31, 10)
    fpal = dict(O="#14161e", a="#e84a4a", b="#9a2424", s="#c8c8d4", c="#ffffff")
    save("spr_flippers_top", fl, fpal)
    save("spr_flippers_bottom", [flipv(f) for f in fl], fpal)
    save("spr_flippers_left", [rot_cw(f) for f in fl], fpal)
    save("spr_flippers_right", [rot_cw(rot_cw(rot_cw(f))) for f in fl], fpal)
    # P outline and platform
    outl = []
    for k in range(4):
        p = P.Pic(16, 16)
        for i in range(16):
            for x, y in ((i, 0), (15 - i, 15), (0, 15 - i), (15, i)):
                if (i + k) % 4 < 2:
                    p.put(x, y, "a")
        outl.append(p)
    save("spr_poutline", outl, dict(a="#5a8ae8"))
    pp = objects.block("""
wwww.
w...w
wwww.
w....
w....
""", (6, 5))
    save("spr_pplatform", [pp], dict(o="#0e1a3a", c="#a8c4ff", a="#3a6ae8", b="#1e3aa0", n="#16286a", w="#ffffff"))
    # propeller block: a crate with a spinning rotor; origin (0, 5)
    crate = objects.block("""
x.......x
.x.....x.
..x...x..
...x.x...
....x....
...x.x...
..x...x..
.x.....x.
x.......x
""", (3, 3))
    rotors = [art("kkkkkkkkkkkk\n.....gg....."), art("..kkkkkkkk..\n.....gg....."), art("....kkkk....\n.....gg....."),
              art("..kkkkkkkk..\n.....gg.....")]
    prop = []
    for k, r in enumerate(rotors):
        p = P.Pic(16, 21)
        p = overlay(p, r, 2, 2 + (k == 2))
        p = overlay(p, crate, 0, 5)
        prop.append(p)
    save("spr_propellerblock", prop, dict(o="#2a1608", c="#f0b47a", a="#c8844a", b="#8a5424", n="#5a3414", x="#8a5424",
                                          k="#2a2a38", g="#8a8a9a"))
    # falling spike: an icicle shaking
    ic = art("""
gggggggggggggggg
.gwwwwwwwwwwwwg.
..gwwccccccwwg..
...gwccccccwg...
....gwccccwg....
.....gwccwg.....
......gwwg......
.......gg.......
""")
    fs = [place(18, 16, [(ic, 1 + dx, 2)]) for dx in (0, -1, 0, 1)]
    fs[2] = overlay(fs[2], art("w"), 8, 4)
    save("spr_fallingspike", fs, dict(O="#1e4a6a", g="#6ab0d8", w="#f0fcff", c="#a8e0f8"))


# ---------------------------------------------------------------- doors, flags, warps


def doors():
    def door(open_k, pal_dark=False, hidden=False):
        """A wooden door with a round top; open_k from 0 (shut) to 5 (wide open, dark inside)."""
        def f(x, y):
            if y < 2:
                return None
            inside = 1 <= x <= 14 and (y >= 6 or math.hypot(x - 7.5, y - 7) < 6.8)
            if not inside:
                return None
            edge = not (2 <= x <= 13 and (y >= 7 or math.hypot(x - 7.5, y - 7) < 5.5)) or y == 31
            if edge:
                return "f"
            width = 12 - open_k * 2
            if x - 2 >= width:
                return "k"
            if x == 2 + width - 1 and open_k:
                return "d"
            if (x - 2) % 4 == 3:
                return "d"
            if x == 2 + width - 3 and 18 <= y <= 19:
                return "y"
            return "a"
        p = fill(16, 32, f)
        return p
    dp = dict(f="#5a3a1a", a="#a86a30", d="#7a4a20", k="#140a04", y="#ffd83a")
    save("spr_door", [door(k) for k in range(6)], dp, "markers")
    save("spr_door_hidden", [door(k) for k in range(6)], dict(dp, a="#6a7488", d="#4a5468", f="#2a3040"), "markers")
    save("spr_door_death", [door(k) for k in range(6)], dict(dp, a="#6a1a1a", d="#3a0a0a", f="#1a0404", y="#ff5a4a"), "markers")
    save("spr_door_inside", [door(0)], dict(dp, a="#5a6478", d="#3a4254", f="#1c1e28"), "markers")
    boards = P.Pic(16, 32)
    for y0 in (10, 20):
        for x in range(0, 16):
            yy = y0 + (x * 3) // 16
            boards.put(x, yy, "c")
            boards.put(x, yy + 1, "a")
            boards.put(x, yy + 2, "b")
    for y in (11, 21):
        boards.put(3, y + 1, "n")
        boards.put(12, y + 2, "n")
    save("spr_door_boards", [boards], dict(WOOD), "markers")
    lock = art("""
..kkkk..
.kgggk..
.kg..gk.
.kg..gk.
kkkkkkkk
kyyyyyyk
kyyykyyk
kyyykyyk
kyyyyyyk
kyyyyyyk
kyyyyyyk
kYYYYYYk
kkkkkkkk
""")
    save("spr_door_lock", [place(8, 13, [(lock, 0, 0)], False)], dict(k="#2a1a08", g="#c8c8d4", y="#f2c02a", Y="#c8901a"), "markers")
    # warp marker pictures: pipe mouth and pipe sides
    top = fill(32, 16, lambda x, y: ("O" if x in (0, 31) or y in (0, 15) else ("c" if x == 2 or y == 1 else ("b" if x >= 27 else ("d" if x % 8 == 5 else "a")))))
    save("spr_warptop", [top], dict(O="#0a2a0e", a="#3ab85a", b="#20803a", c="#a8f0b8", d="#2a9a4a"), "markers")
    sides = fill(16, 32, lambda x, y: "O" if x in (0, 15) else ("c" if x == 2 else ("b" if x >= 12 else "a")))
    save("spr_warpsides", [sides], dict(O="#0a2a0e", a="#3ab85a", b="#20803a", c="#a8f0b8"), "markers")
    # markers for paths
    def mark_icon(shape):
        return place(16, 16, [(art(shape), 3, 3)])
    mp = dict(O="#1a1428", a="#ffe04a", r="#e8443a", g="#4ab04a", b="#4a8ae8", w="#ffffff")
    up = """
....a....
...aaa...
..aaaaa..
.aaaaaaa.
aaaaaaaaa
...aaa...
...aaa...
...aaa...
...aaa...
"""
    save("spr_up", [mark_icon(up)], mp, "markers")
    save("spr_down", [flipv(mark_icon(up))], mp, "markers")
    save("spr_left", [place(16, 16, [(rot_cw(rot_cw(rot_cw(art(up)))), 3, 3)])], mp, "markers")
    save("spr_right", [place(16, 16, [(rot_cw(art(up)), 3, 3)])], mp, "markers")
    save("spr_endmarker", [place(16, 16, [(art("rrrrrrrrr\nrwwrrrwwr\nrrwwrwwrr\nrrrwwwrrr\nrrwwrwwrr\nrwwrrrwwr\nrrrrrrrrr"), 3, 4)])], mp, "markers")
    save("spr_speedmarker", [place(16, 16, [(art("a...a....\naa..aa...\naaa.aaa..\naaaaaaaa.\naaa.aaa..\naa..aa...\na...a...."), 3, 4)])], mp, "markers")

    # flags and posts: the flag picture is drawn 10 pixels right of the post's left edge and 16 below its top,
    # so the poles stand in columns 8 and 9 and the cloth hangs from them
    fp = dict(O="#1a1428", g="#c8c8d4", G="#8a8a9a", y="#ffd83a", w="#ffffff", n="#8a5a2a", N="#5a3a1a", r="#e8443a",
              e="#4ab04a", b="#4a8ae8")

    def pole(h, top):
        p = fill(16, h, lambda x, y: (("g" if x == 8 else "G") if x in (8, 9) and y >= 5 else None))
        p = overlay(p, art(top), 5, 0)
        p = overlay(p, art(".nnnnnnnnnnnn.\nNNNNNNNNNNNNNN"), 1, h - 2)
        P.outline(p)
        return p
    save("spr_checkpoint", [pole(48, ".yyyy.\nyywyyy\nyyyyyy\nyyyyyy\n.yyyy.")], fp)
    save("spr_goalpost", [pole(64, "..y...\n.yyy..\nyywyyy\n.yyy..\n..y...\n..y...")], fp)

    def flag(colour, k):
        p = P.Pic(16, 16)
        for x in range(0, 13):
            wave = int(round(1.2 * math.sin((x + k * 2) * 0.7))) if x > 1 else 0
            for y in range(2, 10):
                p.put(x, y + wave, "w" if y in (5, 6) and 3 <= x <= 10 else colour)
        P.outline(p)
        # the edge that touches the pole stays open
        for y in range(16):
            if p.px[y][0] == "O":
                p.px[y][0] = None
        return p
    save("spr_flag_zovivu", [flag("r", k) for k in range(4)], fp)
    save("spr_flag_zazev", [flag("e", k) for k in range(4)], fp)


# ---------------------------------------------------------------- liquids, plants, hazards


def liquids():
    def surface(k, body, light, foam):
        def f(x, y):
            wave = 2 + int(round(1.5 * math.sin((x + k * 4) * math.pi / 8)))
            if y < wave:
                return None
            if y == wave:
                return foam
            if y == wave + 1:
                return light
            return body
        return fill(16, 16, f)
    water = dict(a="#3a7ae8c0", b="#8ac0ffd0", w="#e8f4ffe0")
    save("spr_watertop", [surface(k, "a", "b", "w") for k in range(4)], water)
    save("spr_watertop_r", [surface(k, "a", "b", "w") for k in range(4)], dict(a="#b82a2ac0", b="#e86a6ad0", w="#ffd0d0e0"))
    save("spr_watertop_g", [surface(k, "a", "b", "w") for k in range(4)], dict(a="#3aa04ac0", b="#8ae07ad0", w="#e0ffd8e0"))

    def fall(k):
        def f(x, y):
            v = (y + k * 4 + (x * 7) % 5) % 16
            return "w" if (x % 5 == 1 and v < 5) else ("b" if x % 5 in (0, 3) else "a")
        return fill(16, 16, f)
    save("spr_wfall", [fall(k) for k in range(4)], water)
    save("spr_bloodfall", [fall(k) for k in range(4)], dict(a="#a8202a", b="#d84a4a", w="#ffb0b0"))
    save("spr_wfall_g", [fall(k) for k in range(4)], dict(a="#2a8a3a", b="#5ac86a", w="#d0ffd0"))
    save("spr_wfalltop", [overlay(fall(k), surface(k, "a", "b", "w")) for k in range(4)], water)

    def lava(k, w=16, h=16, slope=None):
        def f(x, y):
            if slope == "r" and y < h - 1 - (x * h) // w:
                return None
            if slope == "l" and y < (x * h) // w:
                return None
            top = {"r": h - 1 - (x * h) // w, "l": (x * h) // w}.get(slope, 0)
            wave = int(round(1.2 * math.sin((x + k * 5) * math.pi / 6)))
            if y <= top + 1 + wave:
                return "y" if y >= top else None
            bub = ((x * 5 + y * 3 + k * 7) % 23) == 0
            return "o" if bub else ("r" if (y + x // 3 + k) % 7 else "R")
        return fill(w, h, f)
    lp = dict(y="#fff07a", o="#ffb02a", r="#e84a1a", R="#c8300e")
    save("spr_lava", [lava(k) for k in range(3)], lp)
    save("spr_lava_r", [lava(k, 32, 32, "r") for k in range(3)], lp)
    save("spr_lava_l", [lava(k, 32, 32, "l") for k in range(3)], lp)
    save("spr_lava_sr", [lava(k, 16, 32, "r") for k in range(3)], lp)
    save("spr_lava_sl", [lava(k, 16, 32, "l") for k in range(3)], lp)
    splash = []
    for k in range(6):
        p = P.Pic(42, 16)
        for i in range(7):
            x = 21 + (i - 3) * (3 + k)
            y = 15 - int(12 * math.sin(math.pi * (k + 1) / 7)) + abs(i - 3)
            for dy in range(2):
                p.put(x, y + dy, "y" if dy == 0 else "o")
        splash.append(p)
    save("spr_lavasplash", splash, lp)

    # quicksand
    def sand(k, top):
        return fill(16, 16, lambda x, y: ("c" if y == 0 and top else ("b" if ((x + y * 3 + k * 2) % 7 == 0) else "a")))
    sp = dict(a="#e8c478", b="#b8904a", c="#fff0b8")
    save("spr_quicksand", [sand(k, True) for k in range(4)], sp)
    save("spr_quicksand2", [sand(k, False) for k in range(4)], sp)

    # munchers: little black biting plants
    munch = [art("""
.x..x..x..x..x.
.kkkkkkkkkkkkk.
kkwkkkkkkkkwkkk
kkkkkkkkkkkkkkk
kkkkkkkkkkkkkkk
.kkkkkkkkkkkkk.
...kkkkkkkkk...
....ggg.ggg....
...gggggggggg..
"""), art("""
...............
x..x..x..x..x..
.kkkkkkkkkkkkk.
kkwkkkkkkkkwkkk
kkkkkkkkkkkkkkk
.kkkkkkkkkkkkk.
...kkkkkkkkk...
....ggg.ggg....
...gggggggggg..
""")]
    mframes = [place(16, 16, [(munch[k % 2], 0, 6 + (k == 1))]) for k in range(4)]
    mframes[3] = overlay(mframes[3], art("w"), 5, 9)
    save("spr_muncher", mframes, dict(O="#000000", k="#2a2a38", w="#ffffff", x="#f4eed8", g="#3aa04a"))
    save("spr_muncher_b", mframes, dict(O="#000000", k="#4a2a6a", w="#ffd0ff", x="#f4eed8", g="#3aa04a"))
    icem = objects.block()
    icem = overlay(icem, place(16, 16, [(munch[0], 0, 4)]), 0, 0)
    save("spr_icemuncher", [icem], dict(o="#1e4a6a", c="#f0fcff", a="#a8e0f8", b="#6ab0d8", n="#d0f0ff",
                                        O="#000000", k="#2a2a38", w="#ffffff", x="#f4eed8", g="#3aa04a"))
    icemor = objects.block()
    shroom = P.from_rows(P.rows_of("""
.....CC.....
...CAADD....
..CADAAADA..
.CDAAADAAADB
.BB.BB.BB.B.
...ssssss...
...swsswe...
...ssssss...
"""))
    icemor = overlay(icemor, shroom, 2, 4)
    save("spr_icemorvel", [icemor], dict(o="#1e4a6a", c="#f0fcff", a="#a8e0f8", b="#6ab0d8", n="#d0f0ff", A="#f08a2a",
                                         B="#b0561a", C="#ffd08a", D="#ffe8a0", s="#fff0d8", w="#ffffff", e="#1c1426"))
    # jellyfish-like electric floater
    jel = []
    for k in range(6):
        p = P.Pic(16, 16)
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 7.5, y - 7.5)
                ang = math.atan2(y - 7.5, x - 7.5)
                if d < 4:
                    p.px[y][x] = "w" if d < 2 else "a"
                elif d < 7 + math.cos(5 * ang + k):
                    p.px[y][x] = "b" if (k + int(d)) % 2 else "y"
        jel.append(p)
    save("spr_jelectro", jel, dict(a="#c8f0ff", w="#ffffff", b="#3ac8ff", y="#fff07a"))

    # vines and beanstalk
    def vine(k):
        p = P.Pic(16, 16)
        for y in range(16):
            x = 7 + int(round(1.5 * math.sin((y + k * 4) * math.pi / 8)))
            p.put(x, y, "g")
            p.put(x + 1, y, "h")
        for (lx, ly) in ((3, 3), (10, 10)):
            yy = (ly + k * 4) % 16
            p = overlay(p, art("ll.\nlll\n.ll") if lx < 7 else art(".ll\nlll\nll."), lx, yy if yy < 13 else 12)
        return p
    vp = dict(g="#4ab04a", h="#2a7a2a", l="#7ad86a")
    save("spr_vine", [vine(k) for k in range(4)], vp)
    bean = [overlay(vine(0), art("..ll..\n.llll.\nllllll\n.l..l."), 5, 0), overlay(vine(2), art(".l..l.\nllllll\n.llll.\n..ll.."), 5, 0)]
    save("spr_beanstalk", bean, vp)


# ---------------------------------------------------------------- lights


def lights():
    def flame(k, colour=("y", "o", "r")):
        p = P.Pic(16, 16)
        for y in range(16):
            for x in range(16):
                top = 2 + ((k * 3) % 3)
                if y < top or y > 12:
                    continue
                t = (y - top) / float(12 - top)
                half = 4.5 * math.sin(math.pi * min(1.0, t * 0.9 + 0.1)) + 0.3
                sway = math.sin(k * 1.3 + y * 0.5) * (1 - t)
                dx = abs(x - 7.5 - sway)
                if dx < half:
                    p.px[y][x] = colour[0] if dx < half * 0.35 and t > 0.4 else (colour[1] if dx < half * 0.7 else colour[2])
        return p
    fp = dict(y="#fff6b0", o="#ffb02a", r="#e84a1a", k="#5a5a6a", K="#3a3a48", w="#c8a060", b="#b07ae8", B="#6a3ad0",
              p="#e8d0ff", O="#1a1428")
    torch = [overlay(flame(k), art("kkkkkk\n.kKKk.\n..kk..\n..kk.."), 5, 12) for k in range(4)]
    save("spr_torchfire", torch, fp)
    save("spr_torchfire2", [overlay(flame(k + 1), art("KKKKKKKK\n.KkkkkK.\n..KKKK.."), 4, 13) for k in range(2)], fp)
    candle = [overlay(flame(k), art(".ww.\n.ww.\n.ww.\nwwww"), 6, 12) for k in range(2)]
    candle = [P.crop(shift(c, 0, 0), 0, 0, 16, 16) for c in candle]
    save("spr_candlefire", candle, fp)
    save("spr_ghostfire", [flame(k, ("p", "b", "B")) for k in range(4)], fp)
    lamp = [art("""
....kkkk....
...kyyyyk...
..kyyyyyyk..
..kyyyyyyk..
..kyyyyyyk..
...kkkkkk...
....kKKk....
....kKKk....
....kKKk....
....kKKk....
...kKKKKk...
..kkkkkkkk..
"""), art("""
.....kk.....
.....kk.....
.....kk.....
....kkkk....
...kyyyyk...
..kyyyyyyk..
..kyyyyyyk..
..kyyyyyyk..
...kkkkkk...
"""), art("""
kkk.........
kKkkkkk.....
kKk..kyyk...
kKk.kyyyyk..
kKk.kyyyyk..
kKk..kkkk...
kkk.........
""")]
    save("spr_lamplight", [place(16, 16, [(l, 2, 2)]) for l in lamp], dict(fp, y="#fff0a0", k="#2a2a38", K="#6a6a7a"))
    sec = [place(16, 25, [(art("..kkkk..\n.kggggk.\nkgrrrrgk\nkgrwrrgk\nkgrrrrgk\n.kggggk.\n..kkkk.."), 4, 9)], False),
           place(16, 25, [(art("..kkkk..\n.kggggk.\nkgRRRRgk\nkgRwRRgk\nkgRRRRgk\n.kggggk.\n..kkkk.."), 4, 9)], False)]
    save("spr_security_light", sec, dict(k="#1c1e28", g="#6a7488", r="#4ae84a", R="#ff4a4a", w="#ffffff"))
    save("spr_security_node", [place(16, 16, [(art("kkkkkkkkkk\nkggggggggk\nkgkkkkkkgk\nkggggggggk\nkkkkkkkkkk"), 3, 0)])],
         dict(O="#0e0e16", k="#1c1e28", g="#6a7488"))


# ---------------------------------------------------------------- effects and small HUD pictures


def effects():
    smoke = []
    for k in range(9):
        p = P.Pic(16, 16)
        r = 2 + k * 0.75
        for y in range(16):
            for x in range(16):
                for (cx, cy, rr) in ((7.5, 8.5, r), (5 + k * 0.2, 6 - k * 0.3, r * 0.7), (10 - k * 0.1, 6.5 - k * 0.3, r * 0.6)):
                    if math.hypot(x - cx, y - cy) < rr:
                        if k > 5 and (x + y + k) % 2:
                            continue
                        p.px[y][x] = "w" if y < cy else "g"
        smoke.append(p)
    sp = dict(w="#ffffff", g="#c8c8d8", b="#8ac0ff", a="#3a7ae8", y="#fff07a")
    save("spr_smoke", smoke, sp, "effects")
    save("spr_skidsmoke", [place(8, 8, [(art(".ww.\nwwgw\nwggw\n.gg."), 2, 2)], False)], sp, "effects")
    statue = [swap(s, {"w": "g"}) for s in smoke[:6]]
    statue = [P.crop(s, 0, 0, 16, 16) for s in statue]
    for i, s in enumerate(statue):
        s.put(1 + i, 1, "w")
    save("spr_statuesmoke", statue, sp, "effects")
    splash = []
    for k in range(7):
        p = P.Pic(16, 16)
        h = [2, 5, 8, 9, 7, 4, 2][k]
        for i, x in enumerate((2, 5, 8, 11, 14)):
            hh = h - abs(i - 2) * 2
            for y in range(max(0, 15 - hh), 16):
                p.put(x, y, "b" if y > 15 - hh + 1 else "w")
        if k > 3:
            for x in (3, 12):
                p.put(x, 15 - h - 2, "w")
        splash.append(p)
    save("spr_splash", splash, sp, "effects")
    save("spr_bubble", [place(4, 4, [(art(".bb.\nb..b\nb..b\n.bb."), 0, 0)], False)],
         dict(b="#c8ecff"), "effects")
    bub2 = []
    for k in range(4):
        r = 1.5 + k * 0.6
        p = fill(8, 8, lambda x, y, r=r: ("b" if r - 0.9 <= math.hypot(x - 3.5, y - 3.5) <= r + 0.2 else None))
        p.put(2, 2, "w")
        bub2.append(p)
    save("spr_bubble2", bub2, dict(b="#c8ecff", w="#ffffff"), "effects")
    save("spr_spinstar", [place(8, 8, [(art("...y...\n...y...\n.yyyyy.\n..yyy..\n.y...y."), 0, 1)], False)], dict(y="#ffe04a"), "effects")
    thump = [place(18, 18, [(art("w.......w\n.w.....w.\n..w...w..\n.........\n.........\n.........\n..w...w..\n.w.....w.\nw.......w"), 4, 4)], False),
             place(18, 18, [(art("....w....\n....w....\n.........\n.........\nww.....ww\n.........\n.........\n....w....\n....w...."), 4, 4)], False)]
    save("spr_spinthump", thump, dict(w="#ffffff"), "effects")
    shard = place(8, 8, [(art("aab.\nabb.\n.bb."), 2, 2)])
    save("spr_shard", [shard], dict(O="#3a1a10", a="#e89060", b="#c0603a"), "effects")
    save("spr_shard_g", [shard], dict(O="#0e2a16", a="#7ad08e", b="#3aa05a"), "effects")
    save("spr_shard_m", [shard], dict(O="#1e1e24", a="#d8d8e0", b="#9a9aa8"), "effects")
    th = []
    for k in range(6):
        p = P.Pic(8, 8)
        ang = k * math.pi / 3
        for t in range(-2, 3):
            for wd in range(-1, 2):
                p.put(int(round(3.5 + t * math.cos(ang) - wd * math.sin(ang))), int(round(3.5 + t * math.sin(ang) + wd * math.cos(ang))), "a" if wd < 1 else "b")
        th.append(p)
    save("spr_shard_th", th, dict(a="#7aa4ee", b="#3a6ac8"), "effects")
    save("spr_rain", [place(5, 5, [(art("....a\n...a.\n..a..\n.a...\na...."), 0, 0)], False)], dict(a="#a8c8f0c0"), "effects")
    blood = []
    for k in range(8):
        p = P.Pic(32, 32)
        for i in range(12):
            ang = i * 2 * math.pi / 12 + 0.3 * (i % 3)
            dist = (k + 1) * (1.2 + 0.25 * (i % 4))
            x, y = 16 + dist * math.cos(ang), 16 + dist * math.sin(ang)
            p.put(int(x), int(y), "r")
            if k < 5:
                p.put(int(x) + 1, int(y), "R")
        blood.append(p)
    save("spr_bloodstain", blood, dict(r="#a8182a", R="#6a0a14"), "effects")
    expl = []
    for k in range(9):
        p = P.Pic(44, 46)
        r = 4 + k * 2.6
        for y in range(46):
            for x in range(44):
                d = math.hypot(x - 21.5, y - 22.5)
                ang = math.atan2(y - 22.5, x - 21.5)
                edge = r * (1 + 0.15 * math.cos(7 * ang + k))
                if d < edge:
                    frac = d / edge
                    if k > 5 and frac < (k - 5) * 0.3:
                        p.px[y][x] = "g" if (x + y) % 2 else None
                    else:
                        p.px[y][x] = "w" if frac < 0.3 and k < 4 else ("y" if frac < 0.6 else ("o" if frac < 0.85 else "r"))
        expl.append(p)
    save("spr_explosion", expl, dict(w="#ffffff", y="#fff07a", o="#ffb02a", r="#e84a1a", g="#8a8a9a"), "effects")

    # bubbles holding things
    def bubble(w, r_off=0):
        return fill(w, w, lambda x, y: ("u" if w / 2 - 1.5 - r_off <= math.hypot(x - (w - 1) / 2, y - (w - 1) / 2) <= w / 2 - 0.5 - r_off
                                        else ("t" if math.hypot(x - (w - 1) / 2, y - (w - 1) / 2) < w / 2 - 1.5 - r_off else None)))
    bp = dict(u="#c8ecffd0", t="#a8d8ff40", w="#ffffff")
    bc = []
    coin = objects.coin_frames()
    for k in range(4):
        b = overlay(bubble(32, 0.5 * (k % 2)), coin[k], 8, 8)
        b.put(9, 7, "w")
        b.put(8, 8, "w")
        b.put(10 + k, 7, "w") if k else None
        bc.append(b)
    save("spr_bubblecoin", bc, dict(bp, o="#6a3e08", a="#ffc82a", b="#d8901a", c="#fff2a0", d="#e8a020"), "effects")
    save("spr_bubbleitem", [bubble(32), bubble(32, 1)], bp, "effects")

    # points
    glyphs = {
        "1": ".#.|##.|.#.|.#.|###", "2": "##.|..#|.#.|#..|###", "3": "##.|..#|.#.|..#|##.", "4": "#.#|#.#|###|..#|..#",
        "8": "###|#.#|###|#.#|###", "0": "###|#.#|#.#|#.#|###", "U": "#.#|#.#|#.#|#.#|###", "P": "##.|#.#|##.|#..|#..",
    }

    def points(text, ink):
        p = P.Pic(16, 8)
        x = (16 - (len(text) * 4 - 1)) // 2
        for ch in text:
            for yy, row in enumerate(glyphs[ch].split("|")):
                for xx, c in enumerate(row):
                    if c == "#":
                        p.put(x + xx, 1 + yy, ink)
            x += 4
        P.outline(p)
        return p
    pp = dict(w="#ffffff", g="#7ae86a", O="#1a1428")
    for name, text, ink in (("spr_100pts", "100", "w"), ("spr_200pts", "200", "w"), ("spr_400pts", "400", "w"),
                            ("spr_800pts", "800", "w"), ("spr_1000pts", "1000", "w"), ("spr_2000pts", "2000", "w"),
                            ("spr_4000pts", "4000", "w"), ("spr_1uppts", "1UP", "g"), ("spr_3uppts", "3UP", "g")):
        save(name, [points(text, ink)], pp, "ui")

    # run meter: seven arrows and a P
    pm = []
    for k in range(8):
        p = P.Pic(66, 10)
        for i in range(7):
            lit = i < k
            for yy, row in enumerate(["#..", "##.", "###", "##.", "#.."]):
                for xx, c in enumerate(row):
                    if c == "#":
                        p.put(2 + i * 7 + xx, 2 + yy, "y" if lit else "g")
        for yy, row in enumerate(["####.", "#...#", "####.", "#....", "#...."]):
            for xx, c in enumerate(row):
                if c == "#":
                    p.put(53 + xx, 2 + yy, "r" if k == 7 else "g")
        P.outline(p)
        pm.append(p)
    save("spr_pmeter", pm, dict(y="#ffe04a", g="#5a6478", r="#ff5a4a", O="#101018"), "ui")

    # health bars
    def bar(w, h, col, shade):
        return fill(w, h, lambda x, y: (shade if y >= h - 2 else col))
    save("spr_healthbar_red", [bar(182, 7, "r", "R")], dict(r="#e8443a", R="#9a2420"), "ui")
    save("spr_healthbar_gray", [bar(182, 7, "g", "G")], dict(g="#8a94a8", G="#4a5468"), "ui")
    # the health bar is drawn at (4, 3) inside the frame, the ammunition bar (frame 1 only) at (4, 15)
    hb = []
    for k in range(2):
        ph = 13 if k == 0 else 25
        p = P.Pic(190, 25)
        for y in range(ph):
            for x in range(190):
                cx, cy = min(x, 189 - x), min(y, ph - 1 - y)
                if cx == 0 and cy == 0:
                    continue
                p.px[y][x] = "k" if (cx == 0 or cy == 0) else ("h" if (cx == 1 or cy == 1) else "d")
        for top in ((3,) if k == 0 else (3, 15)):
            for y in range(top - 1, top + 8):
                for x in range(3, 187):
                    p.px[y][x] = "k"
        hb.append(p)
    save("spr_healthbar", hb, dict(k="#0c0f1c", h="#93aee0", d="#1a2036", D="#3a1a2a"), "ui")


def build():
    platforms()
    doors()
    liquids()
    lights()
    effects()
    return objects.UPDATES


if __name__ == "__main__":
    P.set_art(build())
