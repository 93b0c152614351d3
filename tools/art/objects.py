# Draws blocks, coins, power-ups, the acorn-like walkers and the shells as palette art.
import palart as P

UPDATES = {}


def frames_from(texts, w, h, auto_outline=True, outline_key="O"):
    out = []
    for t in texts:
        rows = P.rows_of(t)
        P.check_width(rows, w, "frame")
        if len(rows) != h:
            raise ValueError("frame has %d rows, expected %d:\n%s" % (len(rows), h, t))
        p = P.from_rows(rows, w, h)
        if auto_outline:
            P.outline(p, outline_key)
        out.append(p)
    return out


def swap(pic, mapping):
    p = pic.copy()
    for y in range(p.h):
        for x in range(p.w):
            k = p.px[y][x]
            if k in mapping:
                p.px[y][x] = mapping[k]
    return p


def shift(pic, dx, dy):
    p = P.Pic(pic.w, pic.h)
    for y in range(pic.h):
        for x in range(pic.w):
            p.put(x + dx, y + dy, pic.px[y][x])
    return p


def overlay(base, top, dx=0, dy=0):
    p = base.copy()
    for y in range(top.h):
        for x in range(top.w):
            if top.px[y][x] is not None:
                p.put(x + dx, y + dy, top.px[y][x])
    return p


def mirror(pic):
    p = P.Pic(pic.w, pic.h)
    for y in range(pic.h):
        p.px[y] = pic.px[y][::-1]
    return p


def flipv(pic):
    p = P.Pic(pic.w, pic.h)
    p.px = [r[:] for r in pic.px[::-1]]
    return p


def transpose(pic):
    p = P.Pic(pic.h, pic.w)
    for y in range(pic.h):
        for x in range(pic.w):
            p.px[x][y] = pic.px[y][x]
    return p


def save(sprite, frames, pal, folder="objects", maker="objects"):
    fn = "%s/%s.pal" % (folder, sprite[4:])
    P.write_pal(fn, frames, pal, "%s (made by tools/art/%s.py)" % (sprite, maker))
    UPDATES[sprite] = "pal:" + fn


# ---------------------------------------------------------------- blocks

BLOCK = """
.oooooooooooooo.
occcccccccccccco
ocnaaaaaaaaaanbo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocaaaaaaaaaaaabo
ocnaaaaaaaaaanbo
obbbbbbbbbbbbbbo
.oooooooooooooo.
"""

QMARK = """
....ffff....
...ffeeff...
...ffe.ffe..
......ffe...
.....ffe....
.....ffe....
......e.....
.....ff.....
.....ffe....
"""


def block(mark=None, mark_at=(2, 3)):
    base = P.from_rows(P.rows_of(BLOCK))
    if mark:
        rows = P.rows_of(mark)
        m = P.from_rows(rows)
        base = overlay(base, m, *mark_at)
    return base


