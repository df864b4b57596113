#!/usr/bin/python3
"""Whether the window's controls are drawn whole, read from pictures of the
screen: the frames of the entries and memos, and the focus rectangles.

    frames.py borders PICTURE X Y SCALE
        every entry and memo of the stored layout (tests/layout.py) has its
        four border lines in PICTURE, where the window's client area starts
        at X, Y and is drawn at SCALE (1.25 for 125 %)

    frames.py focus BEFORE AFTER X Y SCALE NAME
        what AFTER, with the keyboard on the control NAME, shows differently
        from BEFORE, without it, round NAME (as far out as a focus rectangle
        may be drawn) is a whole rectangle: changed pixels along each of its
        four sides, with no longer gap than a dotted line has; round a memo,
        whose focus rectangle the window draws outside it, only what changes
        outside the memo counts

Each prints what it found, and fails with what is missing. Pictures are read
through ImageMagick.

A border line is a line of pixels along the side of the control, as far in
or out as a frame may be drawn at that scale (it lies where the layout puts
the side, give or take the rounding to whole pixels), that is neither the
colour of the window round the control nor that of the control's inside:
a frame that a child widget or the window paints over, or that is cut off
at the control's edge, shows one of those colours there instead. The
corners are left out, which styles round.
"""
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layout  # noqa: E402


class Picture:
    def __init__(self, path):
        convert = shutil.which("magick") or "convert"
        data = subprocess.run([convert, path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        # P6, width, height, maximum value, each followed by one blank.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6":
            raise ValueError(f"{path}: not read as a picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def __getitem__(self, point):
        x, y = point
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])


def distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


def most_common(colours):
    counts = {}
    for colour in colours:
        if colour is not None:
            counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get) if counts else None


def rounded(value):
    """VALUE to the nearest whole pixel, halves up, as Qt rounds."""
    return int(math.floor(value + 0.5))


class Place:
    """Where a control of the layout lies in a picture: its edges in
    pixels, left and top the first ones in it, right and bottom the last."""

    def __init__(self, control, x, y, scale):
        self.control, self.scale = control, scale
        self.left = x + rounded(control.x * scale)
        self.top = y + rounded(control.y * scale)
        self.right = x + rounded((control.x + control.width) * scale) - 1
        self.bottom = y + rounded((control.y + control.height) * scale) - 1

    def sides(self, inset=0):
        """Each side as (name, the pixel columns or rows that may hold its
        line, the points along it): the band reaches a pixel out and as far
        in as two pixels of the layout; the points leave out the corners."""
        reach = max(2, rounded(2 * self.scale))
        corner = rounded(6 * self.scale)
        down = range(self.top + corner, self.bottom - corner + 1)
        across = range(self.left + corner, self.right - corner + 1)
        return [
            ("left", [self.left + d for d in range(-1 + inset, reach)], lambda c: [(c, y) for y in down]),
            ("right", [self.right - d for d in range(-1 + inset, reach)], lambda c: [(c, y) for y in down]),
            ("top", [self.top + d for d in range(-1 + inset, reach)], lambda r: [(x, r) for x in across]),
            ("bottom", [self.bottom - d for d in range(-1 + inset, reach)], lambda r: [(x, r) for x in across]),
        ]

    def __str__(self):
        return f"{self.control.name} at {self.left},{self.top} to {self.right},{self.bottom}"


def borders(picture, x, y, scale):
    picture = Picture(picture)
    missing = []
    for control in layout.controls():
        if control.kind not in ("entry", "memo"):
            continue
        place = Place(control, int(x), int(y), float(scale))
        # The window round the control, and the control's inside, away from
        # its text.
        gap = rounded(6 * place.scale)
        outside = most_common([picture[place.left - gap, row] for row in range(place.top, place.bottom + 1)]
                              + [picture[place.right + gap, row] for row in range(place.top, place.bottom + 1)])
        inside = most_common([picture[place.right - gap, row] for row in range(place.top + gap, place.bottom - gap)]
                             + [picture[col, place.bottom - gap] for col in range(place.left + gap, place.right - gap)])
        found = []
        for side, lines, points in place.sides():
            best = 0.0
            for line in lines:
                colours = [picture[point] for point in points(line)]
                framed = [c for c in colours if c is not None and distance(c, outside) > 12
                          and distance(c, inside) > 12]
                best = max(best, len(framed) / max(1, len(colours)))
            found.append(f"{side} {best:.0%}")
            if best < 0.95:
                missing.append(f"{place}: no {side} border line (at best {best:.0%} of it)")
        print(f"{place}: outside {outside}, inside {inside}; {', '.join(found)}")
    for line in missing:
        print("FAIL:", line)
    return 1 if missing else 0


def focus(before, after, x, y, scale, name):
    before, after = Picture(before), Picture(after)
    control = layout.by_name()[name]
    place = Place(control, int(x), int(y), float(scale))
    # As far out as a focus rectangle is drawn round a control, and in.
    margin = rounded(4 * place.scale)
    # A memo's focus rectangle is the window's, round the memo: only what
    # changes there counts, and not the memo's own look.
    around = control.kind == "memo"
    changed = [(col, row) for row in range(place.top - margin, place.bottom + margin + 1)
               for col in range(place.left - margin, place.right + margin + 1)
               if before[col, row] is not None and distance(before[col, row], after[col, row]) > 12
               and not (around and place.left <= col <= place.right and place.top <= row <= place.bottom)]
    if not changed:
        print(f"FAIL: {place} looks the same with the keyboard as without")
        return 1
    cols = [col for col, _ in changed]
    rows = [row for _, row in changed]
    box = layout.Control(name, control.kind, 0, 0, 0, 0, "", "", "")
    ring = Place(box, 0, 0, place.scale)
    ring.left, ring.right, ring.top, ring.bottom = min(cols), max(cols), min(rows), max(rows)
    changed = set(changed)
    # A dotted line leaves a pixel out of two; a line cut off leaves out more.
    longest_gap = max(2, rounded(place.scale))
    missing = []
    for side, lines, points in ring.sides(inset=1):
        lines = lines[:max(1, rounded(place.scale))]
        along = list(zip(*(points(line) for line in lines)))
        gap = longest = 0
        for spots in along:
            gap = 0 if any(spot in changed for spot in spots) else gap + 1
            longest = max(longest, gap)
        if longest > longest_gap:
            missing.append(f"its {side} side has a gap of {longest} pixels")
    print(f"{place}: the focus shows from {ring.left},{ring.top} to {ring.right},{ring.bottom}")
    for line in missing:
        print(f"FAIL: the focus rectangle of {name}: {line}")
    return 1 if missing else 0


if __name__ == "__main__":
    command, *args = sys.argv[1:] or [""]
    if command == "borders" and len(args) == 4:
        sys.exit(borders(*args))
    if command == "focus" and len(args) == 6:
        sys.exit(focus(*args))
    sys.exit(__doc__)
