# Composes the level tile set bg_tiles (40 x 40 cells of 16 px) from hand-drawn cell templates and the collision letters.
# Run: python3 -B tools/art/tileset.py [--png PREVIEW.png]; then tools/art/check_backgrounds.py.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from backgrounds_pal import ART_DIR, Canvas, hexrgb, mix, set_art, write_pal, write_png  # noqa: E402

# One letter per cell, top row first (A none, B solid, C one-way top, D climbable, G/H solid with a hurting line,
# I/J gentle floor slopes over two cells, K/L steep floor slopes, M/N gentle ceiling slopes, O/P steep ceiling slopes).
COLLISION = [
    "IAJAKLAACCIAJAKLAACCIAJAKLAACCIAAAAAJABA",
    "ACCAAAAABBACCAAAAABBACCAAAAABBAAAAAAAAAB",
    "AAAAAAAABBAAAAAAAABBAAAAAAAABBAAAAAAAAAA",
    "MANAOPCBBBMANAOPCBBBMANAOPCBBBCCCCCCCCAA",
    "BCBAAABBBBBCBAAABBBBBCBAAABBBBAAAIAAAAAA",
    "BABAAABBBBBABAAABBBBBABAAABBBBKAKAALALAA",
    "BBBAAABBBBBBBAAABBBBBBBAAABBBBCCCACAAAAB",
    "BAAAAAAAAABAAAAAAAAABAAAAAAAAAAAADBAAAKL",
    "IAJAKLAACCIAJAKLAACCIAJAKLAACCAAADAAAAJA",
    "ACCAAAAABBACCAAAAABBACCAAAAABBAAAAABBBIA",
    "AAAAAAAABBAAAAAAAABBAAAAAAAABBBBBBBCBBBB",
    "MANAOPCBBBMANAOPCBBBMANAOPCBBBBBBABABBBH",
    "BCBAAABBBBBCBAAABBBBBCBAAABBBBBAAABBBBBG",
    "BABAAABBBBBABAAABBBBBABAAABBBBBAAABBBBBB",
    "BBBAAABBBBBBBAAABBBBBBBAAABBBBBBBBIAJACC",
    "BAAAAAAAAABAAAAAAAAABAAAAAAAAABBBBMANACC",
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAABBKLAAAAAA",
    "BBBBBBBBBBBBBBBBBBBBBBBBJAKJAKBBOPAAAAAA",
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAKAALAAAAAA",
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAABBBBCJAIAC",
    "BBBBBBBBBBBBBBBBBBBBBBBBIALIALABBBAAAAAC",
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAABBBACBAAA",
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAABBBAAAAAA",
    "BBBBBBBBBBBBBBBBBBBBBBBBCCAAAABCBBKLIAJA",
    "BBBBBBBBBBBBBBBBBBBBBDAAAACCAABABBAAAAAA",
    "BBBBBBBBBBBBBBBBABBBBDAAACCCAABBBBAAAAAA",
    "BBBBBBBBBBBBBBBBBBBAADABBBHGAABBBBOPMANA",
    "BBBBBBBBBBBBBBBBBBBAAAAAAAAAAAAAAAAADDDD",
    "AAAAAAAAAAAAAAAAAKLBBCBBAAAAAAAAAAAADAAD",
    "AAAAAAAAAAAAAAAAKAALBABBAAAAAAAAAAAADBAD",
    "AAAAAAAAAAAAAAAAAAAPBBBACCCAAAAAAAAADDDD",
    "AAAAAAAAAAAAAAAAAAPBBAAACCCAAAAAAAAADDDD",
    "AAAAAAAAAAAAAAAAAADDDAAAAAAAAAAAAAAADDDD",
    "AAAAAAAAAAAAAAAAAADDDAAAAAAAAAAAAAAADDDD",
    "AAAAAAAAAAAAAAAAAADDDAAACAACCCAAAAAADDDD",
    "AAAAAAAAAAAAAAAACCCABAAAAAAAAAAAAABCBAAA",
    "AAAAAAAAAAAAAAAAAAABBAAAAAAAAAAAAABABAAA",
    "AAAAAAAAAAAAAAAAAAAAABBAAAAAAAAAAABBBAAA",
    "AAAAAAAAAAAAAAAABBBBBBBABBBBBABBAAAAAAAA",
    "AAAAAAAAAAAAAAAAABBBBBBAABABBBAAABAAAAAA",
]

