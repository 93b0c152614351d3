# Draws the enemies beyond the acorn walkers: shelled walkers, biting plants, fish, bombs, stone blocks and more.
import math

import palart as P
import objects
from objects import overlay, shift, mirror, flipv, swap, save as _save

UPDATES = {}


def save(sprite, frames, pal):
    _save(sprite, frames, pal, "enemies", "enemies")


def art(text):
    rows = P.rows_of(text)
    w = max(len(r) for r in rows)
    rows = [r.ljust(w, ".") for r in rows]
    return P.from_rows(rows, w, len(rows))


def place(w, h, pieces, outline=True):
    """pieces: list of (Pic, x, y); later pieces cover earlier ones."""
    p = P.Pic(w, h)
    for pic, x, y in pieces:
        p = overlay(p, pic, x, y)
    if outline:
        P.outline(p)
    return p


def rot_cw(pic):
    out = P.Pic(pic.h, pic.w)
    for y in range(pic.h):
        for x in range(pic.w):
            out.px[x][pic.h - 1 - y] = pic.px[y][x]
    return out


def rot_ccw(pic):
    return rot_cw(rot_cw(rot_cw(pic)))


# ---------------------------------------------------------------- shelled walkers

TURTLE = """
.........w...w..
.........e...e..
.........s...s..
.........s...s..
........ssssss..
.......sssssssm.
.......ssssssss.
........sssss...
..........ss....
.........css....
........ccss....
........ccs.....
........cc......
........cc......
.......ccc......
.......cc.......
"""
TURTLE_LEGS = ["""
...ss..ss...
...ss...ss..
..fff...fff.
""", """
....ss.ss...
...ss..ss...
..fff.fff...
"""]
TURTLE_PAL = dict(O="#10200e", s="#f2c87a", w="#ffffff", e="#1c1426", m="#8a4a2a", f="#d8843a",
                  a="#3aa04a", x="#1e6a2a", b="#2a5a1a", c="#f4eed8", y="#9ae08a")
COLOURS = {"": ("#3aa04a", "#1e6a2a", "#2a5a1a", "#9ae08a"), "_red": ("#e04a3a", "#8a1e1a", "#6a1a14", "#ffa090"),
           "_hyper": ("#3a7ae8", "#1e3a8a", "#14285a", "#a0c8ff")}

WING = ["""
..ww....
.wwww...
wwwwww..
.wwwwww.
..wwwww.
""", """
........
........
wwwwww..
.wwwwww.
..wwww..
"""]


