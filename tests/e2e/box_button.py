#!/usr/bin/python3
"""Where a button of the program's error box is on the screen, as the
accessibility bus gives it.

    box_button.py PID NAME

Prints the centre and the size of the button NAME: X Y WIDTH HEIGHT; fails
while the program shows no error box with such a button.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from bus import find, find_app, windows_of  # noqa: E402


def main(pid, name):
    app = find_app(pid, 0)
    for window in windows_of(app, pyatspi.ROLE_ALERT) if app else []:
        button = find(window, pyatspi.ROLE_PUSH_BUTTON, name)
        if button is not None:
            box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2, box.width, box.height)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(int(sys.argv[1]), sys.argv[2]))
