#!/usr/bin/python3
"""The window as a screen reader sees it, through the accessibility bus.

    accessibility.py EXE

Run on an X display inside a D-Bus session of its own. Checks that every
control has a name to speak, and that the error box comes up as an alert that
takes the focus, with its text and buttons, and goes again on OK. The program
is worked through the bus alone, as assistive technology does.
"""
import os
import re
import subprocess
import sys

import pyatspi

from bus import (check, controls_by_name, described, descendants, expected_controls, find, start,
                 focusable_without_name, layout, press, report, run_until, spoken, wait_for, windows_of)


def main(exe):
    program, app = start(exe)
    try:
        if not check(app is not None, "the program is not on the accessibility bus"):
            return
        frames = windows_of(app, pyatspi.ROLE_FRAME)
        if not check([f.name for f in frames] == ["Form1"], f"windows {[f.name for f in frames]}"):
            return
        form = frames[0]
        controls = [(c.getRole(), c.name) for c in form]
        check(controls == expected_controls(), f"controls {spoken(form)}")
        check(not focusable_without_name(app), f"without a name: {focusable_without_name(app)}")
        control = controls_by_name(form)

        # Each button says which exercise it runs and what it appends, each
        # entry what it takes, in the words the layout stores.
        stored = {c.name: c.accessible_description for c in layout.controls() if c.kind in ("button", "entry")}
        heard = {name: control[name].description for name in stored}
        check(all(stored.values()) and heard == stored, f"descriptions {heard}, expected {stored}")

        # A refused entry: the error box must be announced as an alert.
        control["Edit1"].queryEditableText().setTextContents("12a")
        events = []

        def heard(event):
            events.append((event.type, event.source.getRole(), event.source.name))

        title = os.path.basename(exe)
        announced = ("window:activate", pyatspi.ROLE_ALERT, title)
        focused = ("object:state-changed:focused", pyatspi.ROLE_PUSH_BUTTON, "OK")
        pyatspi.Registry.registerEventListener(heard, "window:activate", "object:state-changed:focused")
        run_until(lambda: announced in events and focused in events, lambda: press(control["Button1"], "Button1"))
        pyatspi.Registry.deregisterEventListener(heard, "window:activate", "object:state-changed:focused")

        check(announced in events, f"no alert was announced: {events}")
        check(focused in events, f"OK did not take the focus: {events}")
        alerts = wait_for(lambda: windows_of(app, pyatspi.ROLE_ALERT)) or []
        if not check(len(alerts) == 1, f"{len(alerts)} alerts"):
            return
        alert = alerts[0]
        check_box_text(alert, '"12a" is an invalid integer.')
        check(not focusable_without_name(alert), f"without a name in the alert: {focusable_without_name(alert)}")
        ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
        if not check(ok is not None and find(alert, pyatspi.ROLE_PUSH_BUTTON, "Cancel") is not None,
                     f"alert without OK and Cancel: {spoken(descendants(alert))}"):
            return

        # OK through the bus: the box goes, the program and its entry stay.
        press(ok, "OK")
        check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), "the alert stayed after OK")
        check(program.poll() is None, "OK ended the program")

        # A long entry, wrapped and scrolled in the box, is still read whole.
        long_entry = "1234567890" * 500
        control["Edit1"].queryEditableText().setTextContents(long_entry)
        press(control["Button1"], "Button1")
        alert = wait_for(lambda: next(iter(windows_of(app, pyatspi.ROLE_ALERT)), None))
        if check(alert is not None, "no alert for a long entry"):
            check_box_text(alert, f'"{long_entry}" is an invalid integer.')
            ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
            if check(ok is not None, "long alert without OK"):
                press(ok, "OK")
                check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)),
                      "the long alert stayed after OK")

        long_message(app, control)
    finally:
        program.terminate()
        program.wait()


CLOSING = "Press OK to ignore and risk data corruption.\nPress Cancel to kill the program."


def check_box_text(alert, message):
    """The alert is described by the box text whole, which a screen reader
    reads as it comes up; in it, the message and the closing lines are texts
    of their own, each once, and no text or name holds the box text again."""
    def shown(text):
        return text if len(text) < 100 else f"{text[:60]}...({len(text)} characters)"

    whole = f"{message}\n\n{CLOSING}"
    check(alert.description == whole, f"the alert is described as {shown(alert.description)!r}, not the box text")
    texts = []
    for node in descendants(alert):
        if "Text" in pyatspi.listInterfaces(node):
            texts.append((node.getRole(), node.queryText().getText(0, -1)))
        check(CLOSING not in node.name and message not in node.name, f"{described(node)} is named by the box text")
    wanted = [(pyatspi.ROLE_TEXT, message), (pyatspi.ROLE_PARAGRAPH, CLOSING)]
    check(texts == wanted, f"the alert's texts are {[(role, shown(text)) for role, text in texts]}, not the message "
          "and the closing lines")


