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

from accessibility import EXPECTED, check, report, wait_for, windows_of

# The first text of each control, in the order the window holds them.
INITIAL = ["", "0", "z_dec_do_bin_citaj_zdola_hore", "", "0", "0", "scita_1_10_nasobkov_cisla", "",
           "z_bin_do_dec"]
BUTTON_CAPTIONS = {"Button1", "Button2", "Button3"}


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
# Per column: its button, its entry and its memo as they are spoken.
CONTROLS = {
    1: ("Button1", "Number to write in binary digits", "Binary digits, read from the bottom up"),
    2: ("Button2", "Number whose digits are read as binary digits", "Numbers and their values read as binary"),
    3: ("Button3", "Number to take ten multiples of", "Ten multiples and their sum"),
}
# A click in each column; then, after OK, one more in the middle.
FIRST_CLICKS = ["bin 6", "dec 1011", "sum 3"]
AFTER_OK = "dec 101"


def text_of(node):
    return node.queryText().getText(0, -1)


def lines_of(node):
    """The memo's lines; the line break after the last one ends it, it starts no new line."""
    return text_of(node).removesuffix("\n").split("\n")


def press(control, name):
    """Presses a button through the bus, as assistive technology does."""
    check(control.queryAction().doAction(0), f"{name} did not take the press")


def refuse(app, control, column, text):
    """Gives COLUMN an entry that does not convert and returns the error box it brings up."""
    button, entry, memo = CONTROLS[column]
    before = lines_of(control[memo])
    control[entry].queryEditableText().setTextContents(text)
    press(control[button], button)
    alerts = wait_for(lambda: windows_of(app, "alert"))
    if not check(alerts is not None and len(alerts) == 1, f"{text!r}: alerts {alerts}"):
        return None
    alert = alerts[0]
    check(alert.name == os.path.basename(sys.argv[1]), f"error box titled {alert.name!r}")
    spoken = []
    pyatspi.findAllDescendants(alert, lambda n: spoken.append((n.getRoleName(), n.name)) and False)
    message = f'"{text}" is an invalid integer.'
    check(any(role == "label" and name.startswith(message) for role, name in spoken),
          f"error box without {message!r}: {spoken}")
    check(lines_of(control[memo]) == before, f"{text!r} changed the memo: {lines_of(control[memo])}")
    return alert


def answer(alert, button):
    found = pyatspi.findDescendant(alert, lambda n: (n.getRoleName(), n.name) == ("push button", button))
    if check(found is not None, f"error box without {button}"):
        press(found, button)


def main(exe):
    env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([exe], env=env)
    try:
        def find_app():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == program.pid and app.childCount:
                    return app
        app = wait_for(find_app)
        if not check(app is not None, f"the program is not on the accessibility bus (exit code {program.poll()})"):
            return
        frames = windows_of(app, "frame")
        if not check([f.name for f in frames] == ["Form1"], f"windows {[f.name for f in frames]}"):
            return
        form = frames[0]
        extents = form.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        check((extents.width, extents.height) == (713, 459), f"window of {extents.width} x {extents.height}")

        controls = [(c.getRoleName(), c.name) for c in form]
        if not check(controls == EXPECTED, f"controls {controls}"):
            return
        texts = [text_of(c) if name not in BUTTON_CAPTIONS else "" for c, (_, name) in zip(form, controls)]
        check(texts == INITIAL, f"first texts {texts}")
        control = {name: child for child, (_, name) in zip(form, controls)}
        names = [name for _, name in controls]

        # A click in each column appends its lines under the memo's first line.
        for row in FIRST_CLICKS:
            column, text, appended = CLICKS[row]
            button, entry, memo = CONTROLS[column]
            control[entry].queryEditableText().setTextContents(text)
            press(control[button], button)
            expected = [INITIAL[names.index(memo)]] + appended
            check(wait_for(lambda: lines_of(control[memo]) == expected, 5),
                  f"{button} with {text}: {lines_of(control[memo])}, expected {expected}")
            check(text_of(control[entry]) == text, f"{button} changed its entry to {text_of(control[entry])!r}")

        # A refused entry: OK goes on, and a following click works as usual.
        alert = refuse(app, control, 2, "12a")
        if alert is None:
            return
        answer(alert, "OK")
        check(wait_for(lambda: not windows_of(app, "alert"), 5), "the error box stayed after OK")
        check(program.poll() is None, f"OK ended the program with exit code {program.poll()}")
        column, text, appended = CLICKS[AFTER_OK]
        button, entry, memo = CONTROLS[column]
        expected = lines_of(control[memo]) + appended
        control[entry].queryEditableText().setTextContents(text)
        press(control[button], button)
        check(wait_for(lambda: lines_of(control[memo]) == expected, 5),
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
