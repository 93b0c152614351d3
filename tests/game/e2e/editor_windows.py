#!/usr/bin/env python3
"""The editor's catalogue windows as a user works with them, in a real window on the current X
display, driven by xdotool: New Level "Test"; a coin from the item window, a mushroom modifier from
the modifier window and a question block from the block window into one cell, a door from the warp
window, and the typed text Hello as a text modifier, each clicked into the section; Save. The level
file then holds each of them in its map at its cell. (The modifier goes into the cell before the
block: a placed question block shimmers, so its cell has no still look to tell a placed entry by.)

Usage: editor_windows.py PROGRAM REFERENCES DATA_HOME (as road.py, whose window handling it uses)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road as r  # noqa: E402

# Toolbar buttons: button i at x 13 + 24 i, y 7.
ITEM, BLOCK, WARP, MODIFIER = ((13 + 24 * i + 5, 12) for i in (2, 3, 5, 6))
TEXT_TAB = (325 + 5, 39 + 5)
TEXT_MODIFIER = (13 + 5, 63 + 5)
# The text page's message box, where the typed text shows.
MESSAGE_BOX = (55, 64, 330, 80)
COIN_CELL, BLOCK_CELL, DOOR_CELL, TEXT_CELL = (4, 8), (6, 8), (8, 8), (10, 8)
COIN_ICON, QUESTION_BLOCK_ICON, DOOR_ICON, MORVEL_ICON = 0, 0, 4, 0


def key(c):
    return "%d,%d" % c


def work(road):
    r.open_new_level(road)
    r.arm_and_place(road, ITEM, r.icon(COIN_ICON), [COIN_CELL])
    r.arm_and_place(road, MODIFIER, r.icon(MORVEL_ICON), [BLOCK_CELL])
    r.arm_and_place(road, BLOCK, r.icon(QUESTION_BLOCK_ICON), [BLOCK_CELL])
    r.arm_and_place(road, WARP, r.icon(DOOR_ICON), [DOOR_CELL])
    # The text page: Hello typed into the box, then "Text Modifier" arms it.
    looks = r.looks_of(road, [TEXT_CELL])
    r.open_window(road, MODIFIER)
    page = road.wait("the modifier window's first page", lambda: road.look(MESSAGE_BOX), 30)
    # The pointer stays on the tab, clear of the message box, while the page changes and text is typed.
    road.wait("the text page", lambda: road.differs(MESSAGE_BOX, page), 30,
              poke=lambda: road.click(*TEXT_TAB), poke_every=10.0)
    road.type_text("Hello", MESSAGE_BOX)
    r.choose_and_close(road, TEXT_MODIFIER)
    r.place(road, looks)
    return road.wait("Level/Test.json", road.level_file, 30, poke=lambda: road.click(*r.SAVE), poke_every=3.0)[1]


def check(text):
    faults = []
    try:
        main = json.loads(text)["Main"]
    except (ValueError, KeyError) as e:
        return ["Level/Test.json is no level (%s)" % e]
    want = [("OBJECTS", COIN_CELL, "Coin"), ("OBJECTS", BLOCK_CELL, "Question Block"),
            ("MARKERS", DOOR_CELL, "Door"), ("MODIFIERS", BLOCK_CELL, "Morvel"),
            ("MODIFIERS", TEXT_CELL, "TEXT:Hello")]
    for layer, c, value in want:
        got = (main.get(layer) or {}).get(key(c))
        if got != value:
            faults.append("%s at %s is %r, not %r" % (layer, key(c), got, value))
    for layer in ("OBJECTS", "MODIFIERS"):
        extra = set((main.get(layer) or {})) - {key(c) for lay, c, _ in want if lay == layer}
        if extra:
            faults.append("%s holds cells nobody placed: %s" % (layer, sorted(extra)))
    return faults


if __name__ == "__main__":
    r.run(work, lambda text, log: check(text))
