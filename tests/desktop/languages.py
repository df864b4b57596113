#!/usr/bin/python3
"""The window in the user's language, through the accessibility bus.

    languages.py EXE LCONVERT QT_TRANSLATIONS

Run by in_languages.sh and on_bus.sh: on an X display inside a D-Bus session
of its own, with the test's own Slovak and Czech locales. The program is
started under each of LANGUAGES and worked through the bus:
- the window's fixed texts (caption, captions, first texts, what clicks
  append, the error box) are the same in every language;
- the program's own texts (accessible names and descriptions, the name of a
  long box's message) are English, or in Slovak those of
  translations/cisla_sk.ts;
- the context menus of an entry and a memo are Qt's, in the language of Qt's
  translation (read back with LCONVERT from QT_TRANSLATIONS), or English;
- nothing is written on stderr, and where no display can be opened, the one
  line says so in the same language.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import pyatspi

from bus import check, controls_by_name, descendants, find, find_app, layout, press, report, run_until, wait_for, \
    windows_of

HERE = os.path.dirname(os.path.abspath(__file__))
ENGLISH = "C.UTF-8"
LANGUAGES = [ENGLISH, "cs_CZ.UTF-8", "sk_SK.UTF-8", "xx_XX.UTF-8"]
# The rows of clicks.tsv that each column gets, and the entry of the error box.
CLICKS = ["bin 6", "dec 1011", "sum 3"]
REFUSED = "12a"
# Qt's context menus of an entry and a memo, as Qt writes their items in English.
MENU = ["&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"]
MENUS = {"Edit1": "QLineEdit", "z_dec_do_bin_citaj_zdola_hore": "QWidgetTextControl"}


def read_ts(path):
    """{(context, source): translation} of a .ts file, finished ones only."""
    found = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation.get("type") not in ("unfinished", "vanished", "obsolete") and translation.text:
                found[(name, message.findtext("source"))] = translation.text
    return found


def own_translations(language):
    path = os.path.join(HERE, "..", "..", "translations", f"cisla_{language[:2]}.ts")
    return read_ts(path) if os.path.exists(path) else {}


def qt_translations(lconvert, folder, language):
    path = os.path.join(folder, f"qtbase_{language[:2]}.qm")
    if language == ENGLISH or not os.path.exists(path):
        return {}
    with tempfile.NamedTemporaryFile(suffix=".ts") as ts:
        subprocess.run([lconvert, "-i", path, "-o", ts.name], check=True)
        return read_ts(ts.name)


def environment(language):
    # Qt 6.8 notes each question of the bus about an object that has gone,
    # as the menus' items are once a menu closes: that is the test's doing.
    env = dict(os.environ, LANG=language, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_LOGGING_RULES="qt.accessibility.atspi.warning=false")
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def text_of(node):
    return node.queryText().getText(0, -1)


def context_menu(app, control):
    """The items of CONTROL's context menu, brought up with the mouse's right
    button, as the bus names them (without their shortcuts); then Escape."""
    menus = []

    def heard(event):
        if event.source.getRole() == pyatspi.ROLE_POPUP_MENU and event.detail1:
            menus.append(event.source)

    def right_click():
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                                capture_output=True, text=True).stdout.split()[0]
        x, y = control.centre
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "3"], check=True)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    run_until(lambda: menus and menus[-1].childCount, right_click)
    pyatspi.Registry.deregisterEventListener(heard, "object:state-changed:showing")
    items = [item.name.split("\t")[0] for item in (menus[-1] if menus else [])
             if item.getRole() != pyatspi.ROLE_SEPARATOR]
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    wait_for(lambda: not menus or not menus[-1].getState().contains(pyatspi.STATE_SHOWING))
    return items


def box(app, control, entry):
    """The error box of ENTRY in Edit1: its alert, once it is up."""
    control["Edit1"].queryEditableText().setTextContents(entry)
    press(control["Button1"], "Button1")
    return wait_for(lambda: next(iter(windows_of(app, pyatspi.ROLE_ALERT)), None))


def answer_ok(app, alert):
    ok = find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK")
    if check(ok is not None, "an error box without OK"):
        press(ok, "OK")
        check(wait_for(lambda: not windows_of(app, pyatspi.ROLE_ALERT)), "the error box stayed after OK")


def run(exe, language):
    """What the window shows under LANGUAGE: its fixed texts, its own texts,
    its context menus and its stderr."""
    fixed, own, menus = {}, {}, {}
    with tempfile.TemporaryFile() as errors:
        program = subprocess.Popen([exe], env=environment(language), stderr=errors)
        try:
            app = find_app(program.pid)
            if not check(app is not None, f"{language}: the program is not on the accessibility bus"):
                return fixed, own, menus, ""
            form = windows_of(app, pyatspi.ROLE_FRAME)[0]
            control = controls_by_name(form)
            fixed["window"] = form.name
            for c in layout.controls():
                node = control[c.name]
                fixed[c.name] = node.name if c.kind == "button" else text_of(node)
                if c.kind != "button":
                    own[f"{c.name} name"] = node.name
                if c.accessible_description:
                    own[f"{c.name} description"] = node.description
            for name, context in MENUS.items():
                menus[name] = context_menu(app, layout.by_name()[name])
            for row in CLICKS:
                column, entry, lines = clicks(row)
                button, edit, memo = layout.COLUMNS[int(column)]
                control[edit].queryEditableText().setTextContents(entry)
                before = text_of(control[memo])
                press(control[button], button)
                fixed[row] = wait_for(lambda: text_of(control[memo]) != before and text_of(control[memo]))
            alert = box(app, control, REFUSED)
            if check(alert is not None, f"{language}: no error box for {REFUSED}"):
                # Its title, the whole text it is described by, the texts in
                # it (the message, the closing lines) and its buttons.
                fixed["box"] = [alert.name, alert.description] + [
                    text_of(n) for n in descendants(alert) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PARAGRAPH)
                ] + [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
                answer_ok(app, alert)
            # A message too long for the screen is a text of its own in the box.
            alert = box(app, control, "ab " * 15000)
            if check(alert is not None, f"{language}: no error box for a long entry"):
                views = [n for n in descendants(alert) if n.getRole() == pyatspi.ROLE_TEXT]
                own["message"] = views[0].name if views else ""
                answer_ok(app, alert)
        finally:
            program.terminate()
            program.wait()
        errors.seek(0)
        return fixed, own, menus, errors.read().decode("utf-8", "replace")


def clicks(name):
    with open(os.path.join(HERE, "..", "clicks.tsv")) as table:
        for line in table:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == name:
                return fields[1], fields[2], fields[3:]
    raise KeyError(name)


def no_display(exe, language):
    """The line the program writes where there is no display."""
    env = environment(language)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
        env.pop(name, None)
    ended = subprocess.run([exe], env=env, capture_output=True, text=True, timeout=60)
    check(ended.returncode == 1, f"{language}: without a display, exit code {ended.returncode}")
    return ended.stderr


def main(exe, lconvert, qt_folder):
    english = None
    for language in LANGUAGES:
        fixed, own, menus, errors = run(exe, language)
        check(not errors, f"{language}: stderr {errors!r}")
        if english is None:
            english = fixed, own
            message = f'"{REFUSED}" is an invalid integer.'
            closing = "Press OK to ignore and risk data corruption.\nPress Cancel to kill the program."
            check(fixed["window"] == "Form1" and fixed["box"] == [
                "cisla", f"{message}\n\n{closing}", message, closing, "OK", "Cancel"],
                f"{language}: the window's texts {fixed}")
            stored = {f"{c.name} {what}": text for c in layout.controls()
                      for what, text in (("name", c.accessible_name), ("description", c.accessible_description))
                      if text}
            check({k: v for k, v in own.items() if k != "message"} == stored and own["message"] == "Message",
                  f"{language}: the program's own texts {own}, expected {stored} and the message's name Message")
        check(fixed == english[0], f"{language}: the window's fixed texts {fixed}, in English {english[0]}")

        # The program's own texts: translated where the language has them, one by one.
        ours = own_translations(language)
        for key, text in english[1].items():
            context = "TMessageView" if key == "message" else "TForm1"
            expected = ours.get((context, text), text)
            check(own.get(key) == expected, f"{language}: {key} is {own.get(key)!r}, not {expected!r}")
            if language.startswith("sk"):
                check(expected != text, f"{language}: {key} {text!r} has no Slovak in translations/cisla_sk.ts")

        # Qt's own texts: in its translation of the language, if it has one.
        qt = qt_translations(lconvert, qt_folder, language)
        if language.startswith("sk"):
            check(qt, f"{language}: no Qt translation in {qt_folder}")
        for name, context in MENUS.items():
            expected = [qt.get((context, item), item).replace("&", "") for item in MENU]
            check(menus[name] == expected, f"{language}: the context menu of {name} reads {menus[name]}, "
                  f"not {expected}")

        # Without a display: the same line, in the same language.
        line = ours.get(("NoDisplay", NO_DISPLAY), NO_DISPLAY)
        missing = ours.get(("NoDisplay", UNSET), UNSET)
        expected = line.replace("%1", os.path.basename(exe)).replace("%2", missing) + "\n"
        got = no_display(exe, language)
        check(got == expected, f"{language}: without a display {got!r}, not {expected!r}")


NO_DISPLAY = ("%1: no display to open the window on (%2); start it in a desktop session, or on a virtual display "
              "such as Xvfb: Xvfb :99 & DISPLAY=:99 %1")
UNSET = "DISPLAY and WAYLAND_DISPLAY are not set"

if __name__ == "__main__":
    main(*sys.argv[1:])
    report("languages")
