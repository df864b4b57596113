#!/usr/bin/env python3
"""Helpers of installer.sh, which tests the Windows installer under Wine.

    installer.py tables MSI VERSION        checks what the installer holds
    installer.py shortcut FILE.lnk         prints a shortcut's target, working
                                           folder and icon, one to a line
    installer.py snapshot PREFIX OUT       writes what a Wine prefix holds:
                                           its files, folders, registry keys
                                           and values
    installer.py leftovers BEFORE AFTER    fails on what AFTER holds and
                                           BEFORE did not
    installer.py neighbours VERSION        prints the versions just below
                                           and just above VERSION
"""
import json
import os
import re
import struct
import subprocess
import sys

# The installer's upgrade code: the same for ever, or a new version does not
# find the older one to replace.
UPGRADE_CODE = "{A5A5DBE6-F062-4472-B9C6-FA4D99FCEEC0}"


def table(msi, name):
    """The rows of one table, as dictionaries by column."""
    text = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True, check=True).stdout
    lines = text.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def tables(msi, version):
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    print("properties:", properties)
    for name, value in {"ProductName": "cisla", "Manufacturer": "the cisla developers", "ProductVersion": version,
                        "UpgradeCode": UPGRADE_CODE, "ALLUSERS": "1"}.items():
        check(properties.get(name) == value, f"property {name} is {properties.get(name)!r}, not {value!r}")
    check(re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", properties.get("ProductCode", "")),
          f"product code {properties.get('ProductCode')!r} is not an upper-case GUID")
    summary = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, check=True).stdout
    check("Template: x64;1033" in summary, f"not a 64-bit package: {summary}")
    # Every component 64-bit (msidbComponentAttributes64bit), or Windows
    # would put its files and registry entries where 32-bit programs go.
    components = table(msi, "Component")
    check(components and all(int(row["Attributes"]) & 256 for row in components),
          f"components not 64-bit: {[(r['Component'], r['Attributes']) for r in components]}")
    # The message that refuses an older version.
    conditions = {row["Condition"]: row["Description"] for row in table(msi, "LaunchCondition")}
    check("NOT WIX_DOWNGRADE_DETECTED" in conditions, f"no condition against downgrades: {conditions}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, UNICODE = \
    1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80


def shortcut(path):
    """The target, working folder and icon of a shell link (.lnk), read as
    Windows lays it out: the header, the item list, the link information with
    the target's local path, then the counted strings."""
    with open(path, "rb") as f:
        data = f.read()
    (header,) = struct.unpack_from("<I", data)
    if header != 0x4C:
        raise ValueError(f"{path} is not a shell link")
    (flags,) = struct.unpack_from("<I", data, 0x14)
    at = 0x4C
    if flags & HAS_ID_LIST:
        (size,) = struct.unpack_from("<H", data, at)
        at += 2 + size
    target = ""
    if flags & HAS_LINK_INFO:
        (size,) = struct.unpack_from("<I", data, at)
        (base,) = struct.unpack_from("<I", data, at + 16)
        end = data.index(b"\0", at + base)
        target = data[at + base:end].decode("latin-1")
        at += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, at)
            width = 2 if flags & UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "latin-1")
            at += 2 + count * width
    print(target)
    print(strings.get(HAS_WORKING_DIR, ""))
    print(strings.get(HAS_ICON, ""))
    return 0


def registry(path):
    """{key: {value names}} of a Wine registry file."""
    keys, key = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = iter(f.read().split("\n"))
    for line in lines:
        if line.startswith("["):
            key = line[1:line.rindex("]")]
            keys[key] = set()
        elif key is not None and (line.startswith('"') or line.startswith("@")):
            match = re.match(r'("(?:[^"\\]|\\.)*"|@)=', line)
            if match:
                keys[key].add(match[1])
            while line.endswith("\\"):  # a value that goes on over lines
                line = next(lines, "")
    return keys


def snapshot(prefix, out):
    files = sorted(os.path.relpath(os.path.join(d, n), prefix)
                   for d, dirs, names in os.walk(os.path.join(prefix, "drive_c")) for n in dirs + names)
    hives = {hive: {k: sorted(v) for k, v in registry(os.path.join(prefix, hive + ".reg")).items()}
             for hive in ("system", "user")}
    with open(out, "w") as f:
        json.dump({"files": files, "registry": hives}, f)
    return 0


# What Windows Installer itself keeps, which every Windows that has run it
# has: its cache folder and the (empty) keys of its own database. Wine makes
# them the first time it installs anything.
INSTALLERS_OWN_FOLDERS = {"drive_c/windows/Installer"}
INSTALLERS_OWN_KEYS = {
    "Software\\\\Classes\\\\Installer\\\\Features",
    "Software\\\\Classes\\\\Installer\\\\Products",
    "Software\\\\Classes\\\\Installer\\\\UpgradeCodes",
    "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\UpgradeCodes",
    "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\UserData\\\\S-1-5-18\\\\Components",
    "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\UserData\\\\S-1-5-18\\\\Products",
}


def leftovers(before_path, after_path):
    with open(before_path) as f:
        before = json.load(f)
    with open(after_path) as f:
        after = json.load(f)
    left = [f"file or folder {name}" for name in sorted(set(after["files"]) - set(before["files"]))
            if name not in INSTALLERS_OWN_FOLDERS]
    for hive, keys in after["registry"].items():
        old = before["registry"][hive]
        for key, values in sorted(keys.items()):
            if key not in old and not (hive == "system" and key in INSTALLERS_OWN_KEYS and not values):
                left.append(f"{hive} key {key} {values}")
            elif key in old and set(values) - set(old[key]):
                left.append(f"{hive} key {key}: values {sorted(set(values) - set(old[key]))}")
    for item in left:
        print("LEFT:", item)
    return 1 if left else 0


def neighbours(version):
    """The versions next to VERSION as an installer orders them: the major
    and minor parts in a byte each, the build in 16 bits."""
    major, minor, build = map(int, version.split("."))
    n = major << 24 | minor << 16 | build
    print(*(f"{v >> 24}.{v >> 16 & 255}.{v & 65535}" for v in (n - 1, n + 1)))
    return 0


if __name__ == "__main__":
    command, *args = sys.argv[1:]
    sys.exit({"tables": tables, "shortcut": shortcut, "snapshot": snapshot, "leftovers": leftovers,
              "neighbours": neighbours}[command](*args))
