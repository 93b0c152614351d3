#!/usr/bin/env python3
"""Checks the asset tables under assets/ and the hand-written facts in tests/assets/facts.txt."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COUNTS = {"objects": 434, "sprites": 540, "backgrounds": 40, "sounds": 84, "paths": 1, "rooms": 5}
KEYS = {
    "objects": {"parent", "sprite", "mask", "depth", "visible", "solid", "persistent"},
    "sprites": {"w", "h", "frames", "xo", "yo", "bbox", "bboxmode", "mask", "art", "smooth", "transparent",
                "preload"},
    "backgrounds": {"w", "h", "art", "transparent", "smooth", "preload"},
    "sounds": {"kind", "group", "volume", "synth", "file"},
    "paths": {"kind", "closed", "precision", "points"},
}
ROOM_KEYS = {
    "room": {"w", "h", "speed", "persistent", "colour", "code", "caption", "views", "clearview",
             "cleardisplay", "showcolour"},
    "view": {"visible", "x", "y", "w", "h", "px", "py", "pw", "ph", "hborder", "vborder",
             "hspeed", "vspeed", "follow"},
    "background": {"visible", "fore", "name", "x", "y", "htile", "vtile", "hspeed", "vspeed",
                   "stretch"},
    "instance": {"x", "y", "code", "xscale", "yscale", "colour", "rotation"},
    "tile": {"x", "y", "left", "top", "w", "h", "depth", "xscale", "yscale", "colour"},
}
MASKS = {"precise", "rect", "rotrect", "ellipse", "diamond"}

errors = []


def fail(where, text):
    errors.append("%s: %s" % (where, text))


def records(path):
    """Yields (line number, positional fields, key/value dict) for each record of a file."""
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            pos, kv = [], {}
            for tok in line.split():
                if "=" in tok:
                    k, v = tok.split("=", 1)
                    if k in kv:
                        fail("%s:%d" % (path, n), "key %s given twice" % k)
                    kv[k] = v
                elif kv:
                    fail("%s:%d" % (path, n), "positional field %r after a key" % tok)
                else:
                    pos.append(tok)
            yield n, pos, kv


def as_int(where, value):
    try:
        return int(value)
    except ValueError:
        fail(where, "not a whole number: %r" % value)
        return 0


def read_table(kind):
    path = os.path.join(ROOT, "assets", kind + ".txt")
    rows, names = {}, {}
    for n, pos, kv in records(path):
        where = "%s:%d" % (path, n)
        if len(pos) != 2:
            fail(where, "expected INDEX NAME")
            continue
        idx = as_int(where, pos[0])
        name = pos[1]
        if idx in rows:
            fail(where, "index %d used twice" % idx)
        if name in names:
            fail(where, "name %s used twice" % name)
        for k in kv:
            if k not in KEYS[kind]:
                fail(where, "unknown key %s" % k)
        rows[idx] = (name, kv, where)
        names[name] = idx
    if sorted(rows) != list(range(len(rows))):
        missing = sorted(set(range(max(rows) + 1 if rows else 0)) - set(rows))
        fail(path, "indices are not contiguous from 0 (missing %s)" % missing[:10])
    if len(rows) != COUNTS[kind]:
        fail(path, "%d records, expected %d" % (len(rows), COUNTS[kind]))
    return rows, names


def check_ref(where, value, table, what):
    if value != "-" and value not in table:
        fail(where, "unknown %s %s" % (what, value))


def check_objects(objs, obj_names, spr_names):
    for idx, (name, kv, where) in objs.items():
        if not name.startswith("obj_"):
            fail(where, "object name without obj_: %s" % name)
        for k in KEYS["objects"]:
            if k not in kv:
                fail(where, "missing %s" % k)
        check_ref(where, kv.get("parent", "-"), obj_names, "parent object")
        check_ref(where, kv.get("sprite", "-"), spr_names, "sprite")
        check_ref(where, kv.get("mask", "-"), spr_names, "mask sprite")
        as_int(where, kv.get("depth", "0"))
        for flag in ("visible", "solid", "persistent"):
            if kv.get(flag) not in ("0", "1"):
                fail(where, "%s must be 0 or 1" % flag)
    # parent chains must end
    for idx, (name, kv, where) in objs.items():
        seen, cur = set(), name
        while cur != "-":
            if cur in seen:
                fail(where, "parent chain of %s loops" % name)
                break
            seen.add(cur)
            cur = objs[obj_names[cur]][1].get("parent", "-") if cur in obj_names else "-"


def check_sprites(sprs):
    for idx, (name, kv, where) in sprs.items():
        if not name.startswith("spr_"):
            fail(where, "sprite name without spr_: %s" % name)
        w, h = as_int(where, kv.get("w", "0")), as_int(where, kv.get("h", "0"))
        if w < 1 or h < 1:
            fail(where, "size must be at least 1 x 1")
        if as_int(where, kv.get("frames", "0")) < 1:
            fail(where, "frame count must be at least 1")
        box = kv.get("bbox", "").split(",")
        if len(box) != 4:
            fail(where, "bbox needs four numbers")
        else:
            l, t, r, b = (as_int(where, x) for x in box)
            if not (0 <= l <= r < w and 0 <= t <= b < h):
                fail(where, "bbox %s outside the %d x %d picture" % (kv["bbox"], w, h))
        if kv.get("mask", "rect") not in MASKS:
            fail(where, "unknown mask kind %s" % kv.get("mask"))
        if not kv.get("art", "").startswith(("gen:", "pal:")):
            fail(where, "art must be gen:FAMILY or pal:FILE")


def check_backgrounds(bgs):
    for idx, (name, kv, where) in bgs.items():
        if not name.startswith("bg_"):
            fail(where, "background name without bg_: %s" % name)
        if as_int(where, kv.get("w", "0")) < 1 or as_int(where, kv.get("h", "0")) < 1:
            fail(where, "size must be at least 1 x 1")
        if not kv.get("art", "").startswith(("gen:", "pal:")):
            fail(where, "art must be gen:FAMILY or pal:FILE")


def check_paths(paths):
    for idx, (name, kv, where) in paths.items():
        if not name.startswith("pth_"):
            fail(where, "path name without pth_: %s" % name)
        if kv.get("kind", "0") not in ("0", "1") or kv.get("closed", "0") not in ("0", "1"):
            fail(where, "kind and closed must be 0 or 1")
        if not 0 <= as_int(where, kv.get("precision", "4")) <= 8:
            fail(where, "precision must be 0 to 8")
        points = kv.get("points", "").split(",")
        for pt in points:
            parts = pt.split(":")
            if len(parts) not in (2, 3) or any(not re.fullmatch(r"-?\d+(\.\d+)?", x) for x in parts):
                fail(where, "a point is x:y or x:y:speed, not %r" % pt)


def check_sounds(snds):
    for idx, (name, kv, where) in snds.items():
        if kv.get("kind") not in ("sfx", "music"):
            fail(where, "kind must be sfx or music")
        if not kv.get("synth") and not kv.get("file"):
            fail(where, "a sound needs synth= or file=")


def read_rooms(obj_names, bg_names):
    rdir = os.path.join(ROOT, "assets", "rooms")
    files = sorted(f for f in os.listdir(rdir) if f.endswith(".txt"))
    rooms = []
    for i, fn in enumerate(files):
        path = os.path.join(rdir, fn)
        m = re.match(r"^(\d\d)_(rm_\w+)\.txt$", fn)
        if not m or int(m.group(1)) != i:
            fail(path, "room files are named NN_rm_name.txt, numbered from 00 in order")
        room = {"file": path, "instances": 0}
        for n, pos, kv in records(path):
            where = "%s:%d" % (path, n)
            kind = pos[0] if pos else ""
            if kind not in ROOM_KEYS:
                fail(where, "unknown record %r" % kind)
                continue
            for k in kv:
                if k not in ROOM_KEYS[kind]:
                    fail(where, "unknown key %s" % k)
            if kind == "room":
                if "name" in room:
                    fail(where, "one room record per file")
                room["name"] = pos[1] if len(pos) > 1 else ""
                room.update(kv)
                if m and room["name"] != m.group(2):
                    fail(where, "room name differs from the file name")
            elif "name" not in room:
                fail(where, "the room record comes first")
            elif kind == "view":
                check_ref(where, kv.get("follow", "-"), obj_names, "object")
            elif kind == "background":
                check_ref(where, kv.get("name", "-"), bg_names, "background")
            elif kind == "instance":
                room["instances"] += 1
                check_ref(where, pos[1] if len(pos) > 1 else "?", obj_names, "object")
            elif kind == "tile":
                check_ref(where, pos[1] if len(pos) > 1 else "?", bg_names, "background")
        if "name" not in room:
            fail(path, "no room record")
        rooms.append(room)
    if len(rooms) != COUNTS["rooms"]:
        fail(rdir, "%d rooms, expected %d" % (len(rooms), COUNTS["rooms"]))
    return rooms


def check_facts(tables, rooms):
    objs, sprs, bgs, snds, paths = tables
    fields = {
        "object": (objs, {"parent": "parent", "sprite": "sprite", "mask": "mask", "depth": "depth",
                          "visible": "visible", "solid": "solid", "persistent": "persistent"}),
        "sprite": (sprs, {"width": "w", "height": "h", "frames": "frames", "xorigin": "xo",
                          "yorigin": "yo", "bbox": "bbox", "mask": "mask"}),
        "background": (bgs, {"width": "w", "height": "h"}),
        "sound": (snds, {"kind": "kind"}),
        "path": (paths, {"kind": "kind", "closed": "closed", "precision": "precision", "points": "points"}),
    }
    room_fields = {"width": "w", "height": "h", "speed": "speed", "colour": "colour"}
    path = os.path.join(ROOT, "tests", "assets", "facts.txt")
    count = 0
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, n)
            count += 1
            if len(line) == 3 and line[0] == "count":
                line = [line[0], line[1], "value", line[2]]
            if len(line) != 4:
                fail(where, "expected KIND NAME FIELD VALUE")
                continue
            kind, name, field, want = line
            if kind == "count":
                got = {"objects": len(objs), "sprites": len(sprs), "backgrounds": len(bgs),
                       "sounds": len(snds), "paths": len(paths), "rooms": len(rooms)}.get(name)
            elif kind == "room":
                if name.isdigit():
                    got = rooms[int(name)].get("name") if int(name) < len(rooms) else None
                else:
                    room = next((r for r in rooms if r.get("name") == name), None)
                    if room is None:
                        fail(where, "no room %s" % name)
                        continue
                    got = str(room["instances"]) if field == "instances" else room.get(room_fields.get(field, "?"))
            elif kind in fields:
                table, keys = fields[kind]
                idx = next((i for i, row in table.items() if row[0] == name), None)
                if idx is None:
                    fail(where, "no %s %s" % (kind, name))
                    continue
                if field == "index":
                    got = str(idx)
                elif field in keys:
                    got = table[idx][1].get(keys[field])
                    if field == "mask" and kind == "sprite" and got is None:
                        got = "rect"
                else:
                    fail(where, "unknown field %s" % field)
                    continue
            else:
                fail(where, "unknown kind %s" % kind)
                continue
            if str(got) != want:
                fail(where, "%s %s %s is %s, the table says %s" % (kind, name, field, want, got))
    return count


def geometry_agrees(want, got):
    """A stated value against the table's: "-" is unstated, ">=N" a lower bound, a box may state some sides."""
    if want == "-":
        return True
    if want.startswith(">="):
        return got.isdigit() and int(got) >= int(want[2:])
    if "," in want:
        sides = got.split(",")
        return len(sides) == 4 and all(w in ("-", g) for w, g in zip(want.split(","), sides))
    return want == got