def blocks():
    gold = dict(o="#4a2a0c", c="#ffe28a", a="#f0b02a", b="#b8761a", n="#7a4a16", e="#8a5418")
    q = block(QMARK, (2, 3))
    shimmer = ["#fff8e8", "#ffe0a0", "#f8c870", "#ffe0a0"]
    frames = []
    for i, col in enumerate(shimmer):
        frames.append(swap(q, {"f": "fgh"[min(i, 2)] if i < 3 else "g"}))
    pal = dict(gold, f=shimmer[0], g=shimmer[1], h=shimmer[2])
    # four frames must differ: frame 3 moves the corner glint
    frames[3] = overlay(frames[3], P.from_rows(["cc", "c."]), 2, 2)
    save("spr_qblock", frames, pal)

    used = dict(o="#2e2218", c="#a88a6a", a="#8a6a4c", b="#5e4630", n="#3e2e20")
    u = block()
    save("spr_qblock_empty", [u], used)
    bump = overlay(u, P.from_rows(P.rows_of("""
..bbbbbb..
.b......b.
.b......b.
..bbbbbb..
""")), 3, 6)
    save("spr_block_bump", [bump], used)

    trip = P.Pic(48, 16)
    trip_used = P.Pic(48, 16)
    for i in range(3):
        trip = overlay(trip, swap(q, {"f": "f"}), 16 * i, 0)
        trip_used = overlay(trip_used, swap(u, {"a": "A", "b": "B", "c": "C", "n": "N"}), 16 * i, 0)
    save("spr_qblock_triple", [trip, trip_used], dict(gold, f=shimmer[0], A=used["a"], B=used["b"], C=used["c"], N=used["n"]))

    # item blocks: steel frame with a picture of what they hold
    steel = dict(o="#1e2430", c="#c8d4e4", a="#8a9ab0", b="#56647a", n="#323c4c")
    icons = {
        "spr_starblock": ("""
.....y.....
....yyy....
yyyyyyyyyyy
.yyyzyzyyy.
..yyyyyyy..
..yyy.yyy..
.yy.....yy.
""", dict(y="#ffd83a", z="#3a2a10")),
        "spr_bombblock": ("""
......s...
.....s....
...kkkk...
..kkkkkk..
.kklkkkkk.
.klkkkkkk.
.kkkkkkkk.
..kkkkkk..
...kkkk...
""", dict(s="#ff9a3a", k="#26222e", l="#8a8aa0")),
        "spr_shellblock": ("""
...gggg...
.gghhhhgg.
.ghggggghg
ghgghhgghg
ghghgghghg
ghghhhghgg
ghgggghgg.
.ghhhhhgg.
..ggggg...
""", dict(g="#2a7a3a", h="#7ad86a")),
        "spr_switchblock": ("""
..ttttttt..
.tuuuuuuut.
.tuuvvvuut.
.tuuuvuuut.
.tuuuvuuut.
wwwwwwwwwww
""", dict(t="#1e3a8a", u="#3a7ae8", v="#ffffff", w="#c8c8d8")),
        "spr_raroreblock": ("""
...........
..rrrrr....
.rrrrrrr...
.rrsrrrrrr.
.rrrrrrrrrr
.ttttttttt.
""", dict(r="#e04a3a", s="#ffffff", t="#6a3a1e")),
        "spr_boomerangblock": ("""
.......
.bbbbb.
bbccbb.
bb.....
bb.....
bbc....
.bb....
""", dict(b="#c8862a", c="#ffd08a")),
        "spr_flowerblock": ("""
...ppp...
..pqqqp..
.ppqrqpp.
..pqqqp..
...ppp...
....g....
..gggg...
....g....
""", dict(p="#ff7a3a", q="#ffd84a", r="#ffffff", g="#3aa04a")),
        "spr_hammerblock": ("""
.hhhhhh..
.hhhhhhh.
.hhhhhh..
...ww....
...ww....
...ww....
...ww....
""", dict(h="#9aa4b4", w="#8a5a2a")),
        "spr_waterlevelblock": ("""
...........
.ww...ww...
w..w.w..w.w
....w....w.
...........
.ww...ww...
w..w.w..w.w
....w....w.
""", dict(w="#5ab4ff")),
        "spr_block_code": ("""
..k.....k..
.k.......k.
.k..k.k..k.
k...k.k...k
.k.......k.
.k.......k.
..k.....k..
""", dict(k="#2a2a3a")),
    }
    for name, (art, extra) in icons.items():
        rows = P.rows_of(art)
        w = len(rows[0])
        P.check_width(rows, w, name)
        icon = P.from_rows(rows)
        pic = overlay(block(), icon, (16 - w) // 2, (16 - len(rows)) // 2)
        save(name, [pic], dict(steel, **extra))

    # bricks
    def brick_pic():
        p = P.Pic(16, 16)
        for y in range(16):
            row = y // 4
            off = 0 if row % 2 == 0 else 4
            for x in range(16):
                bx = (x + off) % 8
                by = y % 4
                if by == 3 or bx == 7:
                    k = "m"
                elif by == 0 or bx == 0:
                    k = "c"
                elif by == 2 or bx == 6:
                    k = "b"
                else:
                    k = "a"
                p.px[y][x] = k
        return p

    bp = brick_pic()
    glints = [None, (2, 1), (10, 5), (6, 9)]
    brick_frames = []
    for g in glints:
        f = bp.copy()
        if g:
            x, y = g
            for dx, dy in ((0, 0), (1, 0), (0, 1)):
                f.put(x + dx, y + dy, "s")
        brick_frames.append(f)
    colours = {
        "": dict(a="#c0603a", b="#8e4226", c="#e89060", m="#3a1a10", s="#fff0d8"),
        "blue": dict(a="#3a6ac8", b="#284a94", c="#7aa4ee", m="#101a3a", s="#e8f0ff"),
        "green": dict(a="#3aa05a", b="#287040", c="#7ad08e", m="#0e2a16", s="#eaffea"),
        "red": dict(a="#c83a3a", b="#942828", c="#ee7a7a", m="#3a1010", s="#ffe8e8"),
        "bomb": dict(a="#8a8a98", b="#5e5e6c", c="#c0c0cc", m="#22222a", s="#ffffff"),
    }
    bomb_mark = P.from_rows(P.rows_of("""
....zr..
...z....
.kkkk...
kkkkkk..
kwkkkk..
kkkkkk..
.kkkk...
"""))
    for col, pal in colours.items():
        frs = [f.copy() for f in brick_frames]
        if col == "bomb":
            frs = [overlay(f, bomb_mark, 5, 5) for f in frs]
            pal = dict(pal, k="#1e1a22", w="#9a9aaa", z="#c8a060", r="#ff8a2a")
        name = "spr_brick" if col == "" else "spr_%sbrick" % col
        save(name, frs, pal)
        if col:
            th = [frs[0], transpose(frs[1]), flipv(mirror(frs[2])), mirror(transpose(frs[3]))]
            save(name + "_th", th, pal)

    # note blocks: cream face with a bouncing note
    note = P.from_rows(P.rows_of("""
.....kk.
.....kkk
.....k.k
.....k..
.....k..
..kkkk..
.kkkkk..
..kkk...
"""))
    for name, pal in (("spr_noteblock", dict(o="#2a2430", c="#ffffff", a="#f2ecdc", b="#b8ae98", n="#d0c6b0", k="#2a2430")),
                      ("spr_noteblock_yellow", dict(o="#3a2a08", c="#fff6c0", a="#f6d850", b="#b89a20", n="#d6b838", k="#3a2a08")),
                      ("spr_noteblock_warp", dict(o="#1e1030", c="#e8d0ff", a="#b07ae8", b="#6a3aa8", n="#8a5ac8", k="#ffffff"))):
        frs = [overlay(block(), note, 3, 4 + d) for d in (0, -1, 0, 1)]
        frs[2] = overlay(frs[2], P.from_rows(["c"]), 12, 3)
        save(name, frs, pal)

    # message block: speech bubble with dots that appear one by one
    msg = dict(o="#1a2a3a", c="#d8f0ff", a="#5aa8e0", b="#2a6aa8", n="#1e4a7a", w="#ffffff", k="#1a2a3a")
    bubble = """
.wwwwwwwww.
wwwwwwwwwww
wwwwwwwwwww
wwwwwwwwwww
.wwwwwwwww.
..ww.......
.w.........
"""
    frs = []
    for i in range(3):
        b = P.from_rows(P.rows_of(bubble))
        for j in range(i + 1):
            b.put(2 + 3 * j, 2, "k")
        frs.append(overlay(block(), b, 2, 4))
    save("spr_messageblock", frs, msg)

    # pow block: blue block with a burst that pulses
    powp = dict(o="#101a3a", c="#a8c8ff", a="#3a6ae0", b="#1e3a9a", n="#16286a", y="#ffe04a", z="#ff8a2a")
    burst_big = """
....y.y....
.y..yyy..y.
..yyzzzyy..
.yyzzzzzyy.
yyzzzzzzzyy
.yyzzzzzyy.
..yyzzzyy..
.y..yyy..y.
....y.y....
"""
    burst_small = """
...........
.....y.....
....yzy....
...yzzzy...
..yzzzzzy..
...yzzzy...
....yzy....
.....y.....
...........
"""
    bb = P.from_rows(P.rows_of(burst_big))
    bs = P.from_rows(P.rows_of(burst_small))
    frs = [overlay(block(), bb, 2, 3), overlay(block(), swap(bb, {"y": "z", "z": "y"}), 2, 3),
           overlay(block(), bs, 2, 3), overlay(block(), swap(bs, {"y": "z", "z": "y"}), 2, 3)]
    save("spr_block_pow", frs, powp)

    # on/off block: lit switch face (frame 0 on, frame 1 off)
    onp = dict(o="#2a1010", c="#ffb0a0", a="#e04a3a", b="#9a2a20", n="#6a1a14", w="#ffffff", d="#3a3a4a",
               p="#3a5ae0", q="#a0b8ff", r="#1e2a8a")
    on = overlay(block(), P.from_rows(P.rows_of("""
...www...
..wwwww..
.ww...ww.
.ww...ww.
.ww...ww.
..wwwww..
...www...
""")), 3, 4)
    off = swap(block(), {"a": "p", "c": "q", "b": "r"})
    off = overlay(off, P.from_rows(P.rows_of("""
.........
..w...w..
...w.w...
....w....
...w.w...
..w...w..
.........
""")), 3, 4)
    save("spr_onoffblock", [on, off], onp)
    solid = block()
    dotted = P.Pic(16, 16)
    for i in range(16):
        if i % 3 != 2:
            for x, y in ((i, 0), (i, 15), (0, i), (15, i)):
                dotted.put(x, y, "a")
    save("spr_onoffplatform", [solid, dotted], dict(onp))

    # flip block: a yellow panel turning about its horizontal axis
    flip = dict(o="#3a2a08", c="#fff4b0", a="#f2cc3a", b="#b89420", n="#d8b02a")
    full = block()
    def squash(rows_kept):
        p = P.Pic(16, 16)
        h = rows_kept
        top = (16 - h) // 2
        for y in range(h):
            sy = int(y * 16 / h)
            p.px[top + y] = full.px[sy][:]
        return p
    save("spr_flipblock", [full, squash(10), squash(4), flipv(squash(10))], flip)

    # M-block
    mb = overlay(block(), P.from_rows(P.rows_of("""
kk.....kk
kkk...kkk
kkkk.kkkk
kk.kkk.kk
kk..k..kk
kk.....kk
kk.....kk
""")), 3, 4)
    save("spr_mblock", [mb], dict(o="#1e1e24", c="#d8d8e0", a="#9a9aa8", b="#62626e", n="#44444e", k="#2a2a34"))

    # ice
    ice = dict(o="#1e4a6a", c="#f0fcff", a="#a8e0f8", b="#6ab0d8", n="#d0f0ff", s="#ffffff")
    ib = block()
    for x, y in ((4, 4), (5, 4), (4, 5), (9, 10), (10, 9)):
        ib.put(x, y, "s")
    save("spr_ice", [ib], ice)
    big = P.Pic(32, 32)
    for y in range(32):
        for x in range(32):
            edge = x in (0, 31) or y in (0, 31)
            big.px[y][x] = "o" if edge else ("c" if x == 1 or y == 1 else ("b" if x == 30 or y == 30 else "a"))
    for x, y in ((5, 5), (6, 5), (5, 6), (7, 4), (20, 22), (21, 21), (22, 20)):
        big.put(x, y, "s")
    save("spr_ice_big", [big], ice)
    return gold


# ---------------------------------------------------------------- coins

def coin(width):
    """An upright disc of the given half-width drawn around column 7.5."""
    p = P.Pic(16, 16)
    cx = 7.5
    for y in range(1, 15):
        dy = (y - 7.5) / 6.8
        if abs(dy) > 1:
            continue
        half = width * (1 - dy * dy) ** 0.5
        for x in range(16):
            dx = x - cx
            if abs(dx) <= half + 0.25:
                edge = abs(dx) > half - 1.0 or abs(dy) > 0.9
                if edge:
                    k = "o"
                elif dx < -half + 2.2:
                    k = "c"
                elif dx > half - 2.2:
                    k = "b"
                elif width > 4 and abs(dx) < 1.2 and abs(y - 7.5) < 3.6:
                    k = "d"
                else:
                    k = "a"
                p.px[y][x] = k
    return p


def coin_frames():
    f0, f1, f2 = coin(6.5), coin(4.5), coin(1.3)
    return [f0, f1, f2, mirror(f1)]


def coins():
    frames = coin_frames()
    gold = dict(o="#6a3e08", a="#ffc82a", b="#d8901a", c="#fff2a0", d="#e8a020")
    save("spr_coin", frames, gold)
    save("spr_pcoin", frames, dict(o="#14306a", a="#5a9aff", b="#2a64d0", c="#d8e8ff", d="#3a7ae8"))
    save("spr_coinhud", [hud_coin()], gold, "ui")
    # frozen coin
    ice = block()
    ice = overlay(ice, swap(coin(4.5), {"o": "O", "a": "A", "b": "B", "c": "C", "d": "D"}), 0, 0)
    save("spr_icecoin", [ice], dict(o="#1e4a6a", c="#f0fcff", a="#a8e0f8", b="#6ab0d8", n="#d0f0ff",
                                    O="#6a3e08", A="#ffc82a", B="#d8901a", C="#fff2a0", D="#e8a020"))
    return gold


def hud_coin():
    rows = P.rows_of("""
....oooo......
...occaao.....
..ocaadabo....
..ocaadabo.o.o
..ocaadabo..o.
..ocaaaabo.o.o
...obbbbo.....
....oooo......
""")
    return P.from_rows(rows)


# ---------------------------------------------------------------- power-ups


def powerups():
    # "Morvel": a round cap with a band and a friendly stem; four colours picked at random
    shroom = """
................
................
................
.......cc.......
.....ccaadd.....
....caadaaad....
...cadaaadaaa...
..cadaaadaaadb..
..adaaadaaadaab.
.cdaaadaaadaaab.
.baaadaaadaaabb.
..b.bb.bb.bb.b..
....ssssssss....
....swesswes....
....swesswes....
....ssssssss....
....tsssssst....
.....tttttt.....
................
"""
    rows = P.rows_of(shroom)
    base = P.from_rows(rows, 16, 19)
    P.outline(base)
    base = shift(base, 0, 0)
    variants = [("#f08a2a", "#ffd08a", "#b0561a", "#ffe8a0"),
                ("#2ab0a8", "#9af0e0", "#1a706a", "#e0fff8"),
                ("#e86aa8", "#ffc0e0", "#a83a70", "#fff0f8"),
                ("#9a7ae8", "#d8c8ff", "#5e46a8", "#f0e8ff")]
    frames = []
    pal = dict(O="#2a1a1a", s="#fff0d8", t="#d8c0a0", w="#ffffff", e="#1c1426")
    for i, (a, c, b, d) in enumerate(variants):
        keys = "ABCD"[i], "EFGH"[i], "IJKL"[i], "MNPQ"[i]
        frames.append(swap(base, {"a": keys[0], "c": keys[1], "b": keys[2], "d": keys[3]}))
        pal.update({keys[0]: a, keys[1]: c, keys[2]: b, keys[3]: d})
    save("spr_mushroom", frames, pal)

    poison = swap(frames[0], {"A": "a", "E": "c", "I": "b", "M": "d"})
    # crossed-out eyes
    for x, y in ((5, 13), (6, 14), (6, 13), (5, 14)):
        poison.put(x, y, "e")
    save("spr_poison", [shift(P.crop(poison, 0, 3, 16, 16), 0, 0)],
         dict(O="#140a1a", a="#4a2a5a", c="#8a5aa0", b="#2a1436", d="#a8e04a", s="#d8d0c8", t="#a8a098", w="#ffffff", e="#1c1426"))

    star = """
................
.......aa.......
.......aa.......
......aaaa......
......aaaa......
.aaaaaaaaaaaaaa.
..aacaaaaaaaaa..
...acaaaaaaaa...
....aaaaaaaa....
....aaaaaaaa....
...aaaaaaaaaa...
...aaaa..aaaa...
..aaa......aaa..
..aa........aa..
................
................
"""
    s = P.from_rows(P.rows_of(star))
    P.outline(s)
    frames = [swap(s, {"a": k}) for k in "abda"]
    frames[3] = swap(frames[3], {"c": "e"})
    save("spr_star", frames, dict(O="#5a3a08", a="#ffe03a", b="#ffb02a", c="#fff6b0", d="#fff0a0", e="#ffb02a"))

    # springs: squashing coil
    def spring(squeeze):
        p = P.Pic(16, 16)
        top = 1 + squeeze
        for x in range(2, 14):
            p.put(x, top, "c")
            p.put(x, top + 1, "a")
            p.put(x, 14, "a")
            p.put(x, 13, "c")
        coil_rows = list(range(top + 2, 13))
        for i, y in enumerate(coil_rows):
            for x in range(4, 12):
                p.put(x, y, "s" if (i % 2 == 0) else "t")
        P.outline(p)
        return p
    sp = [spring(0), spring(3), spring(6), spring(3)]
    sp[3] = overlay(sp[3], P.from_rows(["w"]), 3, 4)
    save("spr_spring", sp, dict(O="#2a1a10", a="#d84a3a", c="#ff9a8a", s="#c8c8d4", t="#7a7a8a", w="#ffffff"))
    save("spr_spring_super", sp, dict(O="#0a2a14", a="#3ab85a", c="#9af0aa", s="#c8c8d4", t="#7a7a8a", w="#ffffff"))
    save("spr_spring_timed", sp, dict(O="#2a2408", a="#e8c02a", c="#fff09a", s="#c8c8d4", t="#7a7a8a", w="#ffffff"))
    save("spr_spring_hidden", sp, dict(O="#0a1a3a", a="#3a7ae8", c="#a0c8ff", s="#c8c8d4", t="#7a7a8a", w="#ffffff"))

    # switches: a round button on a base
    sw = """
................
................
................
.....aaaaaa.....
...aaccaaaaaa...
..acaaaaaaaaab..
..aaaammmmaaab..
..aaaamaamaaab..
..aaaammmmaaab..
..aaaamaaaaaab..
..baaamaaaaabb..
...bbbbbbbbbb...
.kkkkkkkkkkkkkk.
.lllllllllllllll
................
................
"""
    s0 = P.from_rows(P.rows_of(sw), 16, 16)
    P.outline(s0)
    frames = [s0, swap(s0, {"m": "n"}), swap(s0, {"m": "c"}), swap(s0, {"m": "n"})]
    frames[3] = overlay(frames[3], P.from_rows(["w"]), 4, 4)
    ppal = dict(O="#0e1a3a", a="#3a6ae8", b="#1e3aa0", c="#a8c4ff", m="#ffffff", n="#d8e4ff", k="#8a8a9a", l="#5a5a6a", w="#ffffff")
    save("spr_pswitch", frames, ppal)
    pressed = P.Pic(16, 16)
    pressed = overlay(pressed, P.from_rows(P.rows_of("""
..aaaaaaaaaaaa..
..bbbbbbbbbbbb..
.kkkkkkkkkkkkkk.
.llllllllllllll.
""")), 0, 11)
    P.outline(pressed)
    half = P.Pic(16, 16)
    half = overlay(half, P.from_rows(P.rows_of("""
...aaacaaaaaa...
..acaammmmaaab..
..baaaaaaaaabb..
...bbbbbbbbbb...
.kkkkkkkkkkkkkk.
.llllllllllllll.
""")), 0, 9)
    P.outline(half)
    save("spr_pswitch_press", [half, pressed], ppal)
    ex = """
................
................
................
.....aaaaaa.....
...aacaammaaa...
..acaaaammaaab..
..aaaaaammaaab..
..aaaaaammaaab..
..aaaaaammaaab..
..aaaaaaaaaaab..
..baaaaammaabb..
...bbbbbbbbbb...
.kkkkkkkkkkkkkk.
.llllllllllllll.
................
................
"""
    e0 = P.from_rows(P.rows_of(ex), 16, 16)
    P.outline(e0)
    e1 = swap(e0, {"m": "n"})
    for name, a, b, c in (("spr_eswitch", "#e8c02a", "#a8801a", "#fff0a0"), ("spr_eswitch_red", "#e04a3a", "#9a2a20", "#ffb0a0"),
                          ("spr_eswitch_green", "#3ab85a", "#20803a", "#a8f0b8")):
        save(name, [e0, e1], dict(O="#1e1410", a=a, b=b, c=c, m="#ffffff", n="#3a2a20", k="#8a8a9a", l="#5a5a6a"))

    key = """
................
................
................
....aaaa........
...acccaa.......
..aca..caa......
..aa....aa......
..aa....aaaaaaa.
..aca..caabbbba.
...acccaa..a.a..
....aaaa...a.a..
................
................
................
................
................
"""
    k = P.from_rows(P.rows_of(key), 16, 16)
    P.outline(k)
    save("spr_key", [k], dict(O="#4a2a08", a="#f2c02a", b="#c8901a", c="#fff0a0"))


# ---------------------------------------------------------------- walkers

ACORN = ["""
................
.......nn.......
.....xxnnxx.....
...xxyxxxyxxx...
..xyxxxyxxxyxx..
..xxxxxxxxxxxx..
..kkaaaaaaaakk..
..awwkaaaakwwa..
..aweaaaaaaewa..
..aaaaaaaaaaaa..
...aaaammaaaa...
...caaaaaaaab...
....cbbbbbbb....
...ff.....ff....
..fff.....fff...
................
""", """
................
................
.......nn.......
.....xxnnxx.....
...xxyxxxyxxx...
..xyxxxyxxxyxx..
..xxxxxxxxxxxx..
..kkaaaaaaaakk..
..awwkaaaakwwa..
..aweaaaaaaewa..
..aaaaammaaaaa..
...caaaaaaaab...
....cbbbbbbb....
....ff...ff.....
...fff..fff.....
................
"""]

ROUND = ["""
................
................
.....aaaaaa.....
...aaccaaaaaa...
..acaaaaaaaaab..
..aaaawwaawwab..
.aaaaaweaaweabb.
.aaaaaaaaaaaabb.
.aaaaaaaaaaaabb.
.baaaaammaaabbb.
..baaaaaaaabbb..
...bbbbbbbbbb...
....ff....ff....
...fff...fff....
................
................
""", """
................
................
................
.....aaaaaa.....
...aaccaaaaaa...
..acaaaaaaaaab..
..aaaawwaawwab..
.aaaaaweaaweabb.
.aaaaaaaaaaaabb.
.baaaaammaaabbb.
..baaaaaaaabbb..
...bbbbbbbbbb...
.....ff..ff.....
....fff.fff.....
................
................
"""]

WING = ["""
..........
...ww.....
..wwww....
.wwwwww...
wwwvwwwww.
.wvwwvwww.
..wwvwww..
.....ww...
""", """
..........
..........
..........
..........
..wwvww...
.wwwvwwww.
wwwvwwww..
.wwww.....
"""]


def walkers():
    pal = dict(O="#2a1608", a="#c8844a", b="#94582a", c="#e8b07a", x="#6a3e1e", y="#9a6a3a", n="#4a2a10",
               k="#2a1608", w="#ffffff", e="#1c1426", m="#5a2a10", f="#3a2214", v="#c8c8d8")
    ac = frames_from(ACORN, 16, 16)
    save("spr_goomba", ac, pal)
    rot = dict(pal, a="#8a9a5a", b="#5e6e3a", c="#b0c07a", x="#4a4a2a", y="#6a6a3a", m="#2a3a10")
    save("spr_goomba_rot", ac, rot)
    # winged: the acorn at (8, 16) in a 32 by 32 picture
    wing = [P.from_rows(P.rows_of(w), 10, 8) for w in WING]
    def winged(body, wf, lift=0):
        p = P.Pic(32, 32)
        p = overlay(p, body, 8, 16)
        p = overlay(p, mirror(wing[wf]), 0, 12 + lift)
        p = overlay(p, wing[wf], 21, 12 + lift)
        P.outline(p)
        return p
    bodies = [P.from_rows(P.rows_of(t)) for t in ACORN]
    save("spr_paragoomba", [winged(bodies[0], 0), winged(bodies[1], 1)], pal)
    save("spr_paragoomba2", [winged(bodies[0], 0), winged(bodies[1], 1), winged(bodies[0], 0, -2), winged(bodies[1], 1, -2)], pal)
    # debris: cap, body halves, feet...
    parts = ["""
................
................
................
................
.......nn.......
.....xxnnxx.....
...xxyxxxyxxx...
..xyxxxyxxxyxx..
..xxxxxxxxxxxx..
................
................
................
................
................
................
................
""", """
................
................
................
................
................
....aaaaaaaa....
...awwkaakwwa...
...aweaaaaewa...
...aaaaaaaaaa...
....aaammaaa....
.....cbbbbb.....
................
................
................
................
................
""", """
................
................
................
................
................
................
.......ff.......
......fff.......
................
................
................
................
................
................
................
................
""", """
................
................
................
................
................
.......aa.......
......aaab......
......caab......
.......bb.......
................
................
................
................
................
................
................
""", """
................
................
................
................
................
................
......xyx.......
.....xxxxy......
......xyx.......
................
................
................
................
................
................
................
""", """
................
................
................
................
................
.......w........
......www.......
.......w........
................
................
................
................
................
................
................
................
"""]
    save("spr_goomba_parts", frames_from(parts, 16, 16), pal)

    rpal = dict(O="#1a1e2a", a="#8aa0c8", b="#5a6e94", c="#c8d8f0", w="#ffffff", e="#1c1426", m="#2a2a3a", f="#3a3030")
    rd = frames_from(ROUND, 16, 16)
    save("spr_roundgoomba", rd, rpal)
    upside = [flipv(rd[0]), flipv(rd[1])]
    upside[1] = shift(upside[1], 0, -1)
    save("spr_roundgoomba_hold", upside, rpal)
    # debris: the crown with an eye, a foot, a cheek chip
    bits = ["..aaaa..\n.accaab.\naawwawab\naaweaeab", "..ff\n.fff", "ab\nbb"]
    parts = []
    for b in bits:
        piece = P.from_rows(P.rows_of(b))
        part = overlay(P.Pic(16, 16), piece, (16 - piece.w) // 2, (16 - piece.h) // 2)
        P.outline(part)
        parts.append(part)
    save("spr_galoomba_parts", parts, rpal)
    # parachute: a canopy swinging over the walker
    canopy = P.from_rows(P.rows_of("""
......pppppppppp......
....ppqqppppqqpppp....
..pppqqpppppqqppppp...
.ppppqqpppppqqpppppp..
pppppqqpppppqqppppppp.
.s..s....s....s...s...
"""))
    roundb = [P.from_rows(P.rows_of(t)) for t in ROUND]
    chute = []
    for i, sw in enumerate((0, 1, 0, -1)):
        p = P.Pic(32, 32)
        p = overlay(p, canopy, 5 + sw, 0)
        for y in range(6, 15):
            p.put(9 + sw + (0 if y < 10 else 1), y, "s")
            p.put(22 + sw - (0 if y < 10 else 1), y, "s")
        p = overlay(p, roundb[i % 2], 8, 14)
        P.outline(p)
        chute.append(p)
    save("spr_roundgoomba_parachute", chute, dict(rpal, p="#e8e8f0", q="#e04a4a", s="#8a8a9a"))

    # bubble around an acorn
    def bubble(r_off):
        p = P.Pic(32, 32)
        for y in range(32):
            for x in range(32):
                d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
                if 14.2 - r_off <= d <= 15.5 - r_off:
                    p.px[y][x] = "u"
                elif d < 14.2 - r_off:
                    p.px[y][x] = "t"
        p = overlay(p, bodies[0], 8, 8)
        for x, y in ((8, 6), (7, 7), (6, 8), (6, 9)):
            p.put(x, y, "w")
        return p
    save("spr_bubblegoomba", [bubble(0), bubble(1)], dict(pal, u="#c8ecffd0", t="#a8d8ff40"), "objects")


# ---------------------------------------------------------------- shells

def spiral_disc(size, turn=0.0):
    """A round spiral shell seen from the side, size x size; turn rotates the spiral (radians)."""
    import math
    p = P.Pic(size, size)
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.3
    for y in range(size):
        for x in range(size):
            dx, dy = x - c, y - c
            d = math.hypot(dx, dy)
            if d > r:
                continue
            ang = (math.atan2(dy, dx) + turn) % (2 * math.pi)
            # distance to the nearest arm of an Archimedean spiral d = k * (ang + 2 pi n)
            k = r / (2.2 * math.pi)
            t = (d / k - ang) / (2 * math.pi)
            off = abs(t - round(t))
            if d > r - 1.0:
                key = "b"
            elif off < 0.13:
                key = "x"
            elif off < 0.3 and dy < 0:
                key = "c"
            else:
                key = "a"
            p.px[y][x] = key
    return p


def shells():
    import math
    frames = []
    for i in range(4):
        p = P.Pic(16, 16)
        p = overlay(p, spiral_disc(13, i * math.pi / 2), 1, 2)
        P.outline(p)
        frames.append(p)
    # lying on its back: the shell's mouth shows on top
    down = []
    for f in frames:
        d = flipv(f)
        for x in range(5, 11):
            d.put(x, 3, "w")
            d.put(x, 4, "w")
        down.append(d)
    common = dict(O="#10200e", w="#f4eed8")
    for suffix, a, x, c, b in (("", "#3aa04a", "#1e6a2a", "#9ae08a", "#2a5a1a"),
                               ("_red", "#e04a3a", "#8a1e1a", "#ffa090", "#6a1a14"),
                               ("_hyper", "#3a7ae8", "#1e3a8a", "#a0c8ff", "#14285a")):
        pal = dict(common, a=a, x=x, c=c, b=b)
        save("spr_shell" + suffix, frames, pal)
        save("spr_shell" + suffix + "_down", down, pal)
    bump = []
    for r in (3, 5, 7, 9):
        p = P.Pic(21, 20)
        for i in range(8):
            ang = i * math.pi / 4
            for t in range(r - 2, r + 1):
                x = int(round(10 + t * math.cos(ang)))
                y = int(round(10 + t * math.sin(ang)))
                p.put(x, y, "y" if t == r else "z")
        bump.append(p)
    save("spr_shellbump", bump, dict(y="#ffffff", z="#ffe04a"))


def build():
    blocks()
    coins()
    powerups()
    walkers()
    shells()
    return UPDATES


if __name__ == "__main__":
    P.set_art(build())
