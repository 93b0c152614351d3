#!/usr/bin/env python3
"""The main road as a user walks it, in a real window on the current X display, driven by xdotool:
main menu, New Level "Test", a ledge of three tiles, the player's start, the goal and a goomba placed
in the editor, Save, Play, a jump, Enter, "Return to Editor", Save again; Play again, off the ledge's
right end to a death and the restart, then left to the goal. The level
file in the save area holds those entries after both saves. The program runs with its sound on
SDL's null audio device.

Usage: road.py PROGRAM REFERENCES DATA_HOME (the program's XDG_DATA_HOME)
REFERENCES holds the game's own pictures of the main menu, the New Level dialog and the editor
(game_shots), compared with the window's header to know where the program is. Every input waits for
what the window shows after it (a window opened or closed, a typed letter, a placed entry, the banner)
before the next one: a busy machine may take long over a step, but no input falls in the same step as
the one before it. Every wait polls the window until its condition holds or its time runs out; the
results are checked once.
"""
import ctypes
import glob
import json
import os
import struct
import subprocess
import sys
import time
import zlib

START = time.monotonic()
VIEW_W, VIEW_H = 384, 216

def white(rgb):
    return min(rgb) >= 200


def highlighted(rgb):
    """A pixel of the game's highlight colour (248, 192, 40) as its font draws it: warm and bright."""
    r, g, b = rgb
    return r >= 120 and g >= 80 and b <= 90 and r - b >= 80


# ---------------------------------------------------------------- pictures

def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, "rb").read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError("%s: only 8-bit RGB(A) PNG without interlacing" % path)
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            corner = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


