"""The program as assistive technology reaches it, over the accessibility bus.

Shared by the scripts that work the program through the bus. Roles are
compared by pyatspi's role constants: the names that stand for them ("push
button" or "button") differ between releases of the bus.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import layout  # noqa: E402

# How long the program may take to show what an action leads to, its start on
# the bus among them: once, beside another build and a second release's suite,
# ten seconds were too few for it to come up on the accessibility bus.
LIMIT = 60

ROLE_OF_KIND = {"button": pyatspi.ROLE_PUSH_BUTTON, "entry": pyatspi.ROLE_TEXT, "memo": pyatspi.ROLE_TEXT}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def report(name):
    """Prints the failures and ends with the status that tells them."""
    for failure in failures:
        print("FAIL:", failure)
    print(f"{name}:", "ok" if not failures else "FAILED")
    sys.exit(1 if failures else 0)


def expected_controls():
    """(role, name) of each control, in the order the window holds them: the
    stored layout's, each spoken by its accessible name or caption."""
    return [(ROLE_OF_KIND[c.kind], c.spoken_name) for c in layout.controls()]


def controls_by_name(form):
    """The form's controls on the bus by their names in the layout (Button1,
    Edit1, ...), taken in stored order."""
    return {control.name: node for control, node in zip(layout.controls(), form)}


def described(node):
    """Role and name of NODE, for a failure to show."""
    return (node.getRoleName(), node.name)


def spoken(nodes):
    return [described(node) for node in nodes]


def wait_for(find, seconds=LIMIT):
    """What find() gives once it gives something, looked for every tenth of a
    second for at most SECONDS; None if it never does."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except GLib.GError:
            # The tree changed under the walk (a window went away between
            # listing it and asking its role): look again.
            found = None
        if found or time.monotonic() >= deadline:
            return found or None
        time.sleep(0.1)


def find_app(pid, seconds=LIMIT):
    """The application of process PID on the bus, once it shows a window."""
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid and app.childCount:
                return app
    return wait_for(find, seconds)


def start(exe):
    """Starts the program EXE with its accessibility on, on the display this
    runs on; gives its process and its application on the bus (None if it
    never shows there)."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([exe], env=env)
    return program, find_app(program.pid)


def windows_of(app, role):
    """The program's windows of ROLE; one that goes while the list is read shows as None."""
    return [child for child in app if child is not None and child.getRole() == role]


def find(node, role, name):
    """The first node under NODE of ROLE and NAME, however deep the toolkit nests it."""
    return pyatspi.findDescendant(node, lambda n: n.getRole() == role and n.name == name)


def descendants(node):
    found = []
    pyatspi.findAllDescendants(node, lambda n: found.append(n) and False)
    return found


def focusable_without_name(node):
    """Controls under NODE that take the focus but would be spoken without a name."""
    missing = []
    for n in [node] + descendants(node):
        states = n.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING) and not n.name:
            missing.append(n.getRoleName())
    return missing


def press(node, what):
    """Presses a button through the bus, as assistive technology does."""
    return check(node.queryAction().doAction(0), f"{what} did not take the press")


def run_until(done, action, seconds=10):
    """Runs the bus's event loop, doing `action` at its start, until `done()`
    holds after an event, or for at most `seconds`. Returns whether it holds."""
    def stop():
        pyatspi.Registry.stop()
        return False

    def check_done():
        if done():
            stop()
        return True

    sources = [GLib.timeout_add(100, lambda: action() and False), GLib.timeout_add(100, check_done),
               GLib.timeout_add(int(seconds * 1000), stop)]
    pyatspi.Registry.start()
    # Nothing of this run may stop a later one.
    for source in sources:
        if GLib.MainContext.default().find_source_by_id(source):
            GLib.source_remove(source)
    return done()


def focusable(window):
    """The controls of WINDOW that take the focus and are on show, in tree order."""
    return [n for n in descendants(window)
            if n.getState().contains(pyatspi.STATE_FOCUSABLE) and n.getState().contains(pyatspi.STATE_SHOWING)]


def main(args):
    """For the shell scripts:
        bus.py controls PID ROLE   the window of ROLE (frame or alert): a line
                                   "window WIDTH HEIGHT", then "X Y WIDTH HEIGHT
                                   NAME" for each control that takes the focus,
                                   on the screen; the fields are separated by
                                   tabs
        bus.py focused PID         the name of the control with the focus
    Each fails while there is no such window or control."""
    roles = {"frame": pyatspi.ROLE_FRAME, "alert": pyatspi.ROLE_ALERT}
    app = find_app(int(args[1]), 0) if len(args) > 1 else None
    if args[:1] == ["controls"] and len(args) == 3 and args[2] in roles:
        window = next(iter(windows_of(app, roles[args[2]]) if app else []), None)
        if window is None:
            return 1
        size = window.queryComponent().getSize()
        print("window", size[0], size[1], sep="\t")
        for node in focusable(window):
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x, box.y, box.width, box.height, node.name, sep="\t")
        return 0
    if args[:1] == ["focused"] and len(args) == 2:
        # A control that takes the focus and has it: a part of one (a memo's
        # viewport) or a box round one (a dialog's buttons) may say that it
        # has the focus too.
        for window in (app or []):
            nodes = [window] + descendants(window) if window is not None else []
            focused = [node for node in nodes if node.getState().contains(pyatspi.STATE_FOCUSED)
                       and node.getState().contains(pyatspi.STATE_FOCUSABLE)]
            if focused:
                print(focused[-1].name)
                return 0
        return 1
    print(main.__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
