#!/usr/bin/env python3
"""What a Windows screen reader gets from the program, under Wine: read by the
tests' own UI Automation client (uia_client.cpp) beside the program, and
checked against the stored layout (tests/layout.py) and the table of clicks
(tests/clicks.tsv).

    screen_reader.py CLIENT.exe WINE_LOG WINDOW PROGRAM_PID

The program runs already, on the display of DISPLAY in WINEPREFIX, its
window WINDOW (an X window id), writing Wine's log of UI Automation's stubs
to WINE_LOG (WINEDEBUG=fixme+uiautomation). Checks, in this order:

- the window and its controls in the control view: every control with its
  name, control type and description, in the stored tab order, and no
  element without a name that holds nothing else (a stop where a screen
  reader would have nothing to say);
- the focus event at each Tab stop, once round;
- a click in each column: the program raises one notification, with the
  lines that the click appends, in order, politely (UI Automation's
  NotificationProcessing_All, kind Other). Wine 10's UiaRaiseNotificationEvent
  is a stub that logs each call, which is read here; where Wine delivers the
  notification to the client's own handler, that is checked as well;
- the error box of a refused entry: a window named as the program, with its
  text, its OK and Cancel buttons and the focus on OK; OK closes it and the
  program goes on.
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import layout  # noqa: E402

# UI Automation's control types (UIA_ButtonControlTypeId ...) and what each
# kind of control of the layout is to a screen reader.
BUTTON, EDIT, IMAGE, TEXT, WINDOW = 50000, 50004, 50006, 50020, 50032
TYPE_OF_KIND = {"button": BUTTON, "entry": EDIT, "memo": EDIT}
# NotificationKind_Other, and the processing of a polite announcement: after
# what the screen reader is saying, all of it (NotificationProcessing_All).
KIND_OTHER, PROCESSING_ALL = 4, 2
LIMIT = 60
CLICKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clicks.tsv")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def unescaped(text):
    """A text as the client writes it, or as Wine's log quotes it."""
    return re.sub(r"\\(x[0-9a-fA-F]{4}|.)", lambda m: {"n": "\n", "t": "\t", "r": "\r"}.get(
        m[1], chr(int(m[1][1:], 16)) if m[1][0] == "x" and len(m[1]) == 5 else m[1]), text)