# ---------------------------------------------------------------- fill textures (o d m l h: dark to light, x accent)
FILL = {
    "dirt": [
        "mmmmmmmmmmmmmmmm",
        "mmmdmmmmmmmmlmmm",
        "mmmmmmmmmmmmmmmm",
        "mmmmmmmldmmmmmmm",
        "mlmmmmmmmmmmmmdm",
        "mmmmmmmmmmxxmmmm",
        "mmmmdmmmmmxlmmmm",
        "mmmmdlmmmmmmmmmm",
        "mmmmmmmmmmmmmmmm",
        "mmmmmmmmmlmmmmmm",
        "mdmmmmmmmmmmmmmm",
        "mmmxxmmmmmmmmlmm",
        "mmmxlmmdmmmmmmmm",
        "mmmmmmmdlmmmmmmm",
        "mmmmmmmmmmmmmdmm",
        "mlmmmmmmmmmmmmmm",
    ],
    "sand": [
        "mmmmmmmmmmmmmmmm",
        "mmmmlmmmmmmmmmmm",
        "mmmmmmmmmmdmmmmm",
        "mdmmmmmmmmmmmmlm",
        "mmmmmmmlmmmmmmmm",
        "lllmmmmmmmmmmmmm",
        "mmllllmmmmmmmlll",
        "mmmmmllllllllmmm",
        "mmmmmmmmmmmmmmmm",
        "mmmmmmdmmmmmmmmm",
        "mmlmmmmmmmmmlmmm",
        "mmmmmmmmmmmmmmmm",
        "dddmmmmmmmmmmmdd",
        "mmddddmmmmmdddmm",
        "mmmmmdddddddmmmm",
        "mmmmmmmmlmmmmmmm",
    ],
    "ice": [
        "mmmmmmmlhmmmmmmm",
        "mmmmmmlhmmmmmmdm",
        "mmmmmlhmmmmmmdmm",
        "mmmmmmmmmmmmdmmm",
        "mdmmmmmmmmmmmmmm",
        "mmdmmmmmmmmmmmmm",
        "mmmdmmmmmmmlhmmm",
        "mmmmmmmmmmlhmmmm",
        "mmmmmmmmmlhmmmmm",
        "mmmmmmmmmmmmmmmm",
        "mmmmmmmmmmmmmmdm",
        "mlhmmmmmmmmmmdmm",
        "lhmmmmdmmmmmdmmm",
        "hmmmmdmmmmmmmmmm",
        "mmmmdmmmmmmmmmmm",
        "mmmmmmmmmmmmmmmm",
    ],
    "stone": [
        "llllmmmmodlllmmd",
        "lmmmmmmmodlmmmmd",
        "lmmmmmmmodmmmmmd",
        "mmmmmmmdodmmmmdd",
        "dddddddooddddddo",
        "ooooooooooooooll",
        "lllmmmmodlllmmmm",
        "lmmmmmmodlmmmmmm",
        "mmmmmmmodmmmmmmd",
        "mmmmmmdodmmmmmmd",
        "ddddddoodddddddo",
        "oooooooooooooooo",
        "mmmodllllmmmmmod",
        "mmmodlmmmmmmmmod",
        "mmdodmmmmmmmmdod",
        "dddoddddddddddoo",
    ],
    "brick": [
        "hlllllldohllllld",
        "lmmmmmmdolmmmmmd",
        "lmmmmmmdolmmmmmd",
        "ddddddddoddddddd",
        "oooooooooooooooo",
        "lldohlllllllldoh",
        "mmdolmmmmmmmmdol",
        "mmdolmmmmmmmmdol",
        "dddoddddddddddod",
        "oooooooooooooooo",
        "hlllllldohllllld",
        "lmmmmmmdolmmmmmd",
        "lmmmmmmdolmmmmmd",
        "ddddddddoddddddd",
        "oooooooooooooooo",
        "lldohlllllllldoh",
    ],
    "metal": [
        "hhhhhhhhhhhhhhhl",
        "hlllllllllllllld",
        "hlxlllllllllxlld",
        "hllllllllllllld",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hmmmmmmmmmmmmmmd",
        "hddddddddddddddd",
        "hdxddddddddddxdd",
        "hddddddddddddddd",
        "lddddddddddddddo",
    ],
    "wood": [
        "lllllllllllllllo",
        "mmmmdmmmmmmmmmmo",
        "mmmmmmmmmmdddmmo",
        "ddddddddddddddoo",
        "oooooooooooooooo",
        "llllllollllllllo",
        "mmmmmmommmmdmmmo",
        "mdddmmommmmmmmmo",
        "ddddddoddddddddo",
        "oooooooooooooooo",
        "lllllllllllllllo",
        "mmmmmmmmmmmmmmmo",
        "mmmmdddmmmmmmdmo",
        "ddddddddddddddoo",
        "oooooooooooooooo",
        "llllllollllllllo",
    ],
    "block": [
        "hhhhhhhhhhhhhhho",
        "hllllllllllllldo",
        "hlllllllllllllmo",
        "hllmmmmmmmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllmmmmxxmmmmldo",
        "hllmmmmxxmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllmmmmmmmmmmldo",
        "hllddddddddddldo",
        "hlllllllllllllmo",
        "hdmdmdmdmdmdmddo",
        "oooooooooooooooo",
    ],
    "cracked": [
        "hlllllldohllllld",
        "lmmmmmmdolmmomdd",
        "lmmomdmdolmmmomd",
        "ddddodddoddddood",
        "oooooooooooooooo",
        "lldohlllllllldoh",
        "mmdolmmmmommmdol",
        "mmdolmmmmmoomdol",
        "dddodddddddoddod",
        "oooooooooooooooo",
        "hlllllldohllllld",
        "lmmmmmodolmmmmmd",
        "lmmmmodmolmmmmmd",
        "dddddodddodddddd",
        "oooooooooooooooo",
        "lldohlllllllldoh",
    ],
}
FILL["metal"][3] = "hlllllllllllllld"