class Screen:
    """Reads a window's pixels through Xlib."""

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]

    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(self.XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        # A window resized between its measure and its read answers BadMatch: the read then gives None
        # (and is tried again) instead of Xlib's default handler ending the walk.
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.on_error = handler(lambda display, event: 0)
        self.x.XSetErrorHandler.restype = ctypes.c_void_p
        self.x.XSetErrorHandler.argtypes = [handler]
        self.x.XSetErrorHandler(self.on_error)
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")

    def grab(self, window, width, height):
        """The window's pixels as a function (x, y) -> (r, g, b), or None when it cannot be read."""
        image = self.x.XGetImage(self.display, window, 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image:
            return None
        im = image.contents
        if im.bits_per_pixel != 32:
            raise RuntimeError("a 24-bit display with 32-bit pixels is needed")
        size = im.bytes_per_line * im.height
        buf = ctypes.string_at(im.data, size)
        per_line = im.bytes_per_line
        self.x.XFree(im.data)
        self.x.XFree(image)

        def pixel(x, y):
            b, g, r = buf[y * per_line + 4 * x:y * per_line + 4 * x + 3]
            return r, g, b
        return pixel


# ---------------------------------------------------------------- the program and its window

def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True).stdout.strip()


class Road:
    def __init__(self, program, references, save_area):
        self.references, self.refs = references, None
        self.save_area = save_area
        # Sound on: the mixer runs and plays every sound into SDL's null device.
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self.log = os.path.join(save_area, "program.log")
        # The mixer's lines go to the debug console, which a windowed run prints only with -debugoutput.
        debug = os.path.join(save_area, "debug.log")
        with open(self.log, "wb") as out:
            self.proc = subprocess.Popen([program, "-debugoutput", debug], stdout=out, stderr=subprocess.STDOUT,
                                         env=env)
        self.screen = Screen()
        self.pointer, self.shown = None, False
        self.window = self.wait("the program's window", self.find_window, 60)
        self.measure()

    def measure(self):
        """The window's size and scale: the game sizes its window after it opens, by the display."""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        self.scale = max(1, self.width // VIEW_W)

    def find_window(self):
        if self.proc.poll() is not None:
            raise RuntimeError("the program ended with %d before its window showed" % self.proc.returncode)
        found = xdotool("search", "--onlyvisible", "--pid", self.proc.pid).split()
        return found[0] if found else None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()

    def wait(self, what, condition, seconds, poke=None, poke_every=0.0, poked_now=False):
        """Polls `condition` until it gives a true value; `poke` runs between polls, at most once in
        `poke_every` seconds (the first time at once, unless `poked_now` says it was just given)."""
        end = time.monotonic() + seconds
        poked = time.monotonic() if poked_now else 0.0
        while time.monotonic() < end:
            if self.proc.poll() is not None and what != "the program's window":
                raise RuntimeError("the program ended with %d while waiting for %s" % (self.proc.returncode, what))
            got = condition()
            if got:
                print("%5.1fs reached: %s" % (time.monotonic() - START, what), flush=True)
                return got
            if poke and time.monotonic() - poked >= poke_every:
                poke()
                poked = time.monotonic()
            time.sleep(0.15)
        self.keep_picture(what)
        levels = glob.glob(os.path.join(self.save_area, "*", "Level", "*"))
        raise RuntimeError("timed out waiting for %s (level files: %s)" % (what, [os.path.basename(f) for f in levels]))

    def keep_picture(self, what):
        """The window as it was at a failed wait, as a PPM file in ZB_ROAD_PICTURES when that is set."""
        folder = os.environ.get("ZB_ROAD_PICTURES")
        pixel = self.grab() if folder and self.proc.poll() is None else None
        if pixel is None:
            return
        name = os.path.join(folder, "".join(ch if ch.isalnum() else "_" for ch in what) + ".ppm")
        with open(name, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(bytes(v for y in range(self.height) for x in range(self.width) for v in pixel(x, y)))
        print("the window at that moment: %s" % name)

    # ---- input, in room coordinates of the view (the view stays at the room's top-left here)
    def move(self, x, y):
        xdotool("mousemove", "--window", self.window, int(x * self.scale + self.scale // 2),
                int(y * self.scale + self.scale // 2))
        self.pointer = (x, y)
        self.shown = False  # until the window is seen to draw the cursor there

    def press(self):
        """The left button down and up where the pointer is."""
        xdotool("mousedown", "--window", self.window, 1)
        time.sleep(0.15)
        xdotool("mouseup", "--window", self.window, 1)
        time.sleep(0.15)

    def click(self, x, y):
        """Moves the pointer and presses once the window draws the game's cursor at its new place and no
        longer at its old one: a press that fell in the step of the move would act where the pointer
        was before. (Both places are watched: one of them may hold something animated. The old one only
        when the cursor was seen there: a move not yet shown changes nothing there.)"""
        boxes = [(x - 4, y - 4, x + 5, y + 5)]
        old = self.pointer
        if old and self.shown and max(abs(old[0] - x), abs(old[1] - y)) > 8:
            boxes.append((old[0] - 4, old[1] - 4, old[0] + 5, old[1] + 5))
        before = [self.look(b) for b in boxes]
        self.move(x, y)
        end = time.monotonic() + 15
        while None not in before and time.monotonic() < end:
            if all(self.differs(b, l) for b, l in zip(boxes, before)):
                self.shown = True
                break
            time.sleep(0.05)
        self.press()

    def key(self, *keys):
        """Each key pressed and held long enough to be seen by a slow frame."""
        for k in keys:
            self.hold(k, 0.12)
            time.sleep(0.1)

    def type_char(self, ch):
        keys = ["shift", ch.lower()] if ch.isupper() else [ch]
        for k in keys:
            xdotool("keydown", "--window", self.window, k)
            time.sleep(0.05)
        time.sleep(0.15)
        for k in reversed(keys):
            xdotool("keyup", "--window", self.window, k)
            time.sleep(0.05)

    def type_text(self, text, box):
        """Key by key; after each key, waits until the text shown in the box (room coordinates) has
        changed, so that two keys never fall in one step (the text entry reads one key a step). A key
        that showed nothing for long is pressed again: it was lost."""
        for ch in text:
            before = self.wait("the text box", lambda: self.look(box), 30)
            self.wait("%r typed" % ch, lambda: self.text_changed(box, before), 30,
                      poke=lambda: self.type_char(ch), poke_every=10.0)

    def hold_until(self, key, what, condition, seconds):
        """Holds the key down until the window shows `condition`. It is let go and pressed again every
        few seconds: a room's start may forget a key held through it, and no key repeats here."""
        def press_again():
            xdotool("keyup", "--window", self.window, key)
            xdotool("keydown", "--window", self.window, key)
        try:
            return self.wait(what, condition, seconds, poke=press_again, poke_every=5.0)
        finally:
            xdotool("keyup", "--window", self.window, key)

    def hold(self, key, seconds):
        xdotool("keydown", "--window", self.window, key)
        time.sleep(seconds)
        xdotool("keyup", "--window", self.window, key)

    # ---- what the window shows
    def grab(self):
        """The window's pixels, or None while its size is no whole multiple of the view."""
        self.measure()
        if self.width != VIEW_W * self.scale or self.height != VIEW_H * self.scale:
            return None
        return self.screen.grab(int(self.window), self.width, self.height)

    def look(self, box):
        """The window's pixels in the box (room coordinates), or None while they cannot be read."""
        pixel = self.grab()
        if pixel is None:
            return None
        x0, y0, x1, y1 = box
        return [pixel(x * self.scale + self.scale // 2, y * self.scale + self.scale // 2)
                for y in range(y0, y1) for x in range(x0, x1)]

    def differs(self, box, before, share=0.05):
        """More than `share` of the box's pixels differ from `before`, an earlier look of it. (A tile
        far from the pointer's light is drawn dark on a dark background: small differences count.)"""
        now = self.look(box)
        if now is None:
            return False
        changed = sum(1 for a, b in zip(now, before) if max(abs(p - q) for p, q in zip(a, b)) > 12)
        return changed > share * len(now)

    def text_changed(self, box, before):
        """The white pixels of the box (the text the font draws) are no longer those of `before`."""
        now = self.look(box)
        return now is not None and [white(p) for p in now] != [white(p) for p in before]

    def matches(self, ref, boxes, tolerance=0.05):
        """The window's pixels in the boxes (room coordinates) look like the reference's."""
        pixel = self.grab()
        if pixel is None:
            return False
        _, _, rows = self.reference(ref)
        total = differing = 0
        for x0, y0, x1, y1 in boxes:
            for y in range(y0, y1):
                for x in range(x0, x1):
                    got = pixel(x * self.scale + self.scale // 2, y * self.scale + self.scale // 2)
                    want = rows[y][x]
                    total += 1
                    if max(abs(a - b) for a, b in zip(got, want)) > 48:
                        differing += 1
        return differing <= tolerance * total

    def reference(self, name):
        """A picture of the game's own; they are taken while the program starts (REFERENCES/done
        marks the end, REFERENCES/failed a failure)."""
        if self.refs is None:
            done, failed = (os.path.join(self.references, f) for f in ("done", "failed"))
            end = time.monotonic() + 180
            while not os.path.exists(done):
                if os.path.exists(failed) or time.monotonic() > end:
                    raise RuntimeError("the game's reference pictures could not be taken")
                time.sleep(0.2)
            self.refs = {n: read_png(os.path.join(self.references, n + ".png"))
                         for n in ("main-menu", "new-level", "editor")}
        return self.refs[name]

    def any_in(self, x0, y0, x1, y1, test):
        """Some pixel in the box (room coordinates) passes `test`."""
        pixel = self.grab()
        if pixel is None:
            return False
        for y in range(y0, y1):
            for x in range(x0, x1):
                if test(pixel(x * self.scale + self.scale // 2, y * self.scale + self.scale // 2)):
                    return True
        return False

    def highlight_in(self, x0, y0, x1, y1):
        return self.any_in(x0, y0, x1, y1, highlighted)

    def banner(self):
        """The level-start banner: a black screen with white words across its middle."""
        pixel = self.grab()
        if pixel is None:
            return False
        dark = all(max(pixel(x * self.scale, y * self.scale)) < 24 for y in range(0, 90, 6) for x in range(0, VIEW_W, 6))
        return dark and self.any_in(40, 100, 344, 118, white)

    def level_file(self):
        """(time, text) of Level/Test.json in the save area (a folder under the user data folder)."""
        found = glob.glob(os.path.join(self.save_area, "*", "Level", "Test.json"))
        if len(found) != 1:
            return None
        path = found[0]
        try:
            with open(path) as f:
                return os.stat(path).st_mtime_ns, f.read()
        except OSError:
            return None


HEADER = [(10, 4, 374, 32)]           # the main menu's bar and the editor's toolbar
# "Cancel" and "Create": boxes tight round the words, where they differ from "New Level" and "Randomize"
# in about a tenth of the pixels (over the whole buttons, in less than the tolerance).
DIALOG_LABELS = [(20, 12, 92, 24), (296, 12, 370, 24)]
# The level's only ground: a ledge of three tiles below the toolbar. The player starts over its right
# end (its box reaches 16 pixels left and 15 right of its x, 8 right of the cell's left edge), clear of
# the goal at the left end (the pole's box: 8 pixels wide, 4 in from the cell's left edge, 55 high).
# Off the right end lies the pit. (Column 0 is clicked 12 pixels in: the pointer stays clear of the
# 8-pixel scrolling band at the view's edge.)
TILE_CELLS = [(0, 5), (1, 5), (2, 5)]
SOLID = (8, 1)
START_CELL = (2, 3)
GOAL_CELL = (0, 3)
GOOMBA_CELL = (12, 9)
# Toolbar buttons and the catalogue windows' icon grid (24 pixels apart from (13, 63)).
TILES, CONTROL, ENEMY, SAVE, PLAY = (42, 12), (18, 12), (114, 12), (306, 12), (330, 12)
START_ICON, GOAL_ICON, GOOMBA_ICON = 0, 9, 0


# Where the pointer waits while the window is looked at: a cell of the section far from every cell the
# walks use, clear of the scrolling band at the view's edge.
PARK = (360, 196)
PARK_CELL = (22, 12)
# The text of the New Level dialog's name box.
NAME_BOX = (102, 10, 284, 26)


def icon(i):
    return 13 + 24 * i + 5, 68


def cell(c):
    return c[0] * 16 + 12, c[1] * 16 + 8


def cell_box(c):
    return c[0] * 16, c[1] * 16, c[0] * 16 + 16, c[1] * 16 + 16


# The top edge of every editor window: two light rows across the section below the toolbar, clear of
# the cells the walks use, of the pointer's places and of a toolbar tooltip.
FRAME_ROWS, FRAME_X = (37, 40), (24, 280)


def frame_shown(road):
    """An editor window is open: its top edge's light rows are drawn."""
    pixel = road.grab()
    if pixel is None:
        return None
    s = road.scale
    rows = [pixel(x * s + s // 2, y * s + s // 2) for y in FRAME_ROWS for x in range(*FRAME_X)]
    return sum(1 for p in rows if min(p) >= 80 and p[2] >= 130) >= 0.8 * len(rows)


def frame_gone(road):
    """No editor window is open (the window can be read and shows no window's top edge)."""
    shown = frame_shown(road)
    return shown is not None and not shown


def open_window(road, button):
    """Presses a toolbar button and waits until a window shows. The pointer stays on the button until
    then: a button acts on the release only while the cursor is over it, and a slow step may read the
    release after a later move. Pressed again only while no window shows for long."""
    road.wait("no window open", lambda: frame_gone(road), 30)
    road.wait("the window of the button at %s" % (button,), lambda: frame_shown(road), 40,
              poke=lambda: road.click(*button), poke_every=15.0)


def choose_and_close(road, at):
    """Clicks `at` in an open window and waits until the window has closed, the pointer kept at `at`
    (the icons act on the release under the cursor; the tile palette picks the cell under it). Clicked
    again only while the window still shows after a long while: a click that came after the window had
    closed would place the new brush there."""
    road.wait("the window closed after %s" % (at,), lambda: frame_gone(road), 40,
              poke=lambda: road.click(*at), poke_every=15.0)


def park(road):
    """Moves the pointer to PARK and waits until the window shows it there."""
    if road.pointer != PARK:
        point_at(road, PARK, cell_box(PARK_CELL))


def looks_of(road, cells):
    """Each cell's look now, the pointer parked away."""
    park(road)
    return {c: road.wait("the cell %s" % (c,), lambda: road.look(cell_box(c)), 30) for c in cells}


def point_at(road, at, box):
    """Moves the pointer to `at` and waits until the box round it shows the pointer there (the cursor's
    frame or the brush's preview)."""
    before = road.wait("the window at %s" % (box,), lambda: road.look(box), 30)
    road.move(*at)
    road.wait("the pointer at %s" % (at,), lambda: road.differs(box, before), 30)
    road.shown = True


def place(road, looks):
    """Places the armed brush in each cell of `looks`: the pointer is shown over the cell before the
    button goes down, and parked away again before the cell is looked at; a brush places nothing in
    its first steps, so a press that left nothing is given again. The first press is always given."""
    for c, empty in looks.items():
        def put():
            road.click(*cell(c))
            point_at(road, PARK, cell_box(PARK_CELL))
        put()
        road.wait("an entry placed at %s" % (c,), lambda: road.differs(cell_box(c), empty), 30,
                  poke=put, poke_every=4.0, poked_now=True)


def arm_and_place(road, button, at, cells):
    """Opens a toolbar window, arms the brush at `at`, and places it in each cell."""
    looks = looks_of(road, cells)
    open_window(road, button)
    choose_and_close(road, at)
    place(road, looks)


def play(road, what):
    """Play from the editor, through the level-start banner until the level runs."""
    start = lambda: (road.click(*PLAY), road.move(192, 150))
    road.wait(what, road.banner, 30, poke=start, poke_every=5)
    road.wait("the level running after " + what, lambda: not road.banner(), 30)


def open_new_level(road):
    """From the program's start through the main menu's New Level, named "Test", into the editor."""
    road.move(192, 150)  # the pointer away from the header while it is compared
    # The logo and the title give way to Enter; the main menu does not take it.
    road.wait("the main menu", lambda: road.matches("main-menu", HEADER), 90, poke=lambda: road.key("Return"))
    # Presses are given again only when nothing came of them for a while (a slow machine may drop one).
    new_level = lambda: (road.click(17, 11), road.move(192, 150))
    road.wait("the New Level dialog", lambda: road.matches("new-level", DIALOG_LABELS), 30, poke=new_level, poke_every=5)
    road.type_text("Test", NAME_BOX)
    create = lambda: (road.click(292, 11), road.move(192, 150))
    road.wait("the editor", lambda: road.matches("editor", HEADER), 30, poke=create, poke_every=5)


def walk(road):
    open_new_level(road)
    # The ledge (the palette's cells are 16 pixels from about (12, 62)), the start, the goal, a goomba.
    arm_and_place(road, TILES, (12 + 16 * SOLID[0] + 6, 62 + 16 * SOLID[1] + 8), TILE_CELLS)
    arm_and_place(road, CONTROL, icon(START_ICON), [START_CELL])
    arm_and_place(road, CONTROL, icon(GOAL_ICON), [GOAL_CELL])
    arm_and_place(road, ENEMY, icon(GOOMBA_ICON), [GOOMBA_CELL])
    # Save; pressed again should the press be lost on a slow machine (a save twice is the same file).
    saved = road.wait("Level/Test.json", road.level_file, 30, poke=lambda: road.click(*SAVE), poke_every=3.0)

    play(road, "the level-start banner")
    road.key("x")  # a jump (X acts as Shift in play), landing where it started
    # Enter pauses once the banner has gone; a second Enter would resume, so it is pressed again only
    # when the menu has not shown for long.
    road.wait("the pause menu", lambda: road.highlight_in(140, 86, 244, 100), 40,
              poke=lambda: road.key("Return"), poke_every=12.0)
    # Down to the last choice (further presses stay there), and Shift takes it.
    road.wait("\"Return to Editor\" chosen", lambda: road.highlight_in(140, 118, 244, 132), 20,
              poke=lambda: road.key("Down"), poke_every=1.0)
    road.wait("the editor again", lambda: road.matches("editor", HEADER), 30,
              poke=lambda: road.key("shift"), poke_every=5)
    # Save again: the document the editor holds now.
    road.wait("Level/Test.json saved again", lambda: (road.level_file() or saved)[0] != saved[0], 30,
              poke=lambda: road.click(*SAVE), poke_every=3.0)
    again = road.level_file()[1]

    # Off the ledge into the pit: Right is held until the player has died and the banner shows again
    # as the level restarts.
    play(road, "the banner of the second play")
    road.hold_until("Right", "the restart after a death", road.banner, 60)
    road.wait("the level running after the restart", lambda: not road.banner(), 30)
    # Left, held, to the goal: "Level Cleared!" in the highlight colour. (The way back waits for nine
    # seconds of goal song and the coin count; the harness tests take it.)
    road.hold_until("Left", "the goal reached", lambda: road.highlight_in(100, 34, 284, 52), 60)
    return saved[1], again


def check(first, second, log):
    faults = []
    with open(log, errors="replace") as f:
        if "Audio setting channel count" not in f.read():
            faults.append("the program's sound did not start on the null audio device")
    want_tiles = {"%d,%d" % c: "%d,%d" % SOLID for c in TILE_CELLS}
    want_objects = {"%d,%d" % START_CELL: "Durian", "%d,%d" % GOAL_CELL: "Goal", "%d,%d" % GOOMBA_CELL: "Goomba"}
    for name, text in (("after Save", first), ("after Return to Editor", second)):
        try:
            main = json.loads(text)["Main"]
        except (ValueError, KeyError) as e:
            faults.append("%s: Level/Test.json is no level (%s)" % (name, e))
            continue
        if main.get("TILES") != want_tiles:
            faults.append("%s: TILES is %s, not %s" % (name, main.get("TILES"), want_tiles))
        if main.get("OBJECTS") != want_objects:
            faults.append("%s: OBJECTS is %s, not %s" % (name, main.get("OBJECTS"), want_objects))
    return faults


def run(walk_fn, check_fn):
    """Walks `walk_fn` in the program the command line names (PROGRAM REFERENCES DATA_HOME) and
    exits with 1 when `check_fn(result, log)` finds faults or a wait fails, else 0."""
    try:
        program, references, data_home = sys.argv[1:4]
        road = Road(program, references, data_home)
        try:
            result = walk_fn(road)
        finally:
            road.stop()
        faults = check_fn(result, road.log)
    except RuntimeError as e:
        faults = ["%s" % e]
    for f in faults:
        print("FAULT: " + f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    run(walk, lambda saves, log: check(saves[0], saves[1], log))
