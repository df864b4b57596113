#!/usr/bin/python3
"""The window's stored layout (ui/unit1.ui), as the test scripts need it.

    layout.py columns     one line per control of the three columns: KIND
                          COLUMN X Y NAME TEXT, the control's kind (button,
                          entry, memo), its column (1 to 3, left to right),
                          its centre in the window's client area, its name and
                          its first text

    layout.py taborder    the names of the controls in their tab order

    layout.py window      the window's stored place and the size of its
                          client area: X Y WIDTH HEIGHT

Imported, `controls()` gives every control of the window in stored order,
`tab_order()` their names in tab order, `window()` the window's place and
size, and COLUMNS the controls of each exercise's column.
"""
import os
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass

UI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "unit1.ui")


@dataclass
class Control:
    name: str
    kind: str  # "button", "entry" or "memo"
    x: int
    y: int
    width: int
    height: int
    text: str  # the caption of a button, the first text of an entry or a memo
    accessible_name: str
    accessible_description: str

    @property
    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    @property
    def spoken_name(self):
        """The name a screen reader speaks: the accessible name, or a button's caption."""
        return self.accessible_name or self.text


KINDS = {"TButton": "button", "TEdit": "entry", "TMemo": "memo"}


def controls(path=UI):
    form = ET.parse(path).getroot().find("widget")
    found = []
    for widget in form.findall("widget"):
        def prop(name):
            node = widget.find(f"property[@name='{name}']")
            return "" if node is None else "".join(node.itertext()).strip()

        rect = widget.find("property[@name='geometry']/rect")
        x, y, width, height = (int(rect.find(edge).text) for edge in ("x", "y", "width", "height"))
        found.append(Control(widget.get("name"), KINDS[widget.get("class")], x, y, width, height,
                             prop("text") or prop("plainText"), prop("accessibleName"),
                             prop("accessibleDescription")))
    return found


# The button, the entry and the memo of each exercise, left to right: which
# handler reads which entry and appends to which memo.
COLUMNS = {
    1: ("Button1", "Edit1", "z_dec_do_bin_citaj_zdola_hore"),
    2: ("Button2", "Edit3", "z_bin_do_dec"),
    3: ("Button3", "Edit4", "scita_1_10_nasobkov_cisla"),
}


def window(path=UI):
    """The window's stored place and the size of its client area: (x, y, width, height)."""
    rect = ET.parse(path).getroot().find("widget/property[@name='geometry']/rect")
    return tuple(int(rect.find(edge).text) for edge in ("x", "y", "width", "height"))


def tab_order(path=UI):
    return [stop.text for stop in ET.parse(path).getroot().findall("tabstops/tabstop")]


def by_name():
    return {control.name: control for control in controls()}


if __name__ == "__main__":
    if sys.argv[1:] == ["taborder"]:
        print(*tab_order(), sep="\n")
        sys.exit(0)
    if sys.argv[1:2] == ["spoken"] and len(sys.argv) == 3:
        print(*(c.spoken_name for c in controls() if c.kind == sys.argv[2]), sep="\n")
        sys.exit(0)
    if sys.argv[1:] == ["window"]:
        print(*window())
        sys.exit(0)
    if sys.argv[1:] != ["columns"]:
        sys.exit(__doc__)
    stored = by_name()
    for column, names in COLUMNS.items():
        for name in names:
            print(stored[name].kind, column, *stored[name].centre, name, stored[name].text)