# ---------------------------------------------------------------- surface bands (row 0 is the walkable edge; _ shows the fill)
TOP = {
    "grass": ["wwgwwwwgwwwwgwww", "ggggwgggggwggggg", "gGggggGggggggGgg", "GGgGGGGGgGGGGGGG", "_G_GG_GG_G_GG_G_", "_____G_______G__"],
    "snow": ["wwwwwwwwwwwwwwww", "wwwwwwwwwwwwwwww", "gwwwwgwwwwwwwgww", "ggwgggwwgwgwgggw", "_ggG_gggGgg_gGg_", "__G___G___G___G_"],
    "sand": ["wwwwwwwwwwwwwwww", "gwgggwgggggwgggg", "ggggGgggggGggggg", "_g_gg_gGg_g_gg_g", "________________", "________________"],
    "moss": ["wwggwwwgwwwggwww", "ggGgggggGgggGggg", "G_G_GG_G_G_GG__G", "__G___G___G_____", "________________", "________________"],
    "cap": ["wwwwwwwwwwwwwwww", "gggggggggggggggg", "GGGGGGGGGGGGGGGG", "oooooooooooooooo", "________________", "________________"],
    "hazard": ["wwwwwwwwwwwwwwww", "gGGGggggGGGGgggg", "GGGggggGGGGggggG", "GGggggGGGGggggGG", "oooooooooooooooo", "________________"],
    "plank": ["wwwwwwwwwwwwwwww", "gggggggggggggggg", "GGGGGGGGGGGGGGGG", "________________", "________________", "________________"],
}

# one-way ledge: surface band on top, a thin lip, open below
LEDGE = [
    "TTTTTTTTTTTTTTTT",
    "TTTTTTTTTTTTTTTT",
    "TTTTTTTTTTTTTTTT",
    "mmmlmmmmmlmmmmdm",
    "ddmddddmddddmddd",
    "oddooddooddoodoo",
    ".oo..oo..oo..oo.",
]
BRIDGE = [
    "wwwwwwwwwwwwwwww",
    "llllllollllllllo",
    "mmmmmmommmmmmmmo",
    "ddddddoddddddddo",
    "oooooooooooooooo",
    "..o..........o..",
    "..o..........o..",
    "..o..........o..",
]

