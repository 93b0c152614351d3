# Draws shoes, pots, pipes, quest items, the blasters, the dialogue and menu panels, portraits and the little folk.
import math

import palart as P
import objects
import players
from objects import overlay, mirror, swap
from enemies import art, place


EYE = dict(w="#ffffff", e="#1c1426")


def save(sprite, frames, pal, folder="items"):
    objects.save(sprite, frames, pal, folder, "items")


def fill(w, h, fn):
    p = P.Pic(w, h)
    for y in range(h):
        for x in range(w):
            k = fn(x, y)
            if k:
                p.px[y][x] = k
    return p


def scale(pic, n):
    out = P.Pic(pic.w * n, pic.h * n)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y][x] = pic.px[y // n][x // n]
    return out


# ---------------------------------------------------------------- rideable shoes


SHOE = """
.....aaaaaa.....
...aaaaaaaaaa...
..acccaaaaaaaa..
..aaaaaaaaaaaa..
..aaaaaaaaaaaaa.
..aaaaaaaaaaaaaa
.aaaaaaaaaaaaaaa
.bbbbbbbbbbbbbbb
..ssss....ssss..
"""


def shoes():
    base = art(SHOE)
    fr = [place(16, 16, [(base, 0, 6)]), place(16, 16, [(swap(base, {"s": "b"}), 0, 5)])]
    save("spr_raroreshoe", fr, dict(O="#1a0a0a", a="#e8443a", b="#8a1e1a", c="#ff9a8a", s="#3a3a48"))
    save("spr_zavodashoe", fr, dict(O="#0a1a0a", a="#3ab85a", b="#1e6a2a", c="#a8f0b8", s="#3a3a48"))
    save("spr_vazereshoe", fr, dict(O="#0a0a1a", a="#3a7ae8", b="#1e3a8a", c="#a8c8ff", s="#3a3a48"))
    wing = [art("..ww...\n.wwww..\nwwwwww.\n.wwwwww"), art(".......\n.......\nwwwwww.\n.wwwwww")]
    zu = [place(23, 20, [(base, 7, 10), (mirror(wing[k]), 0, 6 + k), (wing[k], 16, 6 + k)]) for k in range(2)]
    save("spr_zudazoshoe", zu, dict(O="#1a140a", a="#e8c02a", b="#a8801a", c="#fff0a0", s="#3a3a48", w="#ffffff"))


# ---------------------------------------------------------------- pots, pipes, quest things


def things():
    vase = art("""
....kkkkkk....
.....aaaa.....
....aaaaaa....
..aaaaaaaaaa..
.aaccaaaaaaaa.
.acaaddddaaaa.
.aaaadaaaaaaa.
.aaaaddddaaaa.
..aaaaaaaaaa..
...bbbbbbbb...
""")
    vp = dict(O="#2a1208", a="#d8844a", b="#9a5424", c="#ffc89a", d="#fff0d8", k="#6a3a1a")
    save("spr_vase", [place(16, 16, [(vase, 1, 4)])], vp)
    save("spr_vase_parts", [place(14, 12, [(art(t), 4, 3)]) for t in ("aaaa\nacaa\naaab", "aad\n.ab", "kkk\n.a.")], vp)

    def pipe_face(k):
        p = fill(32, 32, lambda x, y: ("O" if x in (2, 29) or y in (2, 29) else ("c" if x == 3 or y == 3 else
                                       ("b" if x >= 26 or y >= 26 else "a"))) if 2 <= x <= 29 and 2 <= y <= 29 else None)
        # a round mouth with a coloured ring: out, in, waste
        ring = ("g", "r", "y")[k]
        for y in range(32):
            for x in range(32):
                d = math.hypot(x - 15.5, y - 15.5)
                if d < 6:
                    p.px[y][x] = "k"
                elif d < 8:
                    p.px[y][x] = ring
        arrows = [art("..w..\n.www.\nwwwww"), art("wwwww\n.www.\n..w.."), art("w...w\n.w.w.\n..w..\n.w.w.\nw...w")]
        p = overlay(p, arrows[k], 13, 22 if k < 2 else 21)
        return p
    save("spr_morvel_pipe", [pipe_face(k) for k in range(3)],
         dict(O="#14161e", a="#8a94a8", b="#5a6478", c="#c8d0e0", k="#0c0e14", g="#4ae84a", r="#ff5a4a", y="#ffe04a", w="#ffffff"))

    quests = [
        ("..kk..\n.kyyk.\nkyyyyk\nkyyyyk\n.kyyk.\n..kk..", None),
        (".rrrr.\nrrwrrr\nrrrrrr\n.rrrr.\n..gg..", None),
        ("bbbbbb\nbwwwwb\nbwbbwb\nbwwwwb\nbbbbbb", None),
        ("..p...\n.ppp..\npppppp\n.ppp..\n..p...", None),
        ("gggggg\ng.gg.g\ngggggg\n.g..g.", None),
        ("..y...\n.yyy..\nyyyyy.\n.y.y..\ny...y.", None),
    ]
    qp = dict(O="#1a1428", k="#8a5a2a", y="#ffe04a", r="#e8443a", w="#ffffff", g="#4ab04a", b="#4a8ae8", p="#b07ae8")
    save("spr_item_sidequest", [place(16, 16, [(art(t), 5, 5)]) for t, _ in quests], qp)

    # zoda: a fizzy bottle
    bottle = art("""
......kkk......
......ggg......
......ggg......
.....ggggg.....
....ggggggg....
....gcggggg....
....gcllllg....
....gclwllg....
....gcllllg....
....gcggggg....
....ggggggg....
....ggggggg....
....ggggggg....
....ggggggg....
....hhhhhhh....
""")
    zp = dict(O="#0a1a2a", g="#5ac8e8", c="#d8f8ff", h="#2a8ab0", l="#ff5a8a", w="#ffffff", k="#c8c8d4")
    save("spr_zoda", [place(19, 22, [(bottle, 2, 4)])], zp)
    save("spr_zoda_parts", [place(16, 16, [(art(t), 5, 5)]) for t in ("gg\ngc", "ll\nlw", "kkk\n.g.", "hh\ngg")], zp)

    # the little houses that sell zoda: three styles; origin (40, 80)
    def house(k):
        wall = ("a", "b", "c")[k]
        roof = ("r", "s", "t")[k]
        p = P.Pic(96, 112)
        for y in range(40, 112):
            for x in range(8, 88):
                p.px[y][x] = wall if (y // 8 + (x // 16) % 2) % 5 else wall.upper()
        for y in range(8, 44):
            half = (y - 8) * 1.3
            for x in range(96):
                if abs(x - 47.5) <= half + 2:
                    p.px[y][x] = roof if (x + y) % 6 else roof.upper()
        for y in range(80, 112):
            for x in range(40, 56):
                p.px[y][x] = "d" if x not in (40, 55) else "D"
        for (wx, wy) in ((16, 56), (64, 56)):
            for y in range(wy, wy + 16):
                for x in range(wx, wx + 16):
                    p.px[y][x] = "w" if (x - wx) in (7, 8) or (y - wy) in (7, 8) else "g"
        sign = art("zzzzzzzzzzzzzzzzzzzzzzzz\nzyyyyyyyyyyyyyyyyyyyyyyz\nzyggyyygyygyyggyyygyyyyz\nzyyyyyyyyyyyyyyyyyyyyyyz\nzzzzzzzzzzzzzzzzzzzzzzzz")
        p = overlay(p, sign, 36, 44)
        P.outline(p)
        return p
    hp = dict(O="#140a04", a="#e8c898", A="#c8a878", b="#b8c8e8", B="#98a8c8", c="#c8e8b0", C="#a8c890", r="#c84a3a",
              R="#a83a2a", s="#4a6ac8", S="#3a5aa8", t="#6a3a8a", T="#4a2a6a", d="#8a5a2a", D="#5a3a1a", w="#ffffff",
              g="#8ad8ff", z="#3a2a10", y="#ffe04a")
    save("spr_zodahouse", [house(k) for k in range(3)], hp)

    axe = art("""
..........gg........
........gggGg.......
.......ggggGGg......
......gggggGGGg.....
.....kggggggGGGg....
....kkkgggggGGGg....
...kkk..gggGGGg.....
..kkk....gggGg......
.kkk......ggg.......
kkk.................
kk..................
""")
    save("spr_axe", [place(20, 19, [(axe, 0, 4)])], dict(O="#14161e", g="#c8d0e0", G="#8a94a8", k="#8a5a2a"))


# ---------------------------------------------------------------- blasters


def blasters():
    gp = dict(O="#101018", g="#6a7488", G="#3a4254", h="#c8d0e0", k="#2a2a38", r="#e8443a", y="#ffe04a", b="#4a8ae8",
              p="#b07ae8", e="#4ab04a", o="#ff9a3a", n="#8a5a2a")

    def gun(w, h, y0, barrel, body, grip_x, colour="g", accent="r", extra=None):
        p = P.Pic(w, h)
        # body block
        for y in range(y0, y0 + body[1]):
            for x in range(body[0][0], body[0][1]):
                p.put(x, y, colour if y > y0 else "h")
        # barrel
        for y in range(y0 + 1, y0 + 1 + barrel[1]):
            for x in range(body[0][1], body[0][1] + barrel[0]):
                p.put(x, y, "k" if y == y0 + barrel[1] else "G")
        # grip
        for y in range(y0 + body[1], min(h - 1, y0 + body[1] + 5)):
            for x in range(grip_x, grip_x + 3):
                p.put(x + (y - y0 - body[1]) // 2, y, "n")
        # accent stripe
        for x in range(body[0][0] + 1, body[0][1] - 1):
            p.put(x, y0 + 2, accent)
        # muzzle ring and a sight on top
        mx = body[0][1] + barrel[0] - 1
        for y in range(y0 + 1, y0 + 1 + barrel[1]):
            p.put(mx, y, "h")
        if y0 > 0:
            p.put(body[0][1] - 2, y0 - 1, "k")
        # trigger guard under the body, in front of the grip
        gy = y0 + body[1]
        if gy + 1 < h - 1:
            for x in range(grip_x + 3, grip_x + 6):
                p.put(x, gy + 1, "k")
            p.put(grip_x + 5, gy, "k")
        if extra:
            p = overlay(p, extra[0], extra[1], extra[2])
        P.outline(p)
        return p
    save("spr_pistol", [gun(25, 11, 1, (9, 2), ((4, 15), 4), 6)], gp, "weapons")
    save("spr_pistol_rapid", [gun(34, 18, 4, (11, 3), ((6, 22), 5), 8, accent="y",
                                  extra=(art("kkkk\nkyyk\nkkkk"), 12, 10))], gp, "weapons")
    save("spr_pistol_pierce", [gun(43, 11, 1, (22, 2), ((6, 20), 4), 8, accent="b")], gp, "weapons")
    save("spr_pistol_plus", [gun(45, 10, 1, (20, 2), ((6, 24), 4), 8, colour="h", accent="p")], gp, "weapons")
    save("spr_pistol_rapidplus", [gun(33, 16, 2, (10, 3), ((5, 22), 5), 7, colour="h", accent="o",
                                      extra=(art("kkkk\nkook\nkkkk"), 11, 8))], gp, "weapons")
    save("spr_pistol_xtreme", [gun(75, 23, 6, (28, 4), ((10, 46), 7), 16, colour="k", accent="r",
                                   extra=(art("rrrrrrrrrr\nyyyyyyyyyy"), 20, 3))], gp, "weapons")
    save("spr_rocketlauncher", [gun(36, 15, 2, (6, 5), ((2, 29), 7), 10, colour="e", accent="y")], gp, "weapons")
    tube = gun(28, 16, 2, (4, 5), ((2, 23), 7), 8, colour="e", accent="y")
    arc = P.Pic(28, 32)
    arc = overlay(arc, tube, 0, 16)
    arc = overlay(arc, art("..y..\n.yyy.\ny.y.y\n..y..\n..y.."), 20, 8)
    save("spr_rocketlauncher_arc", [arc], gp, "weapons")
    hom = overlay(P.Pic(28, 32), swap(tube, {"e": "r"}), 0, 16)
    hom = overlay(hom, art(".yyy.\ny...y\ny.y.y\ny...y\n.yyy."), 20, 8)
    save("spr_rocketlauncher_homing", [hom], gp, "weapons")
    rocket = art("""
......rrrrrrrrrrr.......
.oy..rhhhhhhhhhhhrr.....
oyyyrrhhhhhhhhhhhhhrrr..
.oy..rrrrrrrrrrrrrr.....
""")
    save("spr_rocket", [place(24, 8, [(rocket, 0, 2)])], gp, "weapons")
    save("spr_grenadelauncher", [gun(25, 16, 3, (6, 4), ((3, 19), 6), 7, colour="G", accent="e")], gp, "weapons")
    save("spr_grenade", [place(8, 8, [(art(".ee.\neeee\neyee\n.ee."), 2, 2)])], gp, "weapons")
    save("spr_laser", [gun(22, 16, 4, (5, 2), ((2, 17), 5), 5, colour="b", accent="h")], gp, "weapons")
    save("spr_laser_rapid", [gun(33, 19, 5, (9, 3), ((2, 24), 6), 7, colour="p", accent="h",
                                 extra=(art("bb\nbb"), 28, 4))], gp, "weapons")
    save("spr_flamethrower", [gun(38, 17, 3, (8, 4), ((2, 30), 7), 9, colour="r", accent="y",
                                  extra=(art(".oo.\noooo\noooo\n.oo."), 6, 10))], gp, "weapons")
    # picked, never animated: the bullet, the laser bolt, the spent casing
    shots = ("yyyyhh\nooooyy", "bbhhhh\nbbbbhh", ".yyyy.\n.onno.")
    save("spr_bullet", [place(6, 2, [(art(t), 0, 0)], False) for t in shots], gp, "weapons")


# ---------------------------------------------------------------- panels, portraits, overlays

PANEL = dict(k="#0c0f1c", h="#93aee0", l="#4a5a88", f="#1a2036", i="#232b48", s="#ffe04a")


def panel(w, h, fill_key="f", radius=3, lit=False):
    def f(x, y):
        cx, cy = min(x, w - 1 - x), min(y, h - 1 - y)
        if cx < radius and cy < radius and (radius - cx - 0.5) ** 2 + (radius - cy - 0.5) ** 2 > radius * radius:
            return None
        e = min(cx, cy)
        if e == 0:
            return "k"
        if e == 1:
            return "s" if lit else ("h" if (y < h / 2 and cy == y) or (x < w / 2 and cx == x) else "l")
        if e == 2:
            return "k"
        return fill_key
    return fill(w, h, f)


def panels():
    save("spr_box_dialouge", [panel(324, 56)], PANEL, "ui")
    save("spr_box_level_filter", [panel(188, 22, "i")], PANEL, "ui")
    save("spr_box_level_name", [panel(270, 22, "i")], PANEL, "ui")
    save("spr_box_portrait", [panel(61, 59), panel(61, 59, lit=True)], PANEL, "ui")
    save("spr_pause", [panel(164, 64)], PANEL, "ui")
    # title vignette: the light round the logo, drawn tinted into the light surface. The light pass
    # subtracts by source colour and ignores alpha, so the light is in the colour: white over the
    # logo's middle, falling off with its alpha to black at a rounded-box edge.
    vkeys = [chr(c) for c in range(33, 127) if chr(c) not in "#."]
    vlevels = 40

    def vig(x, y):
        dx, dy = (x - 117.5) / 118.0, (y - 51.5) / 52.0
        d = (dx ** 4 + dy ** 4) ** 0.25
        t = min(1.0, max(0.0, (d - 0.35) / 0.65))
        a = 1 - t * t * (3 - 2 * t)
        lvl = int(a * (vlevels - 1) + 0.5)
        return vkeys[lvl] if lvl > 0 else None
    vpal = {}
    for i in range(1, vlevels):
        v = int(255 * i / (vlevels - 1))
        vpal[vkeys[i]] = "#%02x%02x%02x%02x" % (v, v, v, v)
    save("spr_titlevignette", [fill(236, 104, vig)], vpal, "ui")

    def over(x, y):
        dx, dy = (x - 191.5) / 192.0, (y - 107.5) / 108.0
        d = math.hypot(dx, dy)
        if d < 0.75:
            return None
        lvl = min(9, int((d - 0.75) / 0.6 * 10))
        return "0123456789"[lvl]
    opal = {str(i): "#a0101a%02x" % int(30 + i * 20) for i in range(10)}
    save("spr_bloodoverlay", [fill(384, 216, over)], opal, "ui")

    # portraits: each character's head, three times larger, in a frame-sized picture
    import editor
    frames = []
    for name in players.ORDER:
        head = P.Pic(32, 32)
        P.paint(head, players.head_cells(name, "side"))
        P.outline(head)
        xs = [x for y in range(32) for x in range(32) if head.px[y][x]]
        ys = [y for y in range(32) for x in range(32) if head.px[y][x]]
        crop = P.crop(head, min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        big = scale(crop, 3)
        pic = overlay(P.Pic(59, 57), big, (59 - big.w) // 2, 57 - big.h)
        frames.append(to_rgba(pic, players.PALETTES[name]))
    clone = art("""
....hhhhhhhhhhhh....
..hhhhhhhhhhhhhhhh..
.hhhhhhhhhhhhhhhhhh.
hhhhhhhhhhhhhhhhhhhh
..ssssssssssssssss..
..ssswwssssswwssss..
..sssrrssssssrrsss..
..ssssssssssssssss..
...ssssmmmmmmssss...
....ssssssssssss....
""")
    big = scale(clone, 3)
    cpic = overlay(P.Pic(59, 57), big, (59 - big.w) // 2, 57 - big.h)
    P.outline(cpic)
    frames.append(to_rgba(cpic, CLONE))
    editor.save_rgba("spr_portrait", frames, "ui", "items")

    # people standing about: the eight characters, a clone and a faint outline
    npc = []
    for name in players.ORDER:
        npc.append(to_rgba(players.compose(name, players.POSES["walk"][0]), players.PALETTES[name]))
    import enemies2
    npc.append(to_rgba(place(32, 32, [(art(enemies2.BRO), 9, 16)]), CLONE))
    src = players.compose("durian", players.POSES["walk"][0])
    ghost = P.Pic(32, 32)
    for y in range(32):
        for x in range(32):
            if src.px[y][x] == "O" and (x + y) % 2 == 0:
                ghost.px[y][x] = "g"
    npc.append(to_rgba(ghost, dict(g="#ffffff60")))
    editor.save_rgba("spr_npc", npc, "ui", "items")
    objects.UPDATES.update(editor.UPDATES)


CLONE = dict(h="#3a3a48", s="#c8c8d4", k="#5a2a8a", c="#8a6aaa", p="#2a2a38", f="#1c1c24", e="#ff3a3a", w="#ffffff",
             r="#ff3a3a", m="#5a2a8a", O="#101018")


def to_rgba(pic, pal):
    import editor
    img = editor.Img(pic.w, pic.h)
    for y in range(pic.h):
        for x in range(pic.w):
            k = pic.px[y][x]
            if k:
                img.px[y][x] = editor.rgba(pal[k])
    return img


def gore():
    gp = dict(r="#a8182a", R="#6a0a14", p="#e87a8a", P="#b84a5a", O="#3a0a10")
    save("spr_gore", [place(32, 32, [(art(".rr.\nrRRr\nrRr.\n.r.."), 14, 14)], False)], gp, "effects")
    organs = ["..pppp..\n.ppPPpp.\npppppppp\n.pPPppp.\n..pppp..", "rrrr\nrRRr\nrrrr", ".pp.\npPPp\npppp\n.pp.",
              "PPPPPP\nPppppP\n.PPPP.", "rr\nrR"]
    save("spr_organs", [place(15, 18, [(art(t), 4, 6)]) for t in organs], gp, "effects")


def build():
    shoes()
    things()
    blasters()
    panels()
    gore()
    return objects.UPDATES


if __name__ == "__main__":
    P.set_art(build())
