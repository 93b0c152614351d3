#!/usr/bin/env python3
# Regenerates every palette picture and points sprites.txt at them; the editor icons come last, built from the rest.
import sys

sys.dont_write_bytecode = True

import palart as P


def main():
    import enemies
    import enemies2
    import font
    import items
    import masks
    import objects
    import players
    import scenery

    updates = dict(players.build())
    updates.update(font.build())
    for module in (objects, enemies, enemies2, scenery, masks, items):
        updates.update(module.build())
    P.set_art(updates)
    # the icon sheets read the pictures written above through sprites.txt
    import editor
    editor.TABLE = P.sprite_table()
    P.set_art(editor.build())
    print("%d sprites drawn" % len(set(updates) | set(editor.UPDATES)))


if __name__ == "__main__":
    main()