# ---------------------------------------------------------------- decorations (no collision); . is clear
DECOR = {
    "tuft": [
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "................", "................", "...w.......w....", "...gw..w..wg....",
        "..wgg.wg.wgg..w.", ".wgGgwgGwgGg.wg.", ".gGGGgGGgGGGwgGg", "GGGGGGGGGGGGGGGG",
    ],
    "flower": [
        "................", "................", "................", "................",
        "................", "......RR........", ".....RYYR.......", ".....RYYR.......",
        "......RR........", ".......g...WW...", "...gg..g..WYYW..", "....gg.g...WW...",
        ".....ggg....g...", ".......g...gg...", ".......g..g.g...", "......ggg.gggg..",
    ],
    "rock": [
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "................", "......oooo......", "....oohlllmo....", "...ohllmmmmdo...",
        "..ohllmmmmmddo..", "..olmmmmmmdddo..", ".odmmmmmddddddo.", ".oooooooooooooo.",
    ],
    "bush_l": [
        "................", "................", "................", "................",
        "................", "................", "........ooooo...", "......oowwwggoo.",
        ".....owwwgggggGo", "....owwgggggggGG", "..oowgggggGgggGG", ".owwggggGgggggGG",
        "owwgggggggggGGGG", "owggggGggggGGGGG", "ogggGgggggGGGGGG", "oGGGGGGGGGGGGGGG",
    ],
    "bush_r": [
        "................", "................", "................", "................",
        "................", "................", "oooo............", "wwggoo..........",
        "ggggGGo.........", "gggggGGo........", "ggggggGGoo......", "gggGgggGGGo.....",
        "ggggggGGGGGo....", "gGggGGGGGGGo....", "GGGGGGGGGGGGo...", "GGGGGGGGGGGGo...",
    ],
    "fence": [
        "................", "................", "................", "................",
        "..oo........oo..", ".ollo......ollo.", ".olmo......olmo.", "ooooooooooooooooo"[:16],
        "llllllllllllllll", "mmmmmmmmmmmmmmmm", "oooooooooooooooo", ".olmo......olmo.",
        ".olmo......olmo.", ".olmo......olmo.", ".olmo......olmo.", ".oddo......oddo.",
    ],
    "sign": [
        "................", "................", "................", "................",
        "oooooooooooo....", "ollllllllllloo..", "olmmoooommmmllo.", "olmmmmmmoommmdo.",
        "oddddddddddddo..", "oooooooooooooo..", ".....olmo.......", ".....olmo.......",
        ".....olmo.......", ".....olmo.......", ".....olmo.......", "....oddddo......",
    ],
    "mushroom": [
        "................", "................", "................", "................",
        "................", "................", "................", ".....oooooo.....",
        "...ooRRWWRRoo...", "..oRWWRRRRWWRo..", "..oRRRRRRRRRRo..", "...oooooooooo...",
        ".....oWWWWo.....", ".....oWWWWo.....", ".....oWWWWo.....", "....oooooooo....",
    ],
    "crystal": [
        "................", "................", "................", "................",
        "........o.......", ".......oCo......", ".......oCCo.....", "..o....oCcCo....",
        ".oCo...oCccCo...", ".oCCo..oCccCo..o", ".oCcCo.oCccCo.oC", "..oCcoooCccCooCc",
        "...oCcooCccCoCcC", "...ooooooooooooo", "................", "................",
    ],
    "window": [
        "................", ".....oooooo.....", "....oddddddo....", "...oddkkkkddo...",
        "...odkkkkkkdo...", "...odkkkkkkdo...", "...odkkkkkkdo...", "...odkkkkkkdo...",
        "...odddddddddo..", "...odkkkkkkdo...", "...odkkkkkkdo...", "...odkkkkkkdo...",
        "...odkkkkkkdo...", "..olllllllllllo.", "..oddddddddddddo", "...oooooooooooo.",
    ],
    "pipe": [
        "................", "................", "................", "................",
        "oooooooooooooooo", "hhhhhhhhhhhhhhhh", "llllllllllllllll", "llllllllllllllll",
        "mmmmmmmmmmmmmmmm", "mmmmmmmmmmmmmmmm", "dddddddddddddddd", "oooooooooooooooo",
        "................", "................", "................", "................",
    ],
    "grate": [
        "oooooooooooooooo", "odkdkdkdkdkdkdko", "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko",
        "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko", "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko",
        "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko", "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko",
        "okdkdkdkdkdkdkdo", "odkdkdkdkdkdkdko", "okdkdkdkdkdkdkdo", "oooooooooooooooo",
    ],
    "chain": [
        ".......oo.......", "......olho......", "......o..o......", "......olmo......",
        ".......oo.......", ".......oo.......", "......olho......", "......o..o......",
        "......olmo......", ".......oo.......", ".......oo.......", "......olho......",
        "......o..o......", "......olmo......", ".......oo.......", ".......oo.......",
    ],
    "banner": [
        "oooooooooooooooo", "olllllllllllllll", ".oVVVVVVVVVVVVo.", ".oVVVVVVVVVVVVo.",
        ".oVVVYYYYYYVVVo.", ".oVVVYVVVVYVVVo.", ".oVVVYVYYVYVVVo.", ".oVVVYVVVVYVVVo.",
        ".oVVVYYYYYYVVVo.", ".oVVVVVVVVVVVVo.", ".oVVVVVVVVVVVVo.", ".oVVVVVooVVVVVo.",
        ".oVVVVo..oVVVVo.", ".oVVVo....oVVVo.", ".oVVo......oVVo.", ".ooo........ooo.",
    ],
    "skull": [
        "................", "................", "................", "................",
        "................", "................", "................", "....oooooooo....",
        "...oWWWWWWWWo...", "...oWooWWooWo...", "...oWooWWooWo...", "...oWWWooWWWo...",
        "....oWWWWWWo....", ".....oWoWoo.....", "..o..oooooo..o..", ".oWoooooooooooWo",
    ],
    "post": [
        "......oooo......", ".....olhmdo.....", "......oooo......", "......olmo......",
        "......olmo......", "......olmo......", "......olmo......", "......olmo......",
        "......olmo......", "......olmo......", "......olmo......", "......olmo......",
        "......olmo......", ".....oolmoo.....", "....olllmmdo....", "...oooooooooo...",
    ],
    "sconce": [
        "................", "................", "................", "................",
        "................", "................", "................", "................",
        "...oooooooooo...", "...olhhhhlldo...", "....ollllddo....", ".....olmmdo.....",
        "......olmo......", "......olmo......", ".....oolmoo.....", "....oooooooo....",
    ],
    "lamp": [
        ".......oo.......", ".......oo.......", ".......oo.......", "......oooo......",
        ".....oYYYYo.....", "....oYWWWWYo....", "....oYWWWWYo....", "....oYYWWYYo....",
        ".....oYYYYo.....", "......oooo......", "................", "................",
        "................", "................", "................", "................",
    ],
}