class Client:
    """The UI Automation client under Wine: commands in, lines out."""

    def __init__(self, exe):
        self.process = subprocess.Popen(["wine", os.path.basename(exe)], cwd=os.path.dirname(exe),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        encoding="utf-8", env=dict(os.environ, WINEDEBUG="-all,err+all"))
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.focus, self.notifications = [], []

    def read(self):
        for line in self.process.stdout:
            fields = [unescaped(field) for field in line.rstrip("\r\n").split("\t")]
            if fields[0] == "focus":
                self.focus.append((int(fields[1]), fields[2]))
            elif fields[0] == "notification":
                self.notifications.append((int(fields[1]), int(fields[2]), fields[3]))
            else:
                self.lines.put(fields)
        self.lines.put(None)

    def ask(self, command):
        """Sends COMMAND and gives the lines that answer it, up to its "ok"."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer, deadline = [], time.monotonic() + 2 * LIMIT
        while True:
            try:
                fields = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                fields = ["timeout"]
            if fields is None or fields[0] in ("timeout", "error") or time.monotonic() > deadline:
                check(False, f"the client did not answer {command!r}: {fields}")
                return answer
            if fields == ["ok " + command]:
                return answer
            answer.append(fields)

    def tree(self, title):
        """The window's elements: (depth, control type, name, description)."""
        return [(int(depth), int(kind), name, description) for _, depth, kind, name, description
                in (fields for fields in self.ask("tree " + title) if fields[0] == "element")]

    def close(self):
        try:
            self.ask("quit")
            self.process.wait(timeout=LIMIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()


def wait_for(found, seconds=LIMIT):
    deadline = time.monotonic() + seconds
    while not found():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def raised(log):
    """The notifications that Wine's log holds: (kind, processing, text)."""
    with open(log, encoding="utf-8", errors="replace") as f:
        return [(int(m[1]), int(m[2]), unescaped(m[3])) for m in re.finditer(
            r'UiaRaiseNotificationEvent \(\w+, (\d+), (\d+), L"((?:[^"\\]|\\.)*)"', f.read())]


def unnamed_leaves(tree):
    """The elements below the window that have no name and hold nothing."""
    return [(kind, at) for at, (depth, kind, name, _) in enumerate(tree)
            if depth > 0 and not name and not (at + 1 < len(tree) and tree[at + 1][0] > depth)]


def main(client_exe, log, window, pid):
    stored = layout.by_name()
    centre = {control.name: control.centre for control in stored.values()}
    client = Client(client_exe)
    try:
        # The window and its controls, in the stored tab order.
        tree = client.tree("Form1")
        print("tree:", *tree, sep="\n  ", flush=True)
        if not check(tree and tree[0][:3] == (0, WINDOW, "Form1"), f"the window is {tree[:1]}"):
            return
        expected = [(1, TYPE_OF_KIND[stored[name].kind], stored[name].spoken_name,
                     stored[name].accessible_description) for name in layout.tab_order()]
        check([element for element in tree if element[0] == 1] == expected,
              f"the controls are {[e for e in tree if e[0] == 1]}, not {expected}")
        check(not unnamed_leaves(tree), f"elements without a name: {unnamed_leaves(tree)}")

        # The focus at each Tab stop, once round from the first, which has it
        # when the window opens.
        client.ask("events")
        order = [(TYPE_OF_KIND[stored[name].kind], stored[name].spoken_name) for name in layout.tab_order()]
        for stop in order[1:] + order[:1]:
            seen = len(client.focus)
            xdotool("key", "Tab")
            moved = wait_for(lambda: len(client.focus) > seen)
            if not check(moved and client.focus[seen] == stop,
                         f"Tab: the focus went to {client.focus[seen:] or 'nothing'}, not {stop}"):
                return

        # A click in each column: one polite notification of its lines.
        rows = {fields[0]: fields for fields in (line.rstrip("\n").split("\t") for line in open(CLICKS))
                if not fields[0].startswith("#")}
        for row in ("bin 6", "dec 1011", "sum 3"):
            _, column, entry, *lines = rows[row]
            button, edit, _ = layout.COLUMNS[int(column)]
            before, heard = len(raised(log)), len(client.notifications)
            xdotool("mousemove", "--window", window, *map(str, centre[edit]), "click", "1")
            xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
            xdotool("type", "--delay", "15", "--", entry)
            xdotool("mousemove", "--window", window, *map(str, centre[button]), "click", "1")
            announced = (KIND_OTHER, PROCESSING_ALL, "\n".join(lines))
            wait_for(lambda: len(raised(log)) > before)
            time.sleep(0.5)  # for a second notification, which would be one too many
            check(raised(log)[before:] == [announced],
                  f"{row}: the program raised {raised(log)[before:] or 'no notification'}, not {[announced]}")
            if client.notifications[heard:]:
                check(client.notifications[heard:] == [announced],
                      f"{row}: the client heard {client.notifications[heard:]}, not {[announced]}")

        # The error box: a window with its text and buttons, OK with the focus.
        seen = len(client.focus)
        xdotool("mousemove", "--window", window, *map(str, centre["Edit1"]), "click", "1")
        xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "15", "--", "12a")
        xdotool("mousemove", "--window", window, *map(str, centre["Button1"]), "click", "1")
        # Titled with the executable's name.
        box = client.tree("cisla")
        print("error box:", *box, sep="\n  ", flush=True)
        closing = "Press OK to ignore and risk data corruption.\nPress Cancel to kill the program."
        text = f'"12a" is an invalid integer.\n\n{closing}'
        # Described by its whole text, which a screen reader reads as the box
        # comes up; in it, the message and the closing lines, each once.
        if check(box and box[0] == (0, WINDOW, "cisla", text), f"the error box is {box[:1]}"):
            kinds = [(kind, name) for _, kind, name, _ in box[1:]]
            check((EDIT, "Message") in kinds and kinds.count((TEXT, closing)) == 1,
                  f"the error box has not its message and its closing lines: {kinds}")
            check((BUTTON, "OK") in kinds and (BUTTON, "Cancel") in kinds, f"the error box has not OK and Cancel: {kinds}")
            # Windows' own message box gives its icon no name either.
            check([kind for kind, _ in unnamed_leaves(box)] in ([], [IMAGE]),
                  f"elements without a name in the error box: {unnamed_leaves(box)}")
        check(wait_for(lambda: (BUTTON, "OK") in client.focus[seen:]), f"OK did not get the focus: {client.focus[seen:]}")
        xdotool("key", "Return")
        check(wait_for(lambda: (WINDOW, "Form1") in client.focus[seen:] or (BUTTON, "Button1") in client.focus[seen:]),
              f"the focus did not come back to the window after OK: {client.focus[seen:]}")
        check(os.path.exists(f"/proc/{pid}"), "OK ended the program")
    finally:
        client.close()


if __name__ == "__main__":
    main(*sys.argv[1:5])
    print("screen reader under Wine:", "ok" if not failures else "FAILED", flush=True)
    sys.exit(1 if failures else 0)