def walkers():
    shell = swap(objects.spiral_disc(11), {"c": "y"})
    body = overlay(art(TURTLE), shell, 0, 5)
    legs = [art(t) for t in TURTLE_LEGS]
    frames = []
    for i in range(2):
        frames.append(place(16, 32, [(legs[i], 1, 29 - 1), (body, 0, 13 + i)]))
    wing = [art(w) for w in WING]
    flap = []
    for i in range(4):
        flap.append(place(16, 32, [(legs[i % 2], 1, 28), (body, 0, 13 + (i % 2)), (wing[i // 2 if i < 2 else (3 - i)], 0, 12 + (i % 2))]))
    for suf, (a, x, b, y) in COLOURS.items():
        pal = dict(TURTLE_PAL, a=a, x=x, b=b, y=y)
        save("spr_koopa" + suf, frames, pal)
        save("spr_parakoopa" + suf, flap, pal)
    # climbing the net, seen from behind
    back = art("""
....ssss....
...ssssss...
...ssssss...
....ssss....
.s.aaaaaa.s.
ss.axxaaxaass
.saxaaxxaxas.
..axaaaaaxa..
..axxaaaxxa..
..aaxxxxaaa..
..baaaaaaab..
...bbbbbbb...
....ss..ss...
....ss..ss...
...fff..fff..
""".replace("ss.axxaaxaass", "ssaxxaaxaass"))
    back = overlay(back, swap(objects.spiral_disc(9), {"c": "y"}), 2, 4)
    net = []
    for i in range(2):
        b = back.copy()
        if i:
            b = mirror(b)
        net.append(place(16, 32, [(b, 2, 15 - i), (art("w..w\ns..s\ns..s"), 6 + (1 if i else 0), 12 - i)]))
    stalk = art("w..w\ns..s\ns..s")
    turn = [place(16, 32, [(back, 2, 15), (stalk, 6, 12)]), place(16, 32, [(swap(back, {"x": "a"}), 2, 15), (stalk, 6, 12)])]
    for suf, (a, x, b, y) in COLOURS.items():
        pal = dict(TURTLE_PAL, a=a, x=x, b=b, y=y)
        save("spr_netkoopa" + suf, net, pal)
    save("spr_netkoopa2", [mirror(net[0]), mirror(net[1])], dict(TURTLE_PAL))
    save("spr_netkoopaturn", turn, dict(TURTLE_PAL))
    # debris: head, shell bits, legs, wing, eye
    bits = ["""
..ssss....
.ssssss...
.sswwes...
.sswees...
.ssssss...
..ssss....
""", """
.aaaa.....
axxaaa....
axaaxa....
aaaxaa....
.bbbb.....
""", """
..ss......
..ss......
.fff......
""", """
.ww.......
wwww......
.www......
""", """
..........
.cc.......
.ccc......
..cc......
""", """
...x......
..xxx.....
...x......
"""]
    save("spr_koopa_parts", [place(10, 20, [(art(t), 0, 7)]) for t in bits], TURTLE_PAL)

    # bony walker: a skeleton of the shelled walker
    bone = swap(body, {"s": "g", "a": "g", "x": "h", "b": "h", "c": "g", "y": "g", "w": "k", "e": "r", "m": "h"})
    legsb = [swap(l, {"s": "g", "f": "h"}) for l in legs]
    dry = [place(16, 32, [(legsb[i], 1, 28), (bone, 0, 13 + i)]) for i in range(2)]
    dpal = dict(O="#1e1a24", g="#ece6d6", h="#a8a090", k="#3a3444", r="#ff5a4a")
    save("spr_drybones", dry, dpal)
    pile = art("""
......gggg......
...hgg.gghg.....
.gggghggggggg...
ghhgghgghhggggh.
""")
    crum = [place(32, 32, [(pile, 8, 24), (shift(art("....gggg\n...ggkrg\n...ggggg"), 0, 0), 14, 18)]),
            place(32, 32, [(pile, 8, 25), (art("....gggg\n...ggkkg\n...ggggg"), 14, 20)])]
    save("spr_drybones_crumble", crum, dpal)
    save("spr_drybones_parts", [place(11, 15, [(art(t), 0, 5)]) for t in ("..gggg.....\n.gggkrg....\n.gggggg....\n..gggg.....",
                                                                            "gg.........\n.gg........\n..gg.......\n...gg......",
                                                                            ".hgghg.....\nhhgghgg....\n.gggg......",
                                                                            "..g........\n.ggg.......\n..g........")], dpal)


# ---------------------------------------------------------------- biting plants

PLANT_HEAD = ["""
...aaaaaaaa...
..aawaaaawaa..
.aaaaaaaaaaaa.
.awaaaaaaaawa.
aaaaaaaaaaaaaa
aaaaaaaaaaaaaa
mkmkmkmkmkmkmk
.kkkkkkkkkkkk.
mkmkmkmkmkmkmk
aaaaaaaaaaaaaa
.aaaaaaaaaaaa.
..aaaaaaaaaa..
""", """
...aaaaaaaa...
..aawaaaawaa..
.aaaaaaaaaaaa.
.awaaaaaaaawa.
aaaaaaaaaaaaaa
mkmkmkmkmkmkmk
.kkkkkkkkkkkk.
.kkkkkkkkkkkk.
mkmkmkmkmkmkmk
aaaaaaaaaaaaaa
.aaaaaaaaaaaa.
..aaaaaaaaaa..
"""]
STEM = """
......gg......
.mm...gh...mm.
lllm..gg..mlll
llllm.ghmllll.
.llllmgglllll.
...lllghlll...
......gg......
......gh......
......gg......
......gh......
"""
PLANT_PAL = dict(O="#10200e", a="#3aa04a", w="#d8f4c0", m="#ffffff", k="#5a1a24", g="#5ab84a", h="#2e7a2a",
                 l="#4aa83a")
RED_PAL = dict(PLANT_PAL, a="#e04a3a", w="#ffd0c0")


# the fire plant's head looking up (mouth near the top) and down (mouth near the bottom); "o" is the spout
FIRE_HEAD_UP = """
....aaaaaaaa....
..aaaaaaaaaaaa..
mkmkmkmkmkmkmkmk
.kkkkkkokkkkkkk.
mkmkmkmkmkmkmkmk
aaaaaaaaaaaaaaaa
.aawaaaaaaaawaa.
aaaaaaaaaaaaaaaa
.aaaaaaaaaaaaaa.
..aaawaaaawaaa..
....aaaaaaaa....
"""
FIRE_HEAD_DOWN = """
....aaaaaaaa....
..aaawaaaawaaa..
.aaaaaaaaaaaaaa.
.aawaaaaaaaawaa.
aaaaaaaaaaaaaaaa
mkmkmkmkmkmkmkmk
.kkkkkkokkkkkkk.
mkmkmkmkmkmkmkmk
aaaaaaaaaaaaaaaa
.aaaaaaaaaaaaaa.
..aaaaaaaaaaaa..
"""


def fire_head(text, right, firing):
    """The head turned to one side: the spout moves to that side; firing opens the mouth round a flame."""
    rows = P.rows_of(text)
    spout = rows.index(next(r for r in rows if "o" in r))
    rows = [r.replace("o", "k") for r in rows]
    col = 10 if right else 5
    row = list(rows[spout])
    row[col] = "o"
    if firing:
        row[col - 1] = row[col + 1] = "y"
        rows[spout - 1] = rows[spout - 1][:col - 1] + "kyk" + rows[spout - 1][col + 2:]
        rows[spout + 1] = rows[spout + 1][:col - 1] + "kyk" + rows[spout + 1][col + 2:]
    rows[spout] = "".join(row)
    return art("\n".join(rows))


def plants():
    heads = [art(t) for t in PLANT_HEAD]
    stem = art(STEM)
    stalk = art("\n".join(["......gh......"] * 9))
    # two frames each: the mouth half open, then wide open
    tall = [place(16, 32, [(stalk, 1, 12), (stem, 1, 21), (h, 1, 1)]) for h in heads]
    short_stem = art("\n".join(P.rows_of(STEM)[3:]))
    short = [place(16, 25, [(short_stem, 1, 17), (h, 1, 2)]) for h in heads]
    for suf, pal in (("", PLANT_PAL), ("_red", RED_PAL)):
        save("spr_piranhaplant" + suf, tall, pal)
        save("spr_piranhaplant_side" + suf, [rot_cw(t) for t in tall], pal)
    save("spr_piranhaplant_short", short, PLANT_PAL)
    # jumping plant: head with leaf propeller
    leaves = [art("lll....lll\n.llllllll.\n...llll..."), art("..........\nllllllllll\n..llllll.."),
              art("...llll...\n.llllllll.\nlll....lll"), art("..........\nllllllllll\n..llllll..")]
    jump = []
    for i in range(4):
        jump.append(place(16, 21, [(heads[i % 2], 1, 1), (leaves[i], 3, 15)]))
    save("spr_jumppiranha", jump, PLANT_PAL)
    save("spr_jumppiranha_red", jump, RED_PAL)
    # fire plants: for the aims 45, 135, 225 and 315 degrees a resting frame, then the frame of the shot
    fire = []
    for text, right in ((FIRE_HEAD_UP, True), (FIRE_HEAD_UP, False), (FIRE_HEAD_DOWN, False), (FIRE_HEAD_DOWN, True)):
        for firing in (False, True):
            head = fire_head(text, right, firing)
            fire.append(place(18, 32, [(stalk, 2, 12), (stem, 2, 21), (head, 2 if right else 0, 2)]))
    fpal = dict(PLANT_PAL, o="#ffb02a", y="#fff07a")
    rpal = dict(RED_PAL, o="#ffe04a", y="#fff07a")
    save("spr_firepiranha", fire, fpal)
    save("spr_firepiranha_side", [rot_cw(f) for f in fire], fpal)
    save("spr_firepiranha_red", fire, rpal)
    save("spr_firepiranga_side_red", [rot_cw(f) for f in fire], rpal)
    # debris: 0 teeth, 1 the short plant's lip, 2 the fire spout, 3 a green head chip, 4 a red head chip,
    # 5 and 6 a green and a red chip with a propeller leaf
    parts = [place(16, 16, [(art(t), (16 - art(t).w) // 2, (16 - art(t).h) // 2)]) for t in (
        "mkmkmkm\n.kkkkk.\nmkmkmkm",
        ".aaaaa.\naawaaaa\nmkmkmkm",
        ".aaa.\naaoaa\n.kkk.",
        ".aaaa.\naawaaa\naaaaa.\n.aaa..",
        ".rrrr.\nrrqrrr\nrrrrr.\n.rrr..",
        "..aaa..\n.aawaa.\n.aaaaa.\nll...ll\n.lllll.",
        "..rrr..\n.rrqrr.\n.rrrrr.\nll...ll\n.lllll.")]
    save("spr_piranha_parts", parts, dict(PLANT_PAL, o="#ffb02a", r="#e04a3a", q="#ffd0c0"))


# ---------------------------------------------------------------- spiked crawlers and small walkers

SPINY = ["""
..x...x...x.....
..xx.xxx.xx.....
.xaaxaaaxaax....
.aaaaaaaaaaax...
xaaayaaayaaaa...
.aaaaaaaaaaaass.
.aaaaaaaaaaaswe.
..bbbbbbbbbssss.
...ff...ff..ss..
..fff..fff......
""", """
...x...x...x....
...xx.xxx.xx....
..xaaxaaaxaax...
..aaaaaaaaaaax..
.xaaayaaayaaaa..
..aaaaaaaaaaass.
..aaaaaaaaaaswe.
...bbbbbbbbssss.
....ff..ff..ss..
...fff.fff......
"""]


def crawlers():
    sp = [place(16, 16, [(art(t), 0, 5)]) for t in SPINY]
    spal = dict(O="#0a1e1a", x="#fff0a0", a="#2a9a8a", b="#1a6a5a", y="#8ae8d8", s="#f2c87a", w="#ffffff", e="#1c1426",
                f="#c86a2a")
    save("spr_spiney", sp, spal)
    ball = art("""
...x..x..x..
..xaaxaaxaa.
.xaaaaaaaaax
xaayaaaayaa.
.aaaaaaaaaax
xaaaaaaaaaa.
.aaaaaaaaaax
..baaaaaaab.
...bbxbbxb..
""")
    dead = []
    for k in range(4):
        b = ball
        for _ in range(k):
            b = rot_cw(b) if b.w == b.h else b
        dead.append(place(16, 16, [(flipv(ball) if k % 2 else ball, 2, 3 + (k % 2))]))
    dead[2] = overlay(dead[2], P.from_rows(["y"]), 6, 7)
    save("spr_spiney_dead", dead, spal)
    save("spr_spiney_parts", [place(16, 16, [(art("..x..\n.aaa.\naaaaa\n.bbb."), 5, 5)]),
                              place(16, 16, [(art("x.x\n.a.\nx.x"), 6, 6)])], spal)

    # spiked top crawler: a shell with one big horn
    st = [art("""
.....xx.....
....xxxx....
...aaaaaa...
..aaayaaaa..
.aaaaaaaaaa.
.aaaaaaaaaass
.bbbbbbbbbswe
..f..f..f.ss.
""").copy(), None]
    st[1] = overlay(st[0], art("..f.f..f.f.."), 0, 7)
    stpal = dict(spal, a="#b05ad8", b="#6e2ea0", y="#e0b0ff", x="#f4eed8")
    save("spr_spiketop", [place(16, 16, [(st[0], 2, 6)]), place(16, 16, [(st[1], 2, 6)])], stpal)
    save("spr_spiketop_turn", [place(16, 16, [(rot_cw(st[0]), 3, 1)])], stpal)
    save("spr_spiketop_parts", [place(16, 14, [(art(t), 4, 4)]) for t in (".xx.\nxxxx\naaaa", "aaaa\nbbbb", "f.f.\n.f.f")], stpal)

    # beetles: a round shiny beetle
    beetle = [art("""
....aaaaa...
..aacaaaaa..
.acaaaaaaaa.
.aaaaaaaaaass
aaaaaaaaaaswe
.bbbbbbbbbsss
..f..f..f.s..
"""), art("""
....aaaaa...
..aacaaaaa..
.acaaaaaaaa.
.aaaaaaaaaass
aaaaaaaaaaswe
.bbbbbbbbbsss
...f..f..fs..
""")]
    bpal = dict(O="#0e1424", a="#3a5ac8", b="#1e2e7a", c="#a8c0ff", s="#f2c87a", w="#ffffff", e="#1c1426", f="#2a2a3a")
    save("spr_busterbeetle", [place(16, 16, [(b, 1, 8)]) for b in beetle], bpal)
    lift = place(16, 16, [(beetle[0], 1, 8), (art("..ss....ss..\n..ss....ss.."), 1, 6)])
    save("spr_busterbeetle_throw", [lift], bpal)
    bony = dict(bpal, a="#ece6d6", b="#a8a090", c="#ffffff", s="#ece6d6", e="#ff5a4a", f="#a8a090", O="#1e1a24", x="#d84a3a")
    spiked = [overlay(b, art("x..x..x....."), 0, 0) for b in beetle]
    spiked = [place(16, 16, [(b, 1, 8), (art(".x..x..x...."), 1, 7)]) for b in beetle]
    save("spr_bonybeetle", spiked, bony)
    save("spr_bonybeetle_hide", [place(16, 16, [(swap(beetle[0], {"s": "a", "w": "a", "e": "a", "f": "b"}), 1, 8)]),
                                 place(16, 16, [(swap(beetle[0], {"s": "a", "w": "a", "e": "a", "f": "b"}), 1, 8),
                                                (art(".x..x..x...."), 1, 7)])], bony)
    save("spr_bonybeetle_crumble", [place(32, 16, [(art("...aaaa.....\n.aaaaaaaa.aa\naaaaaaabaaaa"), 10, 12)]),
                                    place(32, 16, [(art("..a..aaa....\n.aaaaaaaa.a.\naaabaaabaaaa"), 10, 13)])], bony)
    save("spr_bonybeetle_parts", [place(16, 12, [(art(t), 4, 3)]) for t in ("aaaa\nabba", "x.x\n.x.", "aa\nab")], bony)
    save("spr_bombbeetle_parts", [place(16, 14, [(art(t), 4, 4)]) for t in ("aaaa\nacaa\nbbbb", "ss\nss", "f.f\n.f.")], bpal)

    # bomb walker: a round bomb with a wind-up key and feet
    bomb = [art("""
.....k.....
......k....
...aaaaa...
..aaaaaaa..
.acaaaaaaa.
.caaaaawwa.
.aaaaaaeea.
.aaaaaaaaa.
..aaaaaaa..
...aaaaa...
..ff...ff..
"""), art("""
......k....
.....k.....
...aaaaa...
..aaaaaaa..
.acaaaaaaa.
.caaaaawwa.
.aaaaaaeea.
.aaaaaaaaa.
..aaaaaaa..
...aaaaa...
...ff.ff...
""")]
    keyp = art("g.g\nggg\n.g.")
    bobp = dict(O="#0a0a12", a="#2a2a3a", c="#6a6a8a", w="#ffffff", e="#1c1426", f="#e8b02a", k="#c8a060", g="#c8c8d8")
    bo = [place(16, 16, [(b, 3, 5), (keyp, 0, 9)]) for b in bomb]
    save("spr_bobomb", bo, bobp)
    lit = []
    for i in range(6):
        b = swap(bomb[i % 2], {"a": "r" if i % 2 else "a"})
        lit.append(place(16, 16, [(b, 3, 5)]))
    save("spr_bobomb_hold", lit, dict(bobp, r="#d84a3a"))
    canopy = art("""
......pppppppppp......
....ppqqppppqqpppp....
..pppqqpppppqqppppp...
.ppppqqpppppqqpppppp..
pppppqqpppppqqppppppp.
""")
    chute = []
    for i, sw in enumerate((0, 1, 0, -1)):
        p = P.Pic(32, 32)
        p = overlay(p, canopy, 5 + sw, 0)
        for y in range(5, 17):
            p.put(9 + sw + (y > 10), y, "s")
            p.put(22 + sw - (y > 10), y, "s")
        p = overlay(p, bomb[i % 2], 10, 16)
        P.outline(p)
        chute.append(p)
    save("spr_bobomb_parachute", chute, dict(bobp, p="#e8e8f0", q="#3a7ae8", s="#8a8a9a"))
    save("spr_bobomb_parts", [place(16, 16, [(art(t), 5, 5)]) for t in ("aaaa\nacaa\naaaa", "ff.\n.ff", "g.g\nggg", ".k\nk.")], bobp)
    # grenade brick thrown: a bomb block
    gb = P.Pic(16, 16)
    gb = overlay(gb, art("""
......kr........
.....k..........
...aaaaaa.......
..aaaaaaaa......
.acaaaaaaaa.....
.caaaaaaaaa.....
.aaaaaaaaaa.....
.aaaaaaaaaa.....
..aaaaaaaa......
...aaaaaa.......
"""), 2, 3)
    P.outline(gb)
    bombf = [gb, overlay(gb, art("y"), 8, 3), overlay(gb, art("o"), 8, 3), overlay(gb, art("y"), 9, 2)]
    save("spr_bomb", bombf, dict(bobp, r="#ff8a2a", y="#ffe04a", o="#ff5a2a"))

    # the swooping bat
    bat_hang = art("""
.....k..k.....
....aaaaaa....
...aaaaaaaa...
..aaawaawaaa..
..aaaaaaaaaa..
..maaaaaaaam..
..mmaaaaaamm..
...mmmaammm...
.....m..m.....
""")
    bat_fly = [art("""
m............m
mm...aaaa...mm
mmm.aaaaaa.mmm
.mmmawaawammm.
..mmaaaaaamm..
...maaaaaam...
.....aaaa.....
"""), art("""
..............
.....aaaa.....
....aaaaaa....
...mawaawam...
..mmaaaaaamm..
.mmmaaaaaammm.
mm...aaaa...mm
""")]
    batp = dict(O="#0e0a18", a="#4a3a6a", m="#2e2448", w="#ffe04a", k="#2e2448")
    save("spr_swooper", [place(16, 16, [(bat_hang, 1, 1)])], batp)
    save("spr_swooper_fly", [place(16, 16, [(b, 1, 4)]) for b in bat_fly], batp)
    save("spr_swooper_parts", [place(10, 10, [(art(t), 2, 2)]) for t in ("aaa\nawa\naaa", "m..\nmm.\nmmm")], batp)

    # hopping imp
    imp = [art("""
....x.....
...xxx....
.xxxxxxx..
..xwxxwx..
..xexxex..
..xxxxxx..
.xxxxxxxx.
x..x..x..x
"""), art("""
....x.....
...xxx....
.xxxxxxx..
..xwxxwx..
..xexxex..
..xxxxxx..
..xxxxxx..
..x....x..
""")]
    save("spr_ninji_red", [place(16, 16, [(imp[0], 3, 7)]), place(16, 16, [(imp[1], 3, 4)])],
         dict(O="#200808", x="#d83a3a", w="#ffffff", e="#1c1426"))
    save("spr_ninji_parts", [place(16, 16, [(art(t), 5, 5)]) for t in ("xxx\nxwx\nxxx", "x.x\n.x.", "xx\nxx", "x..\n.x.\n..x")],
         dict(O="#200808", x="#d83a3a", w="#ffffff"))


# ---------------------------------------------------------------- fish and water folk

FISH = ["""
......fff.....
....aaaaaa....
..aaaaaaaawa.t
.aaaaaaaaaea.tt
aaaaccaaaaaa.tt
.aaaccccaaaattt
..aaaacaaaaa.tt
....aaaaaa...t.
......ff......
""", """
......fff......
....aaaaaa.....
..aaaaaaaawa...
.aaaaaaaaaea..t
aaaaccaaaaaa.tt
.aaaccccaaaattt
..aaaacaaaaa..t
....aaaaaa.....
.....ff........
"""]


def fish():
    frames = []
    for t in FISH:
        rows = P.rows_of(t)
        w = max(len(r) for r in rows)
        rows = [r.ljust(w, ".") for r in rows]
        a = mirror(P.from_rows(rows, w, len(rows)))
        frames.append(place(16, 16, [(a, 0, 3)]))
    fpal = dict(O="#2a0e0a", a="#e85a3a", c="#ffc8a0", w="#ffffff", e="#1c1426", f="#ffd84a", t="#ffd84a")
    save("spr_cheepcheep", frames, fpal)
    save("spr_greencheep", frames, dict(fpal, a="#4ab04a", O="#0a200e", c="#c8f0b0"))
    spiked = [overlay(f, art("x.x.x"), 5, 2) for f in frames]
    save("spr_spikedcheep", spiked, dict(fpal, a="#a8b4c8", c="#f0f4ff", O="#141a26", x="#ffffff"))
    save("spr_cheep_parts", [place(16, 16, [(art(t), 5, 5)]) for t in ("aaa\naea\naaa", "tt\n.t\ntt", "ccc\n.c.", "ff.\n.ff")], fpal)

    bones = [art("""
.........ggggg..
h.h.h...ggkgggg.
hhhhhhhhggggggg.
h.h.h...gggggk..
.........ggggg..
"""), art("""
.........ggggg..
.h.h.h..ggkgggg.
hhhhhhhhggggggg.
.h.h.h..gggggk..
.........ggggg..
"""), art("""
.........ggggg..
h.h.h...ggrgggg.
hhhhhhhhggggggg.
h.h.h...gggggk..
.........ggggg..
""")]
    bpal = dict(O="#1e1a24", g="#ece6d6", h="#a8a090", k="#3a3444", r="#ff5a4a")
    save("spr_fishbone", [place(24, 16, [(b, 4, 5)]) for b in bones], bpal)
    save("spr_fishbone_parts", [place(16, 15, [(art(t), 4, 4)]) for t in ("ggg\ngkg\nggg", "h.h\nhhh", ".h.\nhhh\n.h.")], bpal)

    squid = [art("""
....aaaa....
...aaaaaa...
..aaaaaaaa..
..aaaaaaaa..
..aawaawaa..
..aaeaaeaa..
..aaaaaaaa..
...cccccc...
..c.c..c.c..
..c.c..c.c..
.c..c..c..c.
"""), art("""
....aaaa....
...aaaaaa...
..aaaaaaaa..
..aawaawaa..
..aaeaaeaa..
..aaaaaaaa..
...cccccc...
...c.cc.c...
...c.cc.c...
...c.cc.c...
...c.cc.c...
""")]
    spal = dict(O="#141a26", a="#f0f0f8", c="#c8c8e0", w="#1c1426", e="#1c1426")
    save("spr_blooper", [place(16, 16, [(s, 2, 3)]) for s in squid], spal)
    save("spr_blooper_parts", [place(16, 12, [(art(t), 5, 3)]) for t in ("aaaa\nawaa\naaaa", "c.c\nc.c\nc.c")], spal)

    puffer = art("""
.....x...x...x.....
...x.aaaaaaaaa.x...
....aaaaaaaaaaa....
.x.aaaaaaaaawwaa.x.
..aaaaaaaaaaweaa...
.aaaaaaaaaaaaaaaa..
xaaaccccccccaammmx.
.aaccccccccccaaa...
..accccccccccaa..x.
.x.aaccccccaaa.....
.....aaaaaaa.x.....
...x....x..........
""")
    pp = dict(O="#1a2a0a", a="#c8c02a", c="#fff4b0", w="#ffffff", e="#1c1426", m="#8a4a2a", x="#f4eed8")
    save("spr_porchupuffer", [place(32, 32, [(puffer, 6, 10)]), place(32, 32, [(puffer, 6, 11)])], pp)
    save("spr_porchu_parts", [place(30, 28, [(art(t), 12, 11)]) for t in ("aaaa\naeaa\naaaa", "x.x\n.x.", "cc\ncc")], pp)

    urch = []
    for k in range(4):
        p = P.Pic(32, 32)
        for y in range(32):
            for x in range(32):
                d = math.hypot(x - 15.5, y - 15.5)
                ang = math.atan2(y - 15.5, x - 15.5)
                spike = 12.5 + 2.5 * math.cos(8 * ang + k * math.pi / 4)
                if d < 9:
                    p.px[y][x] = "a" if d < 8 else "b"
                elif d < spike:
                    p.px[y][x] = "x"
        for (ex, ey) in ((12, 14), (13, 14), (18, 14), (19, 14), (12, 15), (13, 15), (18, 15), (19, 15)):
            p.put(ex, ey, "w" if ey == 14 else "e")
        P.outline(p)
        urch.append(p)
    save("spr_urchin", urch, dict(O="#1a0a2a", a="#6a3aa8", b="#4a2a7a", x="#2a1a4a", w="#ffffff", e="#1c1426"))
    save("spr_urchin_parts", [place(26, 28, [(art(t), 10, 11)]) for t in ("aaaa\nawwa\naaaa", "x.x.x\n.x.x.")],
         dict(O="#1a0a2a", a="#6a3aa8", x="#2a1a4a", w="#ffffff"))

    # small biting plant ("nipper"): a round head with teeth on a stub
    nip = [art("""
..aaaaaa..
.aawaawaa.
aaaaaaaaaa
mkmkmkmkmk
.kkkkkkkk.
mkmkmkmkmk
.aaaaaaaa.
....gg....
...lggl...
"""), art("""
..aaaaaa..
.aawaawaa.
aaaaaaaaaa
mkmkmkmkmk
mkmkmkmkmk
.aaaaaaaa.
..aaaaaa..
....gg....
...lggl...
""")]
    save("spr_nipper", [place(16, 16, [(n, 3, 6)]) for n in nip], PLANT_PAL)
    save("spr_nipper_jump", [place(16, 16, [(n, 3, 3)]) for n in nip], PLANT_PAL)
    save("spr_nipper_parts", [place(16, 10, [(art(t), 5, 2)]) for t in ("aaaa\nawaa", "mkmk\n.kk.")], PLANT_PAL)


# ---------------------------------------------------------------- stone, fire and sparks


def castle():
    face = """
.ggggggggggggggggggggggggggggg.
ggGGGGGGGGGGGGGGGGGGGGGGGGGGggg
gGggggggggggggggggggggggggggGgg
gGgkkkkkkkgggggggggkkkkkkkggGgg
gGggkwwwkgggggggggggkwwwkgggGgg
gGgggkekggggggggggggkekggggGggg
gGgggggggggggggggggggggggggGggg
gGgggggggggggHgggHgggggggggGggg
gGggggggggggggHgHggggggggggGggg
gGgggggggggggggHgggggggggggGggg
gGgggkkkkkkkkkkkkkkkkkkkggggGgg
gGgggkwkwkwkwkwkwkwkwkwkggggGgg
gGgggkkkkkkkkkkkkkkkkkkkggggGgg
gGgggggggggggggggggggggggggGggg
ggGGGGGGGGGGGGGGGGGGGGGGGGGGggg
.gggggggggggggggggggggggggggggg
"""
    rows = P.rows_of(face)
    w = max(len(r) for r in rows)
    rows = [r.ljust(w, ".") for r in rows]
    f = P.from_rows(rows, w, len(rows))
    tall = P.Pic(30, 30)
    for y in range(30):
        sy = min(len(rows) - 1, int(y * len(rows) / 30))
        for x in range(30):
            tall.px[y][x] = f.px[sy][min(w - 1, x)]
    angry = swap(tall, {"w": "r"})
    tp = dict(O="#14161e", g="#8a94a8", G="#5a6478", H="#3a4254", k="#1c1e28", w="#ffffff", e="#1c1426", r="#ff5a4a")
    save("spr_thwomp", [place(32, 32, [(tall, 1, 1)]), place(32, 32, [(angry, 1, 1)])], tp)
    save("spr_thwomp_parts", [place(24, 32, [(art(t), 8, 12)]) for t in ("gggg\ngGGg\ngggg", "gg.\nggg\n.gg", "kwk\nkkk")], tp)

    def ball(r, k, core="y"):
        p = P.Pic(16, 16)
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 7.5, y - 7.5 + 0.0)
                if d < r:
                    p.px[y][x] = core if d < r * 0.45 else ("o" if d < r * 0.8 else "r")
        # flicker tongue
        for i in range(3):
            x = 7 + int(round(2 * math.sin(k * 1.7 + i)))
            p.put(x, int(7.5 - r) - i, "r" if i else "o")
        return p
    fp = dict(O="#3a0e04", y="#fff6b0", o="#ffb02a", r="#e84a1a", w="#ffffff", e="#1c1426")
    fb = [ball(5.2 + 0.4 * (k % 2), k) for k in range(4)]
    save("spr_fireball", fb, fp)
    pod = []
    for k in range(3):
        b = ball(6.5 - 0.3 * k, k)
        b = overlay(b, art("w.w\ne.e"), 6, 7)
        P.outline(b)
        pod.append(b)
    save("spr_podoboo", pod, fp)
    pb = [ball(6, 0), ball(6, 2)]
    pb = [overlay(b, art("w.w\ne.e"), 6, 7) for b in pb]
    for b in pb:
        P.outline(b)
    save("spr_podoboo_bounce", pb, fp)
    save("spr_lotusball", [place(8, 8, [(art("..y..\n.yoy.\nyooor\n.yor.\n..r.."), 1, 1)], False),
                           place(8, 8, [(art("..r..\n.roy.\nroooy\n.ryy.\n..y.."), 1, 1)], False)], fp)

    def spark(r, k, size=16, key="y"):
        p = P.Pic(size, size)
        c = (size - 1) / 2.0
        for y in range(size):
            for x in range(size):
                d = math.hypot(x - c, y - c)
                ang = math.atan2(y - c, x - c)
                spike = r + r * 0.5 * max(0, math.cos(6 * ang + k * 0.9))
                if d < r * 0.5:
                    p.px[y][x] = "w"
                elif d < r * 0.8:
                    p.px[y][x] = key
                elif d < spike:
                    p.px[y][x] = "b"
        return p
    sp = dict(w="#ffffff", y="#fff07a", b="#5ac8ff", O="#0a2a4a")
    save("spr_spark", [spark(4.5, k) for k in range(3)], sp)
    save("spr_giantspark", [spark(9.5, k, 32) for k in range(3)], sp)
    save("spr_sparkles", [place(16, 32, [(art(t), 5, 4 + 3 * i)], False) for i, t in enumerate(
        ["..w..\n.wyw.\n..w..", ".w.w.\n..y..\n.w.w.", "..w..\nw.y.w\n..w..", ".....\n..w..\n.....",
         "w...w\n..y..\nw...w", "..y..\n.....\n..y..", "..w.."])], sp)

    disc = []
    for k in range(21):
        p = P.Pic(16, 16)
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 7.5, y - 7.5)
                if d < 6.5:
                    ang = math.atan2(y - 7.5, x - 7.5) + k * 2 * math.pi / 21
                    p.px[y][x] = "w" if d < 2.5 else ("y" if math.cos(3 * ang) > 0.2 else "b")
        P.outline(p)
        disc.append(p)
    save("spr_rotodisc", disc, dict(w="#ffffff", y="#fff07a", b="#5ac8ff", O="#0a2a4a"))

    def saw(k):
        p = P.Pic(32, 32)
        for y in range(32):
            for x in range(32):
                d = math.hypot(x - 15.5, y - 15.5)
                ang = math.atan2(y - 15.5, x - 15.5) + k * math.pi / 12
                tooth = 13.5 + 2 * (((ang * 12 / (2 * math.pi)) % 1.0) - 0.5)
                if d < 3:
                    p.px[y][x] = "k"
                elif d < 10:
                    p.px[y][x] = "g" if math.cos(4 * ang) > -0.3 else "G"
                elif d < tooth:
                    p.px[y][x] = "w"
        P.outline(p)
        return p
    gp = dict(O="#14161e", k="#1c1e28", g="#a8b4c8", G="#6a7488", w="#e8eef8")
    save("spr_grinder", [saw(0), saw(1)], gp)
    save("spr_grinder_parts", [place(22, 31, [(art(t), 8, 12)]) for t in ("www\nwgw\nwww", "gGg\nGkG")], gp)

    # cannon bullet
    bullet = art("""
....kkkkkkk....
..kkkkkkkkkkk..
.kkkkkkkkwwkkg.
kkkkkkkkkwekkgg
kkkkkkkkkkkkkgg
kkkkkkkkkkkkkgg
.kkkkkkkkkkkkg.
..kkkkkkkkkkk..
....kkkkkkk....
""")
    bb = [mirror(bullet)]
    bp = dict(O="#000000", k="#2a2a38", w="#ffffff", e="#1c1426", g="#8a8a9a", r="#d84a3a")
    frames = [place(16, 16, [(bb[0], 0, 3)]), place(16, 16, [(bb[0], 1, 3)]),
              place(16, 16, [(swap(bb[0], {"k": "r"}), 0, 3)]), place(16, 16, [(swap(bb[0], {"k": "r"}), 1, 3)])]
    save("spr_bulletbill", frames, bp)
    save("spr_bulletbill_side", [place(16, 16, [(rot_cw(bb[0]), 3, 0)])], bp)
    save("spr_bulletbill_parts", [place(16, 16, [(art(t), 5, 5)]) for t in ("kkk\nkwk\nkkk", "gg\ngg", "kk.\n.kk")], bp)
    cp = dict(O="#0e0e16", g="#6a6a7a", G="#3a3a48", k="#14141c", h="#9a9aac")
    # the diagonal cannon in a cell: frames aim up-left, up-right, down-left, down-right
    dia = place(16, 16, [(art("""
......gggg
.....gGkkg
....gGkkkg
...gGkkkg.
..gGkkkg..
.gGGGGg...
gGggggGg..
gGggggGg..
gGGGGGGg..
"""), 2, 3)])
    save("spr_diacannon", [mirror(dia), dia, flipv(mirror(dia)), flipv(dia)], cp)
    # the big cannons cover 2 x 2 cells: a hub with barrels along the aimed directions
    def big_cannon(angles):
        p = P.Pic(32, 32)
        for y in range(32):
            for x in range(32):
                dx, dy = x - 15.5, y - 15.5
                for a in angles:
                    ux, uy = math.cos(math.radians(a)), -math.sin(math.radians(a))
                    along, across = dx * ux + dy * uy, abs(dy * ux - dx * uy)
                    if 5 <= along <= 15 and across <= 3.2:
                        p.px[y][x] = "k" if along > 12.5 and across <= 1.6 else ("G" if across > 2.2 else "g")
                d = math.hypot(dx, dy)
                if d <= 8:
                    p.px[y][x] = "G" if d > 6.8 else ("h" if d < 3 and dx + dy < 0 else "g")
        P.outline(p)
        return p
    save("spr_sidecannon", [big_cannon((45, 225)), big_cannon((135, 315))], cp)
    save("spr_quadcannon", [big_cannon((45, 135, 225, 315)), big_cannon((0, 90, 180, 270))], cp)
    cb = art("""
..kkkkkk..
.kkkkkkkk.
kkwkkkkkkk
kwkkkkkkkk
kkkkkkkkkk
kkkkkkkkkk
.kkkkkkkk.
..kkkkkk..
""")
    save("spr_cannonball", [place(16, 16, [(cb, 3, 4)])], dict(O="#000000", k="#2a2a38", w="#8a8aa0"))
    save("spr_cannonball_parts", [place(16, 16, [(art("kkk\nkwk"), 6, 6)]), place(16, 16, [(art("kk\nkk"), 6, 6)])],
         dict(O="#000000", k="#2a2a38", w="#8a8aa0"))


def build():
    walkers()
    plants()
    crawlers()
    fish()
    castle()
    return UPDATES


if __name__ == "__main__":
    import objects
    build()
    P.set_art(objects.UPDATES)