WATER_TOP = [
    "................", "................", "........WW......", "..WW...WbbW...WW",
    ".WbbW.WbbbbW.Wbb", "WbbbbWbbbbbbWbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
]
WATER = [
    "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbBBBbbbbb",
    "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbb", "bbBBBbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
    "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbBBBbb", "bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb",
]
LADDER = [
    "..oo........oo..", "..lo........lo..", "..loooooooooolo..", "..lhhhhhhhhhhlo.",
    "..lmmmmmmmmmmlo.", "..loooooooooolo.", "..lo........lo..", "..lo........lo..",
    "..lo........lo..", "..lo........lo..", "..loooooooooolo.", "..lhhhhhhhhhhlo.",
    "..lmmmmmmmmmmlo.", "..loooooooooolo.", "..lo........lo..", "..lo........lo..",
]
LADDER = [r[:16].ljust(16, ".") for r in LADDER]
NET = [
    "o.......o.......", ".l.....l.l.....l", "..l...l...l...l.", "...l.l.....l.l..",
    "....o.......o...", "...l.l.....l.l..", "..l...l...l...l.", ".l.....l.l.....l",
    "o.......o.......", ".l.....l.l.....l", "..l...l...l...l.", "...l.l.....l.l..",
    "....o.......o...", "...l.l.....l.l..", "..l...l...l...l.", ".l.....l.l.....l",
]
SPIKES = [
    "...R.......R....", "...R.......R....", "..hRm.....hRm...", "..hlm.....hlm...",
    ".hllmd...hllmd..", ".hlmmd...hlmmd..", "hllmmdd.hllmmdd.", "hlmmmdddhlmmmddd",
    "oooooooooooooooo", "RRRRooooRRRRoooo", "RRRooooRRRRooooR", "RRooooRRRRooooRR",
    "oooooooooooooooo", "hmmmmmmmmmmmmmmd", "hddddddddddddddd", "oooooooooooooooo",
]
QUICKSAND_TOP = [
    "qqqqqqqqqqqqqqqq", "qqQqqqqqqqqQqqqq", "QQQQqqqQQQQQQqqQ", "QQQQQQQQQQQQQQQQ",
    "QQQQQQsQQQQQQQQQ", "QQsQQQQQQQQsQQQQ", "QQQQQQQQQQQQQQQQ", "QQQQQQQQsQQQQQQQ",
    "QQQQQQQQQQQQQSQQ", "QQQQSQQQQQQQQQQQ", "QQQQQQQQQQQQQQQQ", "QQQQQQQQQQsQQQQQ",
    "QsQQQQQQQQQQQQQQ", "QQQQQQQQQQQQQQQQ", "QQQQQQSQQQQQQQQQ", "QQQQQQQQQQQQQQsQ",
]
QUICKSAND = [
    "QQQQQQQQQQQQQQQQ", "QQsQQQQQQQQQsQQQ", "QQQQQQQSQQQQQQQQ", "QQQQQQQQQQQQQQQQ",
    "QQQQsQQQQQQQQQQQ", "QQQQQQQQQQsQQQQQ", "QSQQQQQQQQQQQQQQ", "QQQQQQQQQQQQQSQQ",
    "QQQQQQQsQQQQQQQQ", "QQQQQQQQQQQQQQQQ", "QQsQQQQQQQQQsQQQ", "QQQQQQQQQSQQQQQQ",
    "QQQQQQQQQQQQQQQQ", "QQQQQsQQQQQQQQQQ", "QQQQQQQQQQQQQQQS", "QQQQQQQQQQQQQQQQ",
]
CLOUD = [
    "................", "................", "................", "......oooo......",
    "....ooWWWWoo....", "...oWWWWWWWWo...", "..oWWWWWWWWWWoo.", ".oWWWWWWWWWWWWWo",
    ".oWWWWWWWWWWWWWo", "oWWWWWWWWWWWWWWWo"[:16], "oWWWWWWWWWWWWWWW", "ocWWWWWWWWWWWWWc",
    ".occWWWWWWWWWcco", "..oocccccccccoo.", "....oooooooooo..", "................",
]

FIXED = {
    "R": hexrgb("d8323c"), "V": hexrgb("6a3aa8"), "Y": hexrgb("f6d040"), "W": hexrgb("f4f6fa"), "k": hexrgb("20182c"),
    "C": hexrgb("7ae0f0"), "c": hexrgb("c8f8ff"),
    "b": hexrgb("2f78d8", 150), "B": hexrgb("9ccaf8", 170),
    "q": hexrgb("d8b070"), "Q": hexrgb("b0864a"), "s": hexrgb("8a6234"), "S": hexrgb("c89c5a"),
}

# ---------------------------------------------------------------- materials: colours (o d m l h x, surface G g w) and pieces
MATS = {
    "grass": dict(fill="dirt", top="grass", cols="3a2414 6b4423 8a5a2f a8743e c28f55 9a9aa6", topc="2e6b1f 4a9a2c 86d04a",
                  decor=["bush_l", "bush_r", "tuft", "flower", "rock", "fence", "sign", "mushroom", "tuft"]),
    "desert": dict(fill="sand", top="sand", cols="7a4c1c b8823a d6a656 e8c274 f6dc9c a86a30", topc="c4923c e6bc6c fff0c4",
                   decor=["rock", "tuft", "sign", "skull", "rock", "fence", "tuft", "bush_l", "bush_r"]),
    "snow": dict(fill="ice", top="snow", cols="23305e 4e6aa6 7a98cc a6c2ea dcecff 5a78b0", topc="9ab4dc d8e8f8 ffffff",
                 decor=["crystal", "rock", "fence", "sign", "tuft", "crystal", "bush_l", "bush_r", "rock"]),
    "cave": dict(fill="stone", top="moss", cols="1c1c26 444456 666679 8a8aa0 b0b0c6 8a8aa0", topc="34552a 568038 88ae52",
                 decor=["crystal", "rock", "mushroom", "skull", "chain", "crystal", "lamp", "rock", "tuft"]),
    "castle": dict(fill="brick", top="cap", cols="2a1e22 5a4a50 7c6c70 9e8e90 c4b6b4 6a5a5e", topc="8c8088 b4aab0 dcd4d8",
                   decor=["window", "banner", "chain", "lamp", "skull", "window", "grate", "banner", "chain"]),
    "metal": dict(fill="metal", top="hazard", cols="161c26 3a4656 5a6a7e 8494a8 bcc8d6 2a323e", topc="1e1e24 e0b820 fff080",
                  decor=["pipe", "grate", "lamp", "chain", "pipe", "grate", "sign", "chain", "lamp"]),
    "wood": dict(fill="wood", top="plank", cols="3c2212 6e4020 925a2e b47a42 d49c60 4c2c16", topc="7a4a22 b07a44 e0b07a",
                 decor=["fence", "sign", "lamp", "tuft", "chain", "fence", "tuft", "rock", "lamp"]),
    "redbrick": dict(fill="brick", top="cap", cols="3a1410 7a2a1e a8442e c8644a e8947a 5a1e16", topc="8a7a74 b8aaa4 e4dcd8", decor=["window"]),
    "bluebrick": dict(fill="brick", top="cap", cols="121a3a 24407a 3a62aa 5a86cc 94b8ec 1c2c5a", topc="7a8aa8 a8b8d4 dce6f4", decor=["window"]),
    "greybrick": dict(fill="cracked", top="cap", cols="24222a 4c4854 6e6a78 94909e c0bcc8 3a3842", topc="7a7884 a6a4b0 d6d4dc", decor=["chain"]),
    "sandbrick": dict(fill="brick", top="cap", cols="5e3a16 9a6a2e c0904a d8ae66 f0d494 7a5222", topc="b08a50 d8b478 f6e2b0", decor=["skull"]),
    "crate": dict(fill="wood", top="plank", cols="3c2212 6e4020 925a2e b47a42 d49c60 4c2c16", topc="7a4a22 b07a44 e0b07a", decor=["fence"]),
    "iceblock": dict(fill="block", top="snow", cols="1e3c6e 4a7ab8 78aee0 a8d4f4 e4f6ff 2a5290", topc="9ab4dc d8e8f8 ffffff", decor=["crystal"]),
}

