#!/usr/bin/python3
"""The window as a screen reader sees it, through the accessibility bus.

    accessibility.py EXE

Run on an X display inside a D-Bus session of its own. Checks that every
control has a name to speak, and that the error box comes up as an alert that
takes the focus, with its text and buttons, and goes again on OK. The program
is worked through the bus alone, as assistive technology does.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# What is spoken for each control, in the order the window holds them.
EXPECTED = [
    ("push button", "Button1"),
    ("text", "Number to write in binary digits"),
    ("text", "Binary digits, read from the bottom up"),
    ("push button", "Button3"),
    ("text", "Number whose digits are read as binary digits"),
    ("text", "Number to take ten multiples of"),
    ("text", "Ten multiples and their sum"),
    ("push button", "Button2"),
    ("text", "Numbers and their values read as binary"),
]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def windows_of(app, role):
    """The program's windows of ROLE; one that goes while the list is read shows as None."""
    return [child for child in app if child is not None and child.getRoleName() == role]


def wait_for(find, seconds=10):
    for _ in range(int(seconds * 10)):
        try:
            found = find()
        except GLib.GError:
            # The tree changed under the walk (a window went away between
            # listing it and asking its role): look again.
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def focusable_without_name(node):
    """Controls in the tree that take the focus but would be spoken without a name."""
    missing = []
    states = node.getState()
    if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING) and not node.name:
        missing.append(node.getRoleName())
    for child in node:
        missing += focusable_without_name(child)
    return missing


def run_until(done, action, seconds=10):
    """Runs the bus's event loop, doing `action` at its start, until `done()`
    holds after an event, or for at most `seconds`."""
    def stop():
        pyatspi.Registry.stop()
        return False

    def check():
        if done():
            stop()
        return True

    GLib.timeout_add(100, lambda: action() and False)
    GLib.timeout_add(100, check)
    GLib.timeout_add(int(seconds * 1000), stop)
    pyatspi.Registry.start()


def main(exe):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([exe], env=env)
    try:
        def find_app():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == program.pid and app.childCount:
                    return app
        app = wait_for(find_app)
        if not check(app is not None, "the program is not on the accessibility bus"):
            return
        frames = windows_of(app, "frame")
        if not check([f.name for f in frames] == ["Form1"], f"windows {[f.name for f in frames]}"):
            return
        form = frames[0]
        controls = [(c.getRoleName(), c.name) for c in form]
        check(controls == EXPECTED, f"controls {controls}")
        check(not focusable_without_name(app), f"without a name: {focusable_without_name(app)}")

        # A refused entry: the error box must be announced as an alert.
        control = {name: child for child, (_, name) in zip(form, controls)}
        control["Number to write in binary digits"].queryEditableText().setTextContents("12a")
        events = []

        def heard(event):
            events.append((event.type, event.source.getRoleName(), event.source.name))

        title = os.path.basename(exe)
        announced = ("window:activate", "alert", title)
        focused = ("object:state-changed:focused", "push button", "OK")
        pyatspi.Registry.registerEventListener(heard, "window:activate", "object:state-changed:focused")
        run_until(lambda: announced in events and focused in events,
                  lambda: control["Button1"].queryAction().doAction(0))
        pyatspi.Registry.deregisterEventListener(heard, "window:activate", "object:state-changed:focused")

        check(announced in events, f"no alert was announced: {events}")
        check(focused in events, f"OK did not take the focus: {events}")
        alerts = wait_for(lambda: windows_of(app, "alert")) or []
        if not check(len(alerts) == 1, f"{len(alerts)} alerts"):
            return
        alert = alerts[0]
        spoken = []
        pyatspi.findAllDescendants(alert, lambda n: spoken.append((n.getRoleName(), n.name)) and False)
        text = ('"12a" is an invalid integer.\n\nPress OK to ignore and risk data corruption.\n'
                "Press Cancel to kill the program.")
        check(("label", text) in spoken, f"alert without its text: {spoken}")
        check(sum(name.count("Press Cancel to kill the program.") for _, name in spoken) == 1,
              f"alert text read more than once: {spoken}")
        check(not focusable_without_name(alert), f"without a name in the alert: {focusable_without_name(alert)}")
        ok = pyatspi.findDescendant(alert, lambda n: (n.getRoleName(), n.name) == ("push button", "OK"))
        check(ok is not None and any(n == ("push button", "Cancel") for n in spoken), "alert without OK and Cancel")

        # OK through the bus: the box goes, the program and its entry stay.
        ok.queryAction().doAction(0)
        check(wait_for(lambda: not windows_of(app, "alert"), 5), "the alert stayed after OK")
        check(program.poll() is None, "OK ended the program")

        # A long entry, wrapped and scrolled in the box, is still read whole.
        long_entry = "1234567890" * 500
        control["Number to write in binary digits"].queryEditableText().setTextContents(long_entry)
        control["Button1"].queryAction().doAction(0)
        alert = wait_for(lambda: next(iter(windows_of(app, "alert")), None), 5)
        if check(alert is not None, "no alert for a long entry"):
            spoken = []
            pyatspi.findAllDescendants(alert, lambda n: spoken.append((n.getRoleName(), n.name)) and False)
            text = (f'"{long_entry}" is an invalid integer.\n\nPress OK to ignore and risk data corruption.\n'
                    "Press Cancel to kill the program.")
            check(("label", text) in spoken, f"long alert without its whole text: {[n[:80] for _, n in spoken]}")
            ok = pyatspi.findDescendant(alert, lambda n: (n.getRoleName(), n.name) == ("push button", "OK"))
            if check(ok is not None, "long alert without OK"):
                ok.queryAction().doAction(0)
                check(wait_for(lambda: not windows_of(app, "alert"), 5),
                      "the long alert stayed after OK")
    finally:
        program.terminate()
        program.wait()


def report(name):
    """Prints the failures and ends with the status that tells them."""
    for failure in failures:
        print("FAIL:", failure)
    print(f"{name}:", "ok" if not failures else "FAILED")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main(sys.argv[1])
    report("accessibility")
