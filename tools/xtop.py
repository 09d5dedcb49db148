#!/usr/bin/env python3
"""Samples the topmost row of the hero's tan outline in a window, as fast as the X server gives pictures.

Usage: xtop.py <window id> <seconds> [<file>]; the file is written once the first picture is read,
so that a key pressed after it shows in the pictures. Prints "<highest row> <lowest row> <pictures>" (999 for a picture
without the outline). A jump lasts about two thirds of a second, shorter than a loaded machine's
screenshot through ImageMagick; this reads the band the hero stands in (x 160..479, y 0..389 of the
640x480 picture) straight from the server, several times a second. Used by make demo-moves.

Usage: xtop.py --level-change <window id> <seconds>: waits until the HUD's life pyramid (x 18..87,
y 396..475) has gone dark and come back, as between two levels, looking as fast as the server answers
(a quick load falls between two screenshots); status 0 then, 1 when the seconds (a bound against a
hang) ran out first. Used by the scenarios' walk into Project1."""
import ctypes, sys, time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XFree.argtypes = [ctypes.c_void_p]

X0, W, H = 160, 320, 390
ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


def outline(r, g, b):
    # The colour test of the scenario's figure_pixels.
    return r > 200 and 165 <= g <= 215 and 125 <= b <= 180 and 55 <= r - b <= 100


def top_row(image):
    im = image.contents
    if im.bits_per_pixel != 32:
        return 999
    data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    for y in range(im.height):
        row = data[y * im.bytes_per_line:y * im.bytes_per_line + 4 * im.width]
        # Blue, green, red, pad in the server's 24-bit visual.
        for i in range(0, len(row), 4):
            if row[i + 2] > 200 and outline(row[i + 2], row[i + 1], row[i]):
                return y
    return 999


def hud_lit(image):
    # The scenario's hud_shows: the box's brightest channel above 16.
    im = image.contents
    data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
    for y in range(im.height):
        row = data[y * im.bytes_per_line:y * im.bytes_per_line + 4 * im.width]
        # Blue, green, red and a pad byte, which may be set: only the three colours count.
        if max(max(row[0::4]), max(row[1::4]), max(row[2::4])) > 16:
            return True
    return False


def level_change():
    display = x.XOpenDisplay(None)
    window = int(sys.argv[2])
    until = time.monotonic() + float(sys.argv[3])
    gone = False
    while time.monotonic() < until:
        image = x.XGetImage(display, window, 18, 396, 70, 80, ALL_PLANES, ZPIXMAP)
        if not image:
            return 1
        lit = hud_lit(image)
        x.XFree(image.contents.data)
        x.XFree(image)
        if not lit:
            gone = True
        elif gone:
            return 0
    return 1


def main():
    if sys.argv[1] == "--level-change":
        sys.exit(level_change())
    display = x.XOpenDisplay(None)
    window = int(sys.argv[1])
    until = time.monotonic() + float(sys.argv[2])
    rows = []
    while time.monotonic() < until or len(rows) < 3:
        image = x.XGetImage(display, window, X0, 0, W, H, ALL_PLANES, ZPIXMAP)
        if not image:
            break
        rows.append(top_row(image))
        if len(rows) == 1 and len(sys.argv) > 3:
            open(sys.argv[3], "w").close()
            until = time.monotonic() + float(sys.argv[2])
        x.XFree(image.contents.data)
        x.XFree(image)
    found = [r for r in rows if r != 999] or [999]
    print(min(found), max(found), len(rows))


main()