def long_message(app, control):
    """A message taller than the screen, with words and a line break: Tab goes
    OK, Cancel, then into the message, where a screen reader finds it in the
    tree, named, with its scroll bar, and reads the message itself: its
    characters, words and lines, and no change of text that nobody made."""
    entry = "7 " + "ab " * 15000 + "\n" + "cd " * 200
    message = f'"{entry}" is an invalid integer.'
    control["Edit1"].queryEditableText().setTextContents(entry)
    events = []

    def heard(event):
        events.append((event.type, event.source, event.detail1))

    kinds = ("window:activate", "object:state-changed:focused", "object:text-changed", "object:text-caret-moved")
    pyatspi.Registry.registerEventListener(heard, *kinds)

    def focused_view():
        return next((source for kind, source, on in events if kind == "object:state-changed:focused" and on
                     and source.getRole() == pyatspi.ROLE_TEXT and windows_of(app, pyatspi.ROLE_ALERT)), None)

    def caret_at(offset):
        return any(kind == "object:text-caret-moved" and on == offset and source == focused_view()
                   for kind, source, on in events)

    def box_active():
        return any(kind == "window:activate" and source.getRole() == pyatspi.ROLE_ALERT for kind, source, _ in events)

    run_until(box_active, lambda: press(control["Button1"], "Button1"))
    run_until(focused_view, lambda: subprocess.run(["xdotool", "key", "Tab", "Tab"], check=True))
    view = focused_view()
    # To the end of the message and back, by the keyboard: the carets come after
    # everything the box does by itself once it is up.
    run_until(lambda: caret_at(len(message)), lambda: subprocess.run(["xdotool", "key", "ctrl+End"], check=True))
    check(caret_at(len(message)), "Ctrl+End did not take the caret to the end of the message")
    run_until(lambda: caret_at(0), lambda: subprocess.run(["xdotool", "key", "ctrl+Home"], check=True))
    pyatspi.Registry.deregisterEventListener(heard, *kinds)
    changes = [(kind, source.getRoleName(), on) for kind, source, on in events if kind.startswith("object:text-changed")]
    check(not changes, f"{len(changes)} changes of text that nobody made: {changes[:5]}")
    if not check(view is not None, "Tab did not reach the message"):
        return
    alert = windows_of(app, pyatspi.ROLE_ALERT)[0]

    # In the tree: reached walking down from the alert, and where its parent says.
    parent, index = view.parent, view.getIndexInParent()
    check(index >= 0 and parent.getChildAtIndex(index) == view,
          f"the message is child {index} of {described(parent)}, which does not hold it there")
    check(any(node == view for node in descendants(alert)), "the message is not in the alert's tree")
    check(view.name, "the message has no name")
    check(any(n.getRole() == pyatspi.ROLE_SCROLL_BAR and n.getState().contains(pyatspi.STATE_SHOWING)
              for n in descendants(view)), "the message has no scroll bar in the tree")

    # The message itself, character for character; a word and a line where
    # the message has them.
    text = view.queryText()
    check(text.characterCount == len(message) and text.getText(0, -1) == message,
          f"the message reads as {text.characterCount} characters, not the {len(message)} of the message")
    for offset in (1030, message.rindex("cd") + 1):
        word = next(m for m in re.finditer(r"\w+", message) if m.start() <= offset < m.end())
        # From its start to the next word's: the word, then what follows it.
        got, start, _ = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
        after = got[len(word.group()):]
        check((got[:len(word.group())], start) == (word.group(), word.start()) and not re.search(r"\w", after),
              f"the word at {offset} reads {got!r} from {start}, not {word.group()!r} from {word.start()}")
    # A line is one line of the screen: a part of the message's line that
    # holds the offset, no more.
    line_break = message.index("\n")
    for offset, first, last in ((1030, 0, line_break + 1), (len(message) - 40, line_break + 1, len(message))):
        got, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(got == message[start:end] and first <= start <= offset < end <= last and end - start < last - first,
              f"the line at {offset} reads {len(got)} characters from {start} to {end}, not a line of the screen "
              f"within the message's line from {first} to {last}")
    ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
    if check(ok is not None, "long alert without OK"):
        press(ok, "OK")
        check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), "the long alert stayed after OK")


if __name__ == "__main__":
    main(sys.argv[1])
    report("accessibility")