TERRAIN = [["grass", "desert", "snow"], ["cave", "castle", "metal"]]
BLOCKS = ["redbrick", "bluebrick", "greybrick", "sandbrick", "crate", "iceblock"]


def material(tx, ty):
    """The material of a cell, by the sheet's regions."""
    if ty < 16 and tx < 30:
        return TERRAIN[ty // 8][tx // 10]
    if ty < 8:
        return "wood"
    if ty < 16:
        return "castle"
    if ty < 28 and tx < 24:
        return BLOCKS[tx // 4]
    if ty < 28:
        return "cave"
    if tx < 16:
        return "decor"
    return "metal"


def region(tx, ty):
    return (material(tx, ty), tx // 10 if ty < 16 and tx < 30 else (tx // 4 if ty < 28 and tx < 24 else 9), ty // 8 if ty < 16 else ty // 28 + 2)


def letter(tx, ty):
    if 0 <= tx < 40 and 0 <= ty < 40:
        return COLLISION[ty][tx]
    return ""


def partner(tx, ty):
    """The letter of the two-cell slope whose right half this cell is, or ''."""
    if letter(tx, ty) == "A" and letter(tx - 1, ty) in "IJMN" and region(tx - 1, ty) == region(tx, ty):
        return letter(tx - 1, ty)
    return ""


def shape(kind, x, y, right):
    """True where a slope cell is filled (the collision shapes of the slope objects)."""
    X = x + (16 if right else 0)
    r = y
    return {
        "I": 30 - 2 * r <= X, "J": X <= 1 + 2 * r, "K": 15 - r <= x, "L": x <= r,
        "M": X >= 2 * r, "N": X <= 31 - 2 * r, "O": x >= r, "P": x <= 15 - r,
    }[kind]


def solid_like(tx, ty):
    """Cells whose bottom edge is filled: a surface below them is covered."""
    if material(tx, ty) == "decor":
        return False
    c = letter(tx, ty)
    return c in "BGHIJKLMNOP" or partner(tx, ty) != ""


class Palette:
    def __init__(self, mat, dark=0.0):
        m = MATS[mat]
        keys = "odmlhx"
        self.c = {k: hexrgb(v) for k, v in zip(keys, m["cols"].split())}
        self.c.update({k: hexrgb(v) for k, v in zip("Ggw", m["topc"].split())})
        if dark:
            shade = hexrgb("141428")
            self.c = {k: mix(v, shade, dark) for k, v in self.c.items()}
        for k, v in FIXED.items():
            self.c.setdefault(k, v)


def draw_template(cv, ox, oy, rows, pal, mask=None):
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in "._" or (mask and not mask(x, y)):
                continue
            c = pal.c.get(ch)
            if c:
                cv.put(ox + x, oy + y, c)


def draw_solid(cv, ox, oy, tx, ty, mat, pal, mask=None, surface=True, edges=True):
    m = MATS[mat]
    fill = FILL[m["fill"]]
    ok = mask or (lambda x, y: True)
    draw_template(cv, ox, oy, fill, pal, ok)
    same = lambda dx, dy: region(tx + dx, ty + dy) == region(tx, ty)
    top_open = not (solid_like(tx, ty - 1) and same(0, -1))
    band = TOP[m["top"]]
    for x in range(16):
        top = next((y for y in range(16) if ok(x, y)), None)
        if top is None:
            continue
        if surface and (top > 0 or top_open):
            for d, brow in enumerate(band):
                ch = brow[x]
                if ch != "_" and ok(x, top + d) and top + d < 16:
                    cv.put(ox + x, oy + top + d, pal.c[ch])
    if not edges:
        return
    if ty < 16 and tx < 30 and tx % 10 > 2:
        return
    for y in range(16):
        if not (solid_like(tx - 1, ty) and same(-1, 0)) and ok(0, y) and not (surface and top_open and y < 3):
            cv.put(ox, oy + y, pal.c["o"])
            if ok(1, y):
                cv.put(ox + 1, oy + y, pal.c["d"])
        if not (solid_like(tx + 1, ty) and same(1, 0)) and ok(15, y) and not (surface and top_open and y < 3):
            cv.put(ox + 15, oy + y, pal.c["o"])
            if ok(14, y):
                cv.put(ox + 14, oy + y, pal.c["d"])
    if not (letter(tx, ty + 1) in "BGHC" and same(0, 1)) and mask is None:
        for x in range(16):
            cv.put(ox + x, oy + 15, pal.c["o"])
            cv.put(ox + x, oy + 14, pal.c["d"])


def draw_underside(cv, ox, oy, pal, mask):
    for x in range(16):
        bottom = next((y for y in range(15, -1, -1) if mask(x, y)), None)
        if bottom is None:
            continue
        cv.put(ox + x, oy + bottom, pal.c["o"])
        if bottom > 0:
            cv.put(ox + x, oy + bottom - 1, pal.c["d"])


def draw_ledge(cv, ox, oy, tx, ty, mat, pal):
    m = MATS[mat]
    if m["top"] == "plank":
        draw_template(cv, ox, oy, BRIDGE, pal)
    else:
        band = TOP[m["top"]]
        fill = FILL[m["fill"]]
        for y, row in enumerate(LEDGE):
            for x, ch in enumerate(row):
                if ch == "T":
                    b = band[y][x]
                    ch = b if b != "_" else fill[y][x]
                if ch in "._":
                    continue
                cv.put(ox + x, oy + y, pal.c[ch])
    # rounded ends where the ledge stops
    terrain = ty < 16 and tx < 30
    left_end = (tx % 10, ty % 8) == (8, 0) if terrain else letter(tx - 1, ty) != "C"
    right_end = (tx % 10, ty % 8) == (9, 0) if terrain else letter(tx + 1, ty) != "C"
    if left_end:
        for (x, y) in ((0, 0), (0, 1), (1, 0), (0, 5), (0, 6), (1, 6), (0, 4)):
            cv.put(ox + x, oy + y, (0, 0, 0, 0))
        for y in range(2, 5):
            cv.put(ox, oy + y, pal.c["o"])
    if right_end:
        for (x, y) in ((15, 0), (15, 1), (14, 0), (15, 5), (15, 6), (14, 6), (15, 4)):
            cv.put(ox + x, oy + y, (0, 0, 0, 0))
        for y in range(2, 5):
            cv.put(ox + 15, oy + y, pal.c["o"])


# Background pieces of the A-only block (rows 28 to 39, columns 0 to 15), by row pair.
DECOR_ROWS = [
    ("water", None), ("quicksand", None), ("cloud", None), ("grass", ["bush_l", "bush_r", "tuft", "flower", "mushroom", "rock", "fence", "sign"]),
    ("castle", ["window", "banner", "chain", "lamp", "skull", "grate", "post", "sconce"]),
    ("dark", ["sandbrick", "bluebrick", "redbrick", "greybrick", "crate", "iceblock", "wood", "metal"]),
]


def draw_back(cv, ox, oy, tx, ty, mat, top):
    """A darkened back-wall cell of a material, for the back tile layer."""
    pal = Palette(mat, dark=0.42)
    draw_template(cv, ox, oy, FILL[MATS[mat]["fill"]], pal)
    if top and MATS[mat]["top"] != "hazard":
        for d, brow in enumerate(TOP[MATS[mat]["top"]]):
            for x, ch in enumerate(brow):
                if ch != "_":
                    cv.put(ox + x, oy + d, pal.c[ch])


CLOUD_PUFFS = [(12, 21, 9), (27, 14, 12), (42, 12, 10), (53, 20, 9), (36, 21, 10), (20, 22, 9)]


def cloud_inside(X, Y):
    if not (0 <= X < 64 and 0 <= Y < 30):
        return False
    return any((X - cx) ** 2 + (Y - cy) ** 2 <= r * r for cx, cy, r in CLOUD_PUFFS) and Y <= 28


def cloud_pixel(X, Y):
    if not cloud_inside(X, Y):
        return None
    if not all(cloud_inside(X + dx, Y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
        return hexrgb("8aa4cc")
    if not cloud_inside(X, Y + 3) or not cloud_inside(X - 2, Y + 2):
        return hexrgb("c8daf0")
    return FIXED["W"]


def draw_decor_block(cv, ox, oy, tx, ty):
    pair, sub = DECOR_ROWS[(ty - 28) // 2]
    top = (ty - 28) % 2 == 0
    if pair == "water":
        draw_template(cv, ox, oy, WATER_TOP if top else WATER, Palette("snow"))
        if tx >= 8:  # murky water
            for y in range(16):
                for x in range(16):
                    c = cv.get(ox + x, oy + y)
                    if c[3]:
                        cv.put(ox + x, oy + y, (c[0] // 2 + 10, c[1] // 2 + 70, c[2] // 2 + 30, c[3]))
    elif pair == "quicksand":
        draw_template(cv, ox, oy, QUICKSAND_TOP if top else QUICKSAND, Palette("desert"))
        if tx % 4 == 1 and not top:
            cv.put(ox + 5, oy + 6, FIXED["S"])
    elif pair == "cloud":
        # four-cell clouds, two rows high, cut from one puffy shape
        X0, Y0 = (tx % 4) * 16, (0 if top else 16)
        for y in range(16):
            for x in range(16):
                c = cloud_pixel(X0 + x, Y0 + y)
                if c:
                    cv.put(ox + x, oy + y, c)
    elif pair == "dark":
        draw_back(cv, ox, oy, tx, ty, sub[tx // 2], top and tx % 2 == 0)
    else:
        name = sub[tx // 2]
        pal = Palette("grass" if pair == "grass" else "castle")
        if name in ("post", "sconce"):
            pal = Palette("metal")
        if pair == "castle" and not top:
            draw_back(cv, ox, oy, tx, ty, "castle", False)
        draw_template(cv, ox, oy, DECOR[name], pal)


def draw_cell(cv, tx, ty):
    ox, oy = tx * 16, ty * 16
    ch = letter(tx, ty)
    mat = material(tx, ty)
    if mat == "decor":
        draw_decor_block(cv, ox, oy, tx, ty)
        return
    pal = Palette(mat)
    p = partner(tx, ty)
    if p in "IJ" and p:
        draw_solid(cv, ox, oy, tx, ty, mat, pal, lambda x, y: shape(p, x, y, True))
    elif p in "MN" and p:
        m = lambda x, y: shape(p, x, y, True)
        draw_solid(cv, ox, oy, tx, ty, mat, pal, m, surface=False, edges=False)
        draw_underside(cv, ox, oy, pal, m)
    elif ch in "IJKL":
        draw_solid(cv, ox, oy, tx, ty, mat, pal, lambda x, y: shape(ch, x, y, False))
    elif ch in "MNOP":
        m = lambda x, y: shape(ch, x, y, False)
        draw_solid(cv, ox, oy, tx, ty, mat, pal, m, surface=False, edges=False)
        draw_underside(cv, ox, oy, pal, m)
    elif ch == "B":
        draw_solid(cv, ox, oy, tx, ty, mat, pal, surface=mat not in BLOCKS, edges=mat not in BLOCKS)
        if mat in BLOCKS:
            variant = (ty - 16) // 4
            if variant == 1:
                draw_template(cv, ox, oy, FILL["block"], pal)
            elif variant == 2 and MATS[mat]["fill"] == "brick":
                draw_template(cv, ox, oy, FILL["cracked"], pal)
            elif variant == 2:
                draw_back(cv, ox, oy, tx, ty, mat, False)
                for y in range(16):
                    cv.put(ox + y, oy + y, pal.c["o"])
                    cv.put(ox + 15 - y, oy + y, pal.c["o"])
    elif ch == "C":
        draw_ledge(cv, ox, oy, tx, ty, mat, pal)
    elif ch == "D":
        mp = Palette("metal" if ty >= 27 else "wood")
        draw_template(cv, ox, oy, NET if ty >= 27 else LADDER, mp)
    elif ch in "GH":
        mp = Palette("metal")
        rows = SPIKES if ch == "G" else SPIKES[::-1]
        draw_template(cv, ox, oy, rows, mp)
    else:
        draw_plain(cv, ox, oy, tx, ty, mat, pal)


def draw_plain(cv, ox, oy, tx, ty, mat, pal):
    """A cell without collision inside a material's region: back wall or a decoration."""
    lx, ly = tx % 10, ty % 8
    if ty < 16 and tx < 30:
        if (ly == 1 and 3 <= lx <= 7) or (ly == 4 and 3 <= lx <= 5):
            draw_back(cv, ox, oy, tx, ty, mat, True)
            return
        if ly == 2 or (5 <= ly <= 6 and 3 <= lx <= 5) or (lx, ly) == (1, 5):
            draw_back(cv, ox, oy, tx, ty, mat, False)
            return
    if is_back(tx, ty):
        # outside the terrain groups most free cells are back wall, the rest decorations
        draw_back(cv, ox, oy, tx, ty, mat, not is_back(tx, ty - 1) or region(tx, ty - 1) != region(tx, ty))
        return
    decor = MATS[mat]["decor"]
    name = decor[(tx * 7 + ty * 3) % len(decor)]
    if ty < 16 and tx < 30 and ly == 7:
        name = decor[(lx - 1) % len(decor)]
    if name in ("bush_l", "bush_r"):
        name = "bush_l" if letter(tx + 1, ty) == "A" and not partner(tx + 1, ty) else "tuft"
        if letter(tx - 1, ty) == "A" and DECOR_CHOICE.get((tx - 1, ty)) == "bush_l":
            name = "bush_r"
    DECOR_CHOICE[(tx, ty)] = name
    if not (ty < 16 and tx < 30):
        draw_back(cv, ox, oy, tx, ty, mat, False)
    draw_template(cv, ox, oy, DECOR[name], pal)


DECOR_CHOICE = {}


def is_back(tx, ty):
    """Free cells outside the terrain groups that show back wall rather than a decoration."""
    if not (0 <= tx < 40 and 0 <= ty < 40) or (ty < 16 and tx < 30) or material(tx, ty) == "decor":
        return False
    return letter(tx, ty) == "A" and not partner(tx, ty) and (tx * 7 + ty * 5 + (tx * ty) % 4) % 3 != 0


def build():
    cv = Canvas(640, 640)
    for ty in range(40):
        for tx in range(40):
            draw_cell(cv, tx, ty)
    return cv


def main():
    cv = build()
    path = os.path.join(ART_DIR, "bg_tiles.pal")
    n = write_pal(cv, path, "bg_tiles: level tile set, 40 x 40 cells of 16 px (made by tools/art/tileset.py)")
    set_art("bg_tiles", "pal:bg_tiles.pal")
    if "--png" in sys.argv:
        write_png(cv, sys.argv[sys.argv.index("--png") + 1], 2)
    print("bg_tiles.pal: %d colours" % n)


if __name__ == "__main__":
    main()
