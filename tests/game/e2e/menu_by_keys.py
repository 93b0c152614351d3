#!/usr/bin/env python3
"""Runs the program in a window on the current X display and presses Enter through the logo and the
title into the main menu with xdotool, the pointer resting low in the window, until the window's header
shows one of the expected pictures. Then it closes the window as a user does, and the program writes
its last frame to SHOT as it ends. No frame count decides when the run ends: every wait polls until
what it waits for shows, bounded only by a limit that a hang reaches, and a failure says which wait
ran out.

Usage: menu_by_keys.py PROGRAM SHOT EXPECTED... (PNG pictures of the main menu the size of the view)
"""
import ctypes
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import road as r  # noqa: E402  (the window's pixels, PNG reading, xdotool)

# Limits that only a program that hangs reaches. A loaded machine takes seconds, not minutes, over each;
# a starved script may need a minute for the few presses the menu takes.
WINDOW_LIMIT = 120   # for the window to show
MENU_LIMIT = 300     # for the main menu to show once the window has
EXIT_LIMIT = 60      # for the program to end once its window was closed
HEADER = (10, 4, 374, 32)  # the main menu's bar, buttons, labels and search hint (view coordinates)
POINTER = (192, 200)       # low in the middle, where the expected pictures have it


class Failure(Exception):
    pass


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(screen, window):
    """Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW)."""
    x = screen.x
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    event = XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(screen.display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(screen.display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    if not x.XSendEvent(screen.display, window, 0, 0, ctypes.byref(event)):
        raise Failure("the close request could not be sent to the window")
    x.XFlush(screen.display)


def wait_for_window(proc):
    end = time.monotonic() + WINDOW_LIMIT
    while time.monotonic() < end:
        if proc.poll() is not None:
            raise Failure("the program ended with %d before its window showed" % proc.returncode)
        found = r.xdotool("search", "--onlyvisible", "--pid", proc.pid).split()
        if found:
            return int(found[0])
        time.sleep(0.1)
    raise Failure("no window appeared in %d s: the program hangs before it shows its window" % WINDOW_LIMIT)


def window_size(window):
    geometry = dict(line.split("=") for line in r.xdotool("getwindowgeometry", "--shell", window).split())
    return int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0))


def header_difference(screen, window, size, expected):
    """How many pixels of the header differ from the closest expected picture at the window's scale (by
    more than a few levels in a channel); None while the window cannot be read at a whole scale. Every
    eighth pixel is looked at first: a frame that is plainly no menu costs little of a starved script."""
    width, height = size
    scale = width // r.VIEW_W
    if scale < 1 or width != r.VIEW_W * scale or height != r.VIEW_H * scale:
        return None  # not yet sized by the game
    pixel = screen.grab(window, width, height)
    if pixel is None:
        return None
    x0, y0, x1, y1 = HEADER
    points = [(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def differing(rows, step):
        return sum(1 for x, y in points[::step]
                   if max(abs(a - b) for a, b in zip(pixel(x * scale + scale // 2, y * scale + scale // 2),
                                                     rows[y][x])) > 4)
    return min(differing(rows, 8) * 8 or differing(rows, 1) for _, _, rows in expected)


def drive_to_menu(proc, screen, window, expected):
    """Enter skips both logo panels and leaves the title; the main menu takes no Enter. The pointer rests
    where the expected pictures have it."""
    end = time.monotonic() + MENU_LIMIT
    differing = None
    while time.monotonic() < end:
        if proc.poll() is not None:
            raise Failure("the program ended with %d before the main menu showed" % proc.returncode)
        size = window_size(window)
        scale = max(1, size[0] // r.VIEW_W)
        r.xdotool("mousemove", "--window", window, POINTER[0] * scale + scale // 2, POINTER[1] * scale + scale // 2)
        differing = header_difference(screen, window, size, expected)
        if differing == 0:
            return
        r.xdotool("keydown", "--window", window, "Return")
        time.sleep(0.12)
        r.xdotool("keyup", "--window", window, "Return")
        time.sleep(0.2)
    last = "the window could not be read" if differing is None else "%d header pixels differed" % differing
    raise Failure("the main menu did not show in %d s of pressing Enter (at the end %s)" % (MENU_LIMIT, last))


def main():
    program, shot, pictures = sys.argv[1], sys.argv[2], sys.argv[3:]
    expected = [r.read_png(p) for p in pictures]
    # The sound plays into SDL's null device.
    proc = subprocess.Popen([program, "-testshot", shot], env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    try:
        screen = r.Screen()
        window = wait_for_window(proc)
        drive_to_menu(proc, screen, window, expected)
        close_window(screen, window)
        try:
            code = proc.wait(EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within %d s of its window's close" % EXIT_LIMIT)
        if code != 0:
            raise Failure("the program ended with %d after its window's close" % code)
    except Failure as e:
        print("menu_by_keys: %s" % e, file=sys.stderr)
        return 1
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
