#!/usr/bin/python3
"""What Orca, set to Slovak, says of the window in Slovak.

    orca_language.py EXE QT_VERSION ORCA_LOG

Run by orca.sh under LANG=sk_SK.UTF-8 (the locale made by in_languages.sh),
so that Orca and the program both take the user's language: as the window
comes up and again as Tab comes round to it, Button1 is spoken with its
Slovak description, that of translations/cisla_sk.ts. (The role's name is
Orca's: Orca 43 says it in Slovak, Orca 48 in English.)
"""
import os
import subprocess
import sys

from orca_speech import Failed, Speech, layout, sentence, window_up
from languages import own_translations


def main(exe, _qt_version, log):
    speech = Speech(log)
    button = layout.by_name()["Button1"]
    described = own_translations(os.environ["LANG"]).get(("TForm1", button.accessible_description))
    if not described:
        raise Failed(f"no Slovak for {button.accessible_description!r} in translations/")

    # Button1 and its role, in whichever words Orca has for it.
    stop = r"Button1 \w+(?: \w+)?\.?"
    speech.step(None, ".+", what="Orca as it starts")
    speech.logged(r"ORCA: Starting (?:ATSPI registry|Atspi main event loop)", what="Orca as it starts")
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    program = subprocess.Popen([exe], env=env)
    try:
        speech.start = len(speech.all())
        window_up(exe)
        speech.step(None, r"Form1.*", stop, sentence(described), what="the window as it opens")
        speech.step("shift+Tab", ".+", what="Shift+Tab from Button1")
        speech.step("Tab", stop, sentence(described), what="Tab back to Button1")
    finally:
        program.terminate()
        program.wait()


if __name__ == "__main__":
    try:
        main(*sys.argv[1:])
    except Failed as failure:
        print("FAIL:", failure)
        sys.exit(1)
    print("orca_language: ok")
