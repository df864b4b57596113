#!/usr/bin/python3
"""The program as a native Wayland client, worked through the accessibility bus.

    wayland.py EXE

Run with WAYLAND_DISPLAY naming a running compositor and inside a D-Bus
session of its own. The program is started with QT_QPA_PLATFORM=wayland, so
it comes up on Wayland or not at all. Checks the window with its controls and
their first texts, a click in each column, and the error box answered with OK
and then with Cancel, which ends the program with exit code 0.

Wayland leaves the place of a window to the compositor, so the window's
position is not checked here. A headless compositor has no seat, so nothing
can ask it to close the window: closing is checked on X11 only.
"""
import os
import subprocess
import sys

import pyatspi

from bus import (check, controls_by_name, descendants, expected_controls, find, find_app, layout, press, report,
                 spoken, wait_for, windows_of)


def clicks():
    """The table of clicks that the window test reads too: per named row, its
    column, its entry and the lines that a click with it appends."""
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clicks.tsv")
    rows = {}
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                name, column, entry, *appended = line.rstrip("\n").split("\t")
                rows[name] = (int(column), entry, appended)
    return rows


CLICKS = clicks()
# The first text of each entry and memo, by name, as the layout stores it.
INITIAL = {c.name: c.text for c in layout.controls() if c.kind != "button"}
# A click in each column; then, after OK, one more in the middle.
FIRST_CLICKS = ["bin 6", "dec 1011", "sum 3"]
AFTER_OK = "dec 101"


def text_of(node):
    return node.queryText().getText(0, -1)


def lines_of(node):
    """The memo's lines; the line break after the last one ends it, it starts no new line."""
    return text_of(node).removesuffix("\n").split("\n")


def refuse(app, control, column, text):
    """Gives COLUMN an entry that does not convert and returns the error box it brings up."""
    button, entry, memo = layout.COLUMNS[column]
    before = lines_of(control[memo])
    control[entry].queryEditableText().setTextContents(text)
    press(control[button], button)
    alerts = wait_for(lambda: windows_of(app, pyatspi.ROLE_ALERT))
    if not check(alerts is not None and len(alerts) == 1, f"{text!r}: alerts {alerts}"):
        return None
    alert = alerts[0]
    check(alert.name == os.path.basename(sys.argv[1]), f"error box titled {alert.name!r}")
    message = f'"{text}" is an invalid integer.'
    check(any(n.getRole() == pyatspi.ROLE_TEXT and n.queryText().getText(0, -1) == message
              for n in descendants(alert)), f"error box without {message!r}: {spoken(descendants(alert))}")
    check(lines_of(control[memo]) == before, f"{text!r} changed the memo: {lines_of(control[memo])}")
    return alert


def answer(alert, button):
    found = find(alert, pyatspi.ROLE_PUSH_BUTTON, button)
    if check(found is not None, f"error box without {button}: {spoken(descendants(alert))}"):
        press(found, button)


def main(exe):
    env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([exe], env=env)
    try:
        app = find_app(program.pid)
        if not check(app is not None, f"the program is not on the accessibility bus (exit code {program.poll()})"):
            return
        frames = windows_of(app, pyatspi.ROLE_FRAME)
        if not check([f.name for f in frames] == ["Form1"], f"windows {[f.name for f in frames]}"):
            return
        form = frames[0]
        extents = form.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        _, _, width, height = layout.window()
        check((extents.width, extents.height) == (width, height),
              f"window of {extents.width} x {extents.height}, not {width} x {height}")

        if not check([(c.getRole(), c.name) for c in form] == expected_controls(), f"controls {spoken(form)}"):
            return
        control = controls_by_name(form)
        texts = {name: text_of(control[name]) for name in INITIAL}
        check(texts == INITIAL, f"first texts {texts}")

        # A click in each column appends its lines under the memo's first line.
        for row in FIRST_CLICKS:
            column, text, appended = CLICKS[row]
            button, entry, memo = layout.COLUMNS[column]
            control[entry].queryEditableText().setTextContents(text)
            press(control[button], button)
            expected = [INITIAL[memo]] + appended
            check(wait_for(lambda: lines_of(control[memo]) == expected),
                  f"{button} with {text}: {lines_of(control[memo])}, expected {expected}")
            check(text_of(control[entry]) == text, f"{button} changed its entry to {text_of(control[entry])!r}")

        # A refused entry: OK goes on, and a following click works as usual.
        alert = refuse(app, control, 2, "12a")
        if alert is None:
            return
        answer(alert, "OK")
        check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), "the error box stayed after OK")
        check(program.poll() is None, f"OK ended the program with exit code {program.poll()}")
        column, text, appended = CLICKS[AFTER_OK]
        button, entry, memo = layout.COLUMNS[column]
        expected = lines_of(control[memo]) + appended
        control[entry].queryEditableText().setTextContents(text)
        press(control[button], button)
        check(wait_for(lambda: lines_of(control[memo]) == expected),
              f"click after OK: {lines_of(control[memo])}, expected {expected}")

        # Cancel ends the program at once, with exit code 0.
        alert = refuse(app, control, 3, "1.5")
        if alert is None:
            return
        answer(alert, "Cancel")
        try:
            code = program.wait(10)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, f"Cancel: exit code {code}, expected 0")
    finally:
        if program.poll() is None:
            program.terminate()
            program.wait()


if __name__ == "__main__":
    main(sys.argv[1])
    report("wayland")