def check_geometry(sprs):
    """tests/assets/sprite_geometry.txt against sprites.txt: NAME W H FRAMES XO YO BOX MASK per line."""
    path = os.path.join(ROOT, "tests", "assets", "sprite_geometry.txt")
    by_name = {row[0]: row[1] for row in sprs.values()}
    count = 0
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, n)
            if len(line) != 8:
                fail(where, "expected NAME W H FRAMES XO YO BOX MASK")
                continue
            name, *want = line
            if name not in by_name:
                fail(where, "no sprite %s" % name)
                continue
            kv = by_name[name]
            got = [kv.get("w", ""), kv.get("h", ""), kv.get("frames", ""), kv.get("xo", ""), kv.get("yo", ""),
                   kv.get("bbox", ""), "precise" if kv.get("mask") == "precise" else "-"]
            for field, w, g in zip(("width", "height", "frames", "x origin", "y origin", "box", "mask"), want, got):
                if field == "mask" and w == "-":
                    continue
                if not geometry_agrees(w, g):
                    fail(where, "sprite %s %s is %s, the table says %s" % (name, field, w, g))
            count += 1
    return count


def main():
    objs, obj_names = read_table("objects")
    sprs, spr_names = read_table("sprites")
    bgs, bg_names = read_table("backgrounds")
    snds, _ = read_table("sounds")
    paths, _ = read_table("paths")
    check_objects(objs, obj_names, spr_names)
    check_sprites(sprs)
    check_backgrounds(bgs)
    check_sounds(snds)
    check_paths(paths)
    rooms = read_rooms(obj_names, bg_names)
    facts = check_facts((objs, sprs, bgs, snds, paths), rooms)
    shapes = check_geometry(sprs)
    for e in errors:
        print(e)
    if errors:
        print("%d problem(s)" % len(errors))
        return 1
    print("tables ok: %d objects, %d sprites, %d backgrounds, %d sounds, %d paths, %d rooms; %d facts and %d sprite "
          "shapes agree" % (len(objs), len(sprs), len(bgs), len(snds), len(paths), len(rooms), facts, shapes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
