#!/usr/bin/env python3
"""Compares a window's icon with the program's PNG images.

    icon_pixels.py ICONS FILE

FILE holds the window's _NET_WM_ICON as xprop writes it; ICONS is the folder
of cisla-SIZE.png. Fails unless the icon has the same sizes in the same order,
the same opacity everywhere, and the same colour where a pixel shows (within
1, what Qt's premultiplied pixels round to).
"""
import subprocess
import sys

icons, path = sys.argv[1], sys.argv[2]
values = [int(v) for v in open(path).read().split("=", 1)[1].split(",")]
sizes, at = [], 0
while at < len(values):
    width, height = values[at], values[at + 1]
    pixels = values[at + 2:at + 2 + width * height]
    at += 2 + width * height
    sizes.append(width)
    if width != height or len(pixels) != width * height:
        sys.exit(f"an image of {width}x{height} with {len(pixels)} pixels")
    png = subprocess.run(["convert", f"{icons}/cisla-{width}.png", "RGBA:-"], capture_output=True, check=True).stdout
    for k, argb in enumerate(pixels):
        r, g, b, a = png[4 * k:4 * k + 4]
        shown = (argb >> 16 & 255, argb >> 8 & 255, argb & 255)
        if argb >> 24 != a or (a and max(abs(x - y) for x, y in zip(shown, (r, g, b))) > 1):
            sys.exit(f"{width} pixels: pixel {k} is {argb:08x}, the PNG has {r},{g},{b},{a}")
if sizes != [16, 32, 48, 64, 128, 256]:
    sys.exit(f"images of {sizes} pixels")
