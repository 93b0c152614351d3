# Draws the second group of enemies: dinosaurs, moles, cloud riders, throwers, bros, ghosts and fire folk.
import math

import palart as P
import objects
from objects import overlay, mirror, flipv, swap
from enemies import art, place, rot_cw



def save(sprite, frames, pal):
    objects.save(sprite, frames, pal, "enemies", "enemies2")


EYE = dict(w="#ffffff", e="#1c1426")


def parts_of(w, h, texts, pal_name=None):
    out = []
    for t in texts:
        a = art(t)
        out.append(place(w, h, [(a, (w - a.w) // 2, (h - a.h) // 2)]))
    return out


# ---------------------------------------------------------------- walkers with a big body


def dinos():
    rex = [art("""
..........aaaa....
.........aaaaaa...
.........aawweaa..
.........aaaweaam.
..........aaaaaaa.
.....ccc...aaaa...
....aaaaaaaaaa....
...aaaaaaaaaaab...
..aaaddddaaaaab...
.aaaaddddddaab....
.aaaaaddddddab....
aa.aaaaddddab.....
a...aaaaaaab......
.....aa..aa.......
.....aa...aa......
....fff...fff.....
"""), art("""
..........aaaa....
.........aaaaaa...
.........aawweaa..
.........aaaweaam.
..........aaaaaaa.
.....ccc...aaaa...
....aaaaaaaaaa....
...aaaaaaaaaaab...
..aaaddddaaaaab...
.aaaaddddddaab....
.aaaaaddddddab....
aa.aaaaddddab.....
a...aaaaaaab......
......aaaa........
......aaaa........
.....ffffff.......
""")]
    rp = dict(EYE, O="#1a0a2a", a="#8a5ad8", b="#5a2ea0", d="#e8d8ff", c="#ff8a3a", m="#3a1a4a", f="#e8b02a")
    save("spr_rex", [place(32, 32, [(r, 7, 15)]) for r in rex], rp)
    small = [art("""
....aaaa..
...aawwea.
...aaaweam
.aaaaaaaa.
aaaddddab.
.aaaaaab..
..f...f...
"""), art("""
....aaaa..
...aawwea.
...aaaweam
.aaaaaaaa.
aaaddddab.
.aaaaaab..
...f.f....
""")]
    save("spr_rex2", [place(16, 16, [(sm, 3, 8)]) for sm in small], rp)
    save("spr_rex_parts", parts_of(16, 16, ["aaaa\nawea\naaaa", "aaaaa\naddda\n.aaa.", "aa\naa\nff", "c.c\n.c."]), rp)

    # fire-breathing lizard
    dino = [art("""
.......aaaa.
......aawea.
......aaaaam
.aaa..aaaaa.
aaaaaaaaaa..
aaaddddaaa..
.aaddddaa...
..aa..aa....
..ff..ff....
"""), art("""
.......aaaa.
......aawea.
......aaaaam
.aaa..aaaaa.
aaaaaaaaaa..
aaaddddaaa..
.aaddddaa...
...aa.aa....
...ff.ff....
""")]
    dp = dict(EYE, O="#2a0a0a", a="#d84a2a", d="#ffd0a0", m="#5a1a0a", f="#8a3a1a", y="#fff07a", o="#ffb02a", r="#e84a1a")
    save("spr_dinotorch", [place(16, 16, [(d, 1, 6)]) for d in dino], dp)
    blow = [place(16, 16, [(dino[0], 0, 6), (art("yoor\n.or."), 12, 7)]), place(16, 16, [(dino[1], 0, 6), (art("oyor\nyor."), 12, 7)])]
    save("spr_dinotorch_blow", blow, dp)
    save("spr_dinotorch_parts", parts_of(14, 13, ["aaa\nawa\naaa", "ff\nff"]), dp)

    # digging mole
    mole = [art("""
...aaaaaa...
..aaaaaaaa..
.aawwaawwaa.
.aaweaaweaa.
.aaaannaaaa.
aaaaaaaaaaaa
haaaddddaaah
.aaaddddaaa.
..ff....ff..
"""), art("""
...aaaaaa...
..aaaaaaaa..
.aawwaawwaa.
.aaweaaweaa.
.aaaannaaaa.
aaaaaaaaaaaa
.haaddddaah.
.aaaddddaaa.
...ff..ff...
""")]
    mp = dict(EYE, O="#1a0e06", a="#8a5a3a", d="#d8a878", n="#ff8ab0", h="#f2d0a0", f="#5a3a1a", g="#6a4a2a", G="#4a3018",
              s="#a87a4a")
    save("spr_montymole", [place(16, 16, [(m, 2, 6)]) for m in mole], mp)
    save("spr_montymole_jump", [place(16, 16, [(mole[0], 2, 3)]), place(16, 16, [(mole[1], 2, 2)])], mp)
    # the wall burrow: a dirt patch over the cell, crumbling (two frames)
    patch = [art("""
...gggggggg...
.ggGggggggGgg.
.gggggsggggggg
gggGgggggGgggg
ggggggggggggsg
gsgggGgggggggg
gggggggggggGgg
ggGgggsggggggg
gggggggggGgggg
.gggGgggggggg.
..gggggsggGgg.
...ggggggggg..
"""), art("""
...gggggggg...
.gggggGgggggg.
.gsgggggggGggg
ggggggGgggggsg
gGgggggggggggg
ggggsgggGggggg
gggggggggggggg
gGggggggggsGgg
ggggsgGggggggg
.gggggggggGgg.
..gGggggggggg.
...gggsgggg...
""")]
    save("spr_montymole_dirt", [place(16, 16, [(pt, 2, 2)]) for pt in patch], mp)
    # the ground burrow: a mound in the lower part of the cell with the mole's eyes peeping out, then blinking
    mound = [art("""
.....gggggg.....
...ggaaaaaagg...
..ggawwaawwagg..
.gggaweaaewaggg.
gggGggggggggGggg
ggggsgggGgggsggg
gsgggggGgggggggg
"""), art("""
.....gggggg.....
...ggaaaaaagg...
..ggaaaaaaaagg..
.gggawwaawwaggg.
gggGggggggggGggg
ggggsgggGgggsggg
gsgggggGgggggggg
""")]
    save("spr_montymole_dirt2", [place(16, 16, [(m, 0, 9)], outline=False) for m in mound], mp)
    save("spr_montymole_parts", parts_of(16, 16, ["aaaa\nawea\naaaa", "gg\ngG", "ff\nf."]), mp)

    # sand-stack cactus
    ball = art("""
..aaaaaa..
.aaxaaxaa.
aaaaaaaaaa
axaaaaaaxa
aaaaaaaaaa
.aaxaaxaa.
..aaaaaa..
""")
    head = overlay(ball, art("ww..ww\nee..ee"), 2, 2)
    head = overlay(head, art("r"), 8, 0)
    pk = dict(EYE, O="#1a2a0a", a="#9ac83a", x="#f4eed8", r="#ff5a8a")
    save("spr_pokey", [place(16, 16, [(head, 3, 4)]), place(16, 16, [(head, 3, 5)])], pk)
    save("spr_pokey_parts", parts_of(15, 16, ["aaaa\naxaa\naaaa", "x.x\n.x.", "aaa\nawa"]), pk)

    # fire-spitting flower walker
    pans = [art("""
...r..r..r...
..rrrrrrrrr..
.rryyyyyyyrr.
.rywweewwyr..
..ryyyyyyyr..
...rrrrrrr...
.....gg......
..llggglll...
...ll.ll.....
""")]
    pans.append(swap(pans[0], {"y": "o"}))
    pans.append(overlay(pans[0], art("..mmm.."), 3, 4))
    pp = dict(EYE, O="#2a0a0a", r="#e84a3a", y="#ffe04a", o="#ffb02a", g="#4ab04a", l="#7ad86a", m="#5a1a0a")
    save("spr_panser_green", [place(16, 16, [(p, 1, 5)]) for p in pans], pp)
    fl = [art("..y..\n.yoy.\nyooor\n.yor.\n..r.."), art("..o..\n.oyo.\noyyyr\n.oyr.\n..r.."), art(".y.\nyor\n.r.")]
    save("spr_panserfire", [place(16, 16, [(f, 5, 5)]) for f in fl], pp)
    save("spr_panser_parts", parts_of(16, 16, ["rrr\nryr\nrrr", "gg\ngl", "ll\n.l"]), pp)

    # fire snake: a hopping flame with a tail of embers
    fs = [art("""
...yy...
..yooy..
.yoooor.
.yowowr.
.yooeor.
..yoor..
...rr...
"""), art("""
...y....
..yoy...
.yooory.
.yowowr.
.yooeor.
..yoor..
...rr...
""")]
    fp = dict(EYE, O="#3a0e04", y="#fff6b0", o="#ffb02a", r="#e84a1a")
    save("spr_firesnake", [place(16, 16, [(f, 4, 5)]) for f in fs], fp)
    save("spr_firesnake_part", [place(16, 16, [(art(".yy.\nyooy\nyoor\n.rr."), 6, 6)]), place(16, 16, [(art(".oo.\noyyo\noyyr\n.rr."), 6, 6)])], fp)

    # lotus that spits pollen balls: 28 frames of a slow breath and a puff
    lotus = art("""
..........pp..pp..........
.......pp.ppp.ppp.pp......
....pppppppppppppppppp....
..ppqqqpppqqqpppqqqppppp..
.pppqqqpppqqqpppqqqpppppp.
..pppppppppppppppppppppp..
.....lllllllllllllll......
...lllmllllllllllmlll.....
.....llllllllllllll.......
""")
    lp = dict(O="#1a0a1a", p="#ff7ab8", q="#ffd0e8", l="#4ab04a", m="#2a7a2a", y="#fff07a", o="#ffb02a")
    frames = []
    for k in range(28):
        f = place(32, 16, [(lotus, 3, 6 - (1 if (k // 4) % 2 else 0))])
        # the pollen glows brighter towards the puff
        glow = "y" if k >= 20 else ("o" if k >= 12 else None)
        if glow:
            for x in range(13, 19):
                f.put(x, 6 - (1 if (k // 4) % 2 else 0), glow)
        f.put(2 + (k % 28), 15, None)
        f = overlay(f, art("q"), 5 + (k % 20), 14) if k % 2 else f
        frames.append(f)
    save("spr_vulcanolotus", frames, lp)
    save("spr_vulcanolotus_parts", parts_of(14, 14, ["pppp\npqqp\npppp", "ll\nlm"]), lp)


# ---------------------------------------------------------------- cloud rider and throwers


def riders():
    cloud = art("""
....wwww..www...
..wwwwwwwwwwwww.
.wwwwwwwwwwwwwww
wwwwgwwwwwwgwwww
wwwwwwwwwwwwwww.
.wwwwwwwwwwwww..
..gggggggggggg..
""")
    rider = art("""
....hhhh....
...hhhhhh...
..hhhhhhhh..
...ssssss...
...swesws...
...ssssss...
....ssss....
..kkkkkkkk..
""")
    lp = dict(EYE, O="#1a1a2a", w="#ffffff", g="#c8d0e0", h="#f2c02a", s="#f2c87a", k="#3aa04a", r="#e8443a")
    lak = [place(16, 32, [(rider, 2, 10), (cloud, 0, 18)]), place(16, 32, [(rider, 2, 11), (cloud, 0, 18)])]
    save("spr_lakitu", lak, lp)
    throw = []
    for k in range(4):
        f = place(16, 32, [(rider, 2, 10 + (k % 2)), (cloud, 0, 18)])
        if k in (1, 2):
            f = overlay(f, art(".rr.\nrrrr\n.rr."), 11, 4 + k)
            P.outline(f)
        throw.append(f)
    save("spr_lakitu_throw", throw, lp)
    save("spr_lakitu_parts", parts_of(16, 16, ["hhhh\nssss\nswes", "wwww\nwwwg", "kkk\nkkk", "ww.\n.ww"]), lp)

    # spike thrower: a grey critter lifting a spiked ball
    spike = art("""
....aaaa....
...aaaaaa...
..aawwawwa..
..aaewaewa..
..aaaaaaaa..
..aamaamaa..
...aaaaaa...
..aa.aa.aa..
..ff....ff..
""")
    ball = art(".x.x.\nxgggx\n.ggg.\nxgggx\n.x.x.")
    sp = dict(EYE, O="#141a14", a="#8ac86a", m="#2a4a1a", f="#4a6a3a", g="#8a8a9a", x="#f4eed8")
    save("spr_spike", [place(16, 16, [(spike, 2, 6)]), place(16, 16, [(swap(spike, {"f": "a"}), 2, 6)])], sp)
    save("spr_spike_throw", [place(16, 16, [(spike, 2, 6), (ball, 5, 1)]), place(16, 16, [(spike, 2, 6), (ball, 5, 0)]),
                             place(16, 16, [(spike, 2, 7), (ball, 10, 1)])], sp)
    save("spr_spike_parts", parts_of(16, 16, ["aaaa\nawwa\naaaa", "ff\nff", ".x.\nxgx\n.x.", "aa\nam"]), sp)

    # vine beetle
    hoop = [art("""
...aaaaaa...
..aaccaaaa..
.aaaaaaaaaa.
.aaaaaaaaaa.
kaawwaawwaak
.aaeaaaeaa..
k.aaaaaaaa.k
...k....k...
"""), art("""
...aaaaaa...
..aaccaaaa..
.aaaaaaaaaa.
kaaaaaaaaaak
.aawwaawwaa.
kaaeaaaeaaak
..aaaaaaaa..
..k......k..
""")]
    hp = dict(EYE, O="#0a1a2a", a="#3aa8c8", c="#b0f0ff", k="#1a2a3a")
    save("spr_hoopster", [place(16, 16, [(h, 2, 4)]) for h in hoop], hp)
    save("spr_hoopster_parts", parts_of(16, 16, ["aaa\naca\naaa", "k.k\n.k.", "aa\nwe", "k\nk"]), hp)

    # bomb-dropping flyer and its bomb
    noko = [art("""
.....cc.....
...aaaaaa...
..aaaaaaaa..
..awwaawwa..
..aeaaaaea..
...aaaaaa...
mm..ffff..mm
.mmm....mmm.
"""), art("""
mm...cc...mm
.mmaaaaaamm.
..aaaaaaaa..
..awwaawwa..
..aeaaaaea..
...aaaaaa...
....ffff....
............
""")]
    npal = dict(EYE, O="#1a0a0a", a="#e87a3a", c="#ff3a3a", f="#ffe04a", m="#f0f0f8", k="#2a2a38", r="#ff5a2a", y="#ffe04a")
    save("spr_nokobon", [place(16, 16, [(n, 2, 4)]) for n in noko], npal)
    nb = art("..r...\n.k....\n.kkkk.\nkkkkkk\nkwkkkk\nkkkkkk\n.kkkk.")
    save("spr_nokobon_bomb", [place(16, 16, [(nb, 5, 5)]), place(16, 16, [(swap(nb, {"r": "y"}), 5, 5)]),
                              place(16, 16, [(nb, 5, 6)]), place(16, 16, [(swap(nb, {"r": "y"}), 5, 6)])], dict(npal, w="#8a8aa0"))
    save("spr_nokobon_parts", [place(6, 6, [(art("aa\nac"), 1, 1)]), place(6, 6, [(art("mm\n.m"), 1, 1)])], npal)

    # torpedo launcher: a crate and a gloved hand letting go of the torpedo
    crate = art("""
gggggggggggggggggggggggggggg
gGGGGGGGGGGGGGGGGGGGGGGGGGGg
gGkkkkkkkkkkkkkkkkkkkkkkkkGg
gGkkkkkkkkkkkkkkkkkkkkkkkkGg
gGkkkkkkkkkkkkkkkkkkkkkkkkGg
gGGGGGGGGGGGGGGGGGGGGGGGGGGg
gggggggggggggggggggggggggggg
""")
    tp = dict(EYE, O="#0e0e16", g="#6a6a7a", G="#3a3a48", k="#14141c", h="#f4f4f4", H="#c8c8d4", t="#2a2a38", r="#d84a3a",
              y="#ffe04a", o="#ffb02a")
    save("spr_torpedolaunch", [place(32, 32, [(crate, 2, 2)])], tp)
    glove = [art("""
..hhhh....
.hhhhhhh..
hhhhhhhhh.
hHhHhHhhh.
.H.H.Hhh..
......hh..
......hh..
"""), art("""
...hhhh...
..hhhhhhh.
.hhhhhhhh.
.hhhhhhhh.
..hHhHhh..
......hh..
......hh..
""")]
    save("spr_torpedoglove", [place(32, 32, [(g, 11, 8)]) for g in glove], tp)
    torp = art("""
....tttttttttttttttt....
..tttttttttttttttttttt..
.ttttwwttttttttttttttttr
tttttweeetttttttttttttrr
.ttttttttttttttttttttttr
..tttttttttttttttttttt..
....tttttttttttttttt....
""")
    save("spr_torpedoted", [place(32, 16, [(torp, 2, 4), (art("y\no"), 26, 6)]), place(32, 16, [(torp, 2, 4), (art("o\ny"), 26, 7)])], tp)
    save("spr_torpedoted_parts", parts_of(19, 14, ["tttt\ntwet\ntttt", "rr\nrr", "ttt\n.tt"]), tp)

    # wrench thrower popping out of a hatch
    rw = [art("""
...aaaa...
..aaaaaa..
..awwaww..
..aeaaea..
...aaaa...
gggggggggg
gGGGGGGGGg
"""), art("""
...aaaa...
..aaaaaa..
..awwaww..
..aeaaea..
...aaaa..k
gggggggggk
gGGGGGGGGg
"""), art("""
..........
..........
...aaaa...
..awwaww..
..aeaaea..
gggggggggg
gGGGGGGGGg
""")]
    rwp = dict(EYE, O="#1a1414", a="#b08a6a", g="#6a6a7a", G="#3a3a48", k="#c8c8d4")
    save("spr_rockywrench", [place(16, 20, [(r, 3, 10)]) for r in rw], rwp)
    save("spr_rockywrench_parts", parts_of(14, 13, ["aaaa\nawwa\naaaa", "gg\nGG", "k\nk"]), rwp)
    wr = []
    base = art("k.k\nkkk\n.k.\n.k.\n.k.")
    for k in range(6):
        b = base
        for _ in range(k % 4):
            b = rot_cw(b)
        if k >= 4:
            b = mirror(b)
        wr.append(place(8, 8, [(b, (8 - b.w) // 2, (8 - b.h) // 2)], False))
    save("spr_wrench", wr, rwp)

    # mechanical wind-up walker
    mech = [art("""
.........kkk..............
........kgggk.............
..kkk...kgggk..aaaaaaa....
..kgk....kgk.aaaaaaaaaa...
..kgkkkkkkgkaaaaawwaaaa...
...kgggggggaaaaaawea.aa...
....kkkkkkaaaaaaaaaannnn..
..........aaaaaaaaaawwww..
...........aaaaaaaaannnn..
............aaaaaaaaaa....
............ff......ff....
...........fff.....fff....
"""), None]
    mech[1] = swap(mech[0], {"w": "n"})
    mp = dict(EYE, O="#141a24", a="#a8b4c8", n="#3a4254", k="#1c1e28", g="#e8b02a", f="#5a6478")
    mf = [place(26, 24, [(mech[0], 0, 11)]), place(26, 24, [(mech[1], 0, 11)]), place(26, 24, [(mech[0], 0, 12)]),
          place(26, 24, [(mech[1], 0, 12)])]
    save("spr_mechakoopa", mf, mp)
    save("spr_mechakoopa_hold", [place(26, 16, [(flipv(mech[0]), 0, 3)])], mp)
    save("spr_mechakoopa_parts", parts_of(16, 16, ["aaaa\nawea\naaaa", "g.g\nggg", "ff\nff"]), mp)

    # rolling bomb shot from a cannon
    cb = [art("..kkkk..\n.kkkkkk.\nkkwkkwkk\nkkekkekk\nkkkkkkkk\n.kkkkkk.\n..f..f.."),
          art("..kkkk..\n.kkkkkk.\nkkwkkwkk\nkkekkekk\nkkkkkkkk\n.kkkkkk.\n.f....f.")]
    cp = dict(EYE, O="#000000", k="#2a2a38", f="#e8b02a", r="#ff5a2a")
    save("spr_cannonbomb", [place(16, 16, [(c, 4, 7)]) for c in cb], cp)
    save("spr_cannonbomb2", [place(16, 16, [(cb[0], 4, 7)]), place(16, 16, [(swap(cb[0], {"k": "r"}), 4, 7)]),
                             place(16, 16, [(cb[1], 4, 7)])], cp)


# ---------------------------------------------------------------- bros: helmeted throwers and their clones

BRO = """
....hhhhh.....
...hhhhhhh....
..hhhhhhhhh...
..hhhhhhhhhh..
...ssssssss...
...sswesws....
...ssssssss...
....ssssss....
...kkkkkkkk...
..kkkkkkkkkk..
.sskkcccckkss.
.sskkcccckkss.
...kkkkkkkk...
...pp....pp...
...pp....pp...
..fff...fff...
"""


def bros():
    body = art(BRO)
    alt = swap(body, {})
    alt = overlay(alt, art("...pp..pp....\n..pp....pp...\n.fff....fff.."), 1, 13)
    bp = dict(EYE, O="#101018", h="#3aa04a", s="#f2c87a", k="#2a6a2a", c="#f4eed8", p="#3a3a48", f="#c86a2a",
              g="#8a8a9a", G="#c8c8d4", n="#8a5a2a", r="#d84a3a", y="#ffe04a")
    hb = [place(16, 32, [(body, 1, 15)]), place(16, 32, [(alt, 1, 15)])]
    save("spr_hammerbro", hb, bp)
    bomb = dict(bp, h="#2a2a38", k="#3a3a5a")
    save("spr_bombbro", hb, bomb)
    hammer = art("GGGG\nGggG\n.nn.\n.nn.\n.nn.")
    throw = place(24, 28, [(body, 5, 12), (hammer, 16, 2), (art("ss\nss"), 16, 7)])
    save("spr_hammerbro_throw", [throw], bp)
    bb = art("..r.\n.k..\nkkkk\nkkkk\n.kk.")
    save("spr_bombbro_throw", [place(25, 28, [(body, 5, 12), (swap(bb, {"k": "p"}), 16, 3), (art("ss\nss"), 16, 7)])], bomb)
    ham = []
    for k in range(8):
        b = hammer
        for _ in range(k % 4):
            b = rot_cw(b)
        if k >= 4:
            b = flipv(b)
        ham.append(place(16, 16, [(b, (16 - b.w) // 2, (16 - b.h) // 2)]))
    save("spr_hammer", ham, bp)
    save("spr_bros_parts", parts_of(16, 16, ["hhhh\nhhhh\nssss", "kkkk\nkcck\nkkkk", "ss\nss", "pp\nff", "ssss\nswes", "ff\nff"]), bp)

    # clones: dark copies in two colours, four frames each
    def clone(colour, k):
        b = body if k % 2 == 0 else alt
        if k >= 2:
            b = overlay(b, art("ss\nss"), 12, 8)
        return place(16, 32, [(b, 1, 14 + (k % 2))])
    cm = dict(bp, h="#3a3a48", s="#c8c8d4", k="#5a2a8a", c="#8a6aaa", p="#2a2a38", f="#1c1c24", e="#ff3a3a", w="#ffffff")
    save("spr_warbro_m", [clone("m", k) for k in range(4)], cm)
    save("spr_warbro_l", [clone("l", k) for k in range(4)], dict(cm, k="#2a6a8a", c="#6aa8c8"))
    monster = swap(body, {"s": "k", "w": "r", "e": "r"})
    save("spr_warbro_monster", [place(16, 32, [(monster, 1, 14)]), place(16, 32, [(monster, 1, 15)])], dict(cm, r="#ff3a3a"))
    save("spr_warbro_parts", parts_of(16, 16, ["hhhh\nssss", "kkkk\nkcck", "ss\nss", "pp\nff", "sws\nsss", "ff\nf.", "k.k\n.k."]), cm)

    # charging runner in a helmet
    chuck = art("""
.....hhhhhh.....
....hhhhhhhh....
...hhhwhhhhhh...
...hhhhhhhhhhh..
....ssssssss....
....sswesws.....
....ssssssss....
..kkkkkkkkkkkk..
.kkkkkkkkkkkkkk.
kkkkkkkkkkkkkkkk
sskkkkkkkkkkkkss
sskkkkkkkkkkkkss
..kkkkkkkkkkkk..
...pppp..pppp...
...pppp..pppp...
..ffff....ffff..
""")
    ch = dict(EYE, O="#101018", h="#f4f4f4", s="#f2c87a", k="#3aa04a", p="#f4f4f4", f="#5a3a1a", r="#ff5a4a")
    save("spr_chargingchuck_paused", [place(24, 32, [(chuck, 4, 16)]), place(24, 32, [(chuck, 4, 15)])], ch)
    run = overlay(chuck, art("..pppp...pppp.\n.ffff.....ffff"), 0, 14)
    save("spr_chargingchuck", [place(26, 32, [(chuck, 5, 16)]), place(26, 32, [(run, 5, 16)])], ch)
    hurt = []
    for k in range(6):
        c = swap(chuck, {"w": "r"}) if k % 2 else chuck
        hurt.append(place(24, 32, [(c, 4 + (k % 3) - 1, 16)]))
    save("spr_chargingchuck_hurt", hurt, ch)
    save("spr_chargingchuck_jump", [place(28, 32, [(chuck, 6, 10)])], ch)
    save("spr_chargingchuck_parts", parts_of(22, 15, ["hhhhh\nhhwhh\nsssss", "kkkk\nkkkk", "pp\nff", "ss\nss"]), ch)

    # flying bro on its little winged platform
    plat = art("""
ww.............................................ww
wwww.........................................wwww
.wwwwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbwwwww.
...wbccccccccccccccccccccccccccccccccccccccbw....
....bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.....
""")
    fp = dict(bp, b="#8a5a2a", c="#c8844a", w="#ffffff")
    save("spr_flyingbro_platform", [place(54, 26, [(plat, 3, 12)]), place(54, 26, [(swap(plat, {}), 3, 13)])], fp)
    save("spr_flyingbro", [place(32, 32, [(body, 9, 16), (bb, 22, 8)])], dict(bomb, r="#ff5a2a"))
    save("spr_flyingbro_parts", parts_of(16, 16, ["hhhh\nssss", "kkkk\nkcck", "ss\nss", "ww\n.w"]), bomb)


# ---------------------------------------------------------------- ghosts, fire chomp, pentagram


def spooky():
    ghost = art("""
......wwwwwwww......
....wwwwwwwwwwww....
...wwwwwwwwwwwwww...
..wwwwwwwwwwwwwwww..
..wwwweewwwweewwww..
.wwwwweewwwweewwwww.
.wwwwwwwwwwwwwwwwww.
.wwwwwwwwwmmwwwwwww.
.wwwwwwwwmmmmwwwwww.
.wwwwwwwwwmmwwwwwww.
.wwwwwwwwwwwwwwwwww.
.wwwwwwwwwwwwwwwwww.
.wwwwwwwwwwwwwwwwww.
.www.wwww.wwww.www..
..w...ww...ww...w...
""")
    gp = dict(O="#3a3a5acc", w="#f0f0ffe0", e="#1c1426", m="#5a1a3a")
    fr = []
    for k in range(4):
        g = ghost if k % 2 == 0 else overlay(ghost, art(".wwwwwwwwwwwwwwwwww.\n..www.wwww.wwww.ww.\n...w...ww...ww...w.."), 0, 12)
        fr.append(place(32, 32, [(g, 6, 10 + (1 if k in (1, 2) else 0))]))
    save("spr_ghost", fr, gp)
    save("spr_ghost_jump", [place(32, 32, [(overlay(ghost, art("mmmm\nmmmm"), 8, 7), 6, 6)])], gp)

    chomp = [art("""
...aaaaaa...
..aaaaaaaa..
.aaaaawwaww.
.aaaaaweawe.
aaaaaaaaaaaa
aaaaaaaaaaaa
aaaaaamamama
.aaaaaammma.
..aaaaaaaa..
...aaaaaa...
""")]
    chomp.append(swap(chomp[0], {"m": "a"}))
    chomp.append(swap(chomp[0], {"a": "o"}))
    fp = dict(EYE, O="#3a0e04", a="#ff8a2a", o="#ffe04a", m="#5a1a0a", y="#fff6b0", r="#e84a1a")
    save("spr_firechomp", [place(16, 16, [(c, 2, 3)]) for c in chomp], fp)
    save("spr_firechomp_fire", [place(8, 16, [(art(".y.\nyoy\nyor\n.r."), 2, 6)]), place(8, 16, [(art(".o.\noyo\noyr\n.r."), 2, 5)])], fp)
    save("spr_firechomp_flash", [place(16, 16, [(swap(c, {"a": "y", "o": "y"}), 2, 3)]) for c in chomp], fp)
    save("spr_firechomp_parts", parts_of(11, 16, ["aaa\nawa\naaa", ".y.\nyor", "mm\nm."]), fp)

    def ring(size, r_out, r_in, points=5, star=True):
        p = P.Pic(size, size)
        c = (size - 1) / 2.0
        for y in range(size):
            for x in range(size):
                d = math.hypot(x - c, y - c)
                if r_in <= d <= r_out:
                    p.px[y][x] = "r"
        if star:
            verts = [(c + (r_in - 1) * math.cos(-math.pi / 2 + i * 2 * math.pi / points),
                      c + (r_in - 1) * math.sin(-math.pi / 2 + i * 2 * math.pi / points)) for i in range(points)]
            for i in range(points):
                a, b = verts[i], verts[(i + 2) % points]
                n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
                for t in range(n + 1):
                    x = a[0] + (b[0] - a[0]) * t / n
                    y = a[1] + (b[1] - a[1]) * t / n
                    p.put(int(round(x)), int(round(y)), "R")
                    p.put(int(round(x)) + 1, int(round(y)), "R")
        return p
    rp = dict(r="#c8202ac0", R="#ff4a4ad0")
    save("spr_pentagram_circle", [ring(98, 48, 45)], rp)
    save("spr_pentagram", [ring(112, 55, 51)], rp)


# ---------------------------------------------------------------- spiked and winged question blocks, shell debris


def blocks():
    gold = dict(o="#4a2a0c", c="#ffe28a", a="#f0b02a", b="#b8761a", n="#7a4a16", e="#8a5418", f="#fff8e8", x="#f4eed8",
                X="#a8a090", w="#ffffff", v="#c8c8d8")
    q = objects.block(objects.QMARK, (2, 3))
    spiked = []
    for k in range(4):
        p = P.Pic(32, 32)
        p = overlay(p, q, 8, 8)
        ext = 1 if k % 2 else 0
        for i in range(4):
            for (sx, sy, dx, dy) in ((10 + i * 4, 7, 0, -1), (10 + i * 4, 24, 0, 1), (7, 10 + i * 4, -1, 0), (24, 10 + i * 4, 1, 0)):
                for t in range(3 + ext):
                    w = 1 if t < 2 else 0
                    for o in range(-w, w + 1):
                        x = sx + dx * t + (o if dy else 0)
                        y = sy + dy * t + (o if dx else 0)
                        p.put(x, y, "x" if t < 3 else "X")
        spiked.append(p)
    save("spr_qblock_spiked", spiked, gold)
    wing = [art("..ww....\n.wwww...\nwwwwww..\n.wwvwww.\n..wwwww."), art("........\n........\nwwwwww..\n.wwvwww.\n..wwww..")]
    winged = []
    for k in range(4):
        p = P.Pic(38, 26)
        bob = 1 if k >= 2 else 0
        p = overlay(p, q, 11, 10 - bob)
        wg = wing[k % 2]
        p = overlay(p, mirror(wg), 2, 5 - bob)
        p = overlay(p, wg, 28, 5 - bob)
        P.outline(p, "o")
        winged.append(p)
    save("spr_qblock_winged", winged, gold)

    sh = dict(O="#10200e", a="#3aa04a", x="#1e6a2a", c="#9ae08a", b="#2a5a1a", w="#f4eed8")
    bits = ["aaxx\naxaa\nbbbb", "xxa\naax", "ww\nww", "a.\naa", "wwww\nwwww", "xa\nax", "c\nc", "aaa\nbbb"]
    save("spr_shell_parts", parts_of(16, 16, bits), sh)


# the lava beast rising with its jaws open
BLARGG = """
...........aaaaaaaaaaaa.......................
........aaaaaaaaaaaaaaaaaaa...................
......aaaaaaaaaaaaaaaaaaaaaaaa................
.....aaacaaaaaaaaaaaaaaaaaaaaaaa..............
....aacaaaaaaaawwwaaaaaaaaaaaaaaaa............
...aacaaaaaaaawwweaaaaaaaaaaaaaaaaaa..........
...acaaaaaaaaawweeaaaaaaaaaaaaaaaaaaaa........
..aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa......
..aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa....
.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...
.aaaaaaaaaaaaaaaaaaaaaakkkkkkkkkkkkkkkkkkkkk..
.aaaaaaaaaaaaaaaaaaaaakttkttkttkttkttkttkkk...
aaaaaaaaaaaaaaaaaaaaakkkkkkkkkkkkkkkkkkkk.....
aaaaaaaaaaaaaaaaaaaakkkkkkkkkkkkkkkkkkk.......
aaaaaaaaaaaaaaaaaaakttkttkttkttkttktt.........
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa..........
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa............
baaaaaaaaaaaaaaaaaaaaaaaaaaaaaab..............
bbaaaaaaaaaaaaaaaaaaaaaaaaaaabb...............
.bbbbaaaaaaaaaaaaaaaaaaaaabbb.................
...bbbbbbbbbbbbbbbbbbbbbbb....................
"""


def lava_beast():
    bp = dict(EYE, O="#2a0404", a="#c8302a", b="#8a1a14", c="#ff7a5a", k="#1a0404", t="#f4eed8", y="#ffe04a")
    eyes = [art("""
..aaaa...aaaa....
.aawwaa.aawwaa...
.awweea.awweea...
.aaaaaa.aaaaaa...
"""), art("""
..aaaa...aaaa....
.aaaaaa.aaaaaa...
.awwwea.awwwea...
.aaaaaa.aaaaaa...
""")]
    save("spr_blargg_eye", [place(17, 16, [(e, 0, 10)]) for e in eyes], bp)
    body = art(BLARGG)
    # the second frame shuts the jaws
    rows = [r.ljust(46, ".") for r in P.rows_of(BLARGG)]
    rows[10:15] = [".aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...",
                   ".aaaaaaaaaaaaaaaaaaaaakttkttkttkttkttkttkk....",
                   "aaaaaaaaaaaaaaaaaaaaakkkkkkkkkkkkkkkkkkkkk....",
                   "aaaaaaaaaaaaaaaaaaaaakttkttkttkttkttktta......",
                   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa......."]
    shut = art("\n".join(rows))
    save("spr_blargg", [place(46, 32, [(b, 0, 10)]) for b in (body, shut)], bp)


def build():
    dinos()
    riders()
    bros()
    spooky()
    blocks()
    lava_beast()
    return objects.UPDATES


if __name__ == "__main__":
    P.set_art(build())
