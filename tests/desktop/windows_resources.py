#!/usr/bin/env python3
"""Checks the Windows resources without Windows.

    windows_resources.py WINDRES RESOURCE_DIR WORK_DIR
    windows_resources.py --zip cisla-<version>-win64.zip

Compiles cisla.rc with the mingw-w64 resource compiler into a .res file,
reads back what it holds and checks it as Windows would load it: the icon
group MAINICON with its six 32-bit images and the manifest as resource 1.
Also checks that the committed cisla.ico is what make_ico.py makes of the
committed PNG images, so that the two cannot drift apart.

With --zip, checks the built program as shipped instead: the same resources
read back from cisla.exe in the zip, the executable a 64-bit Windows GUI
program, every file the program loads beside it, and all of them stripped.
"""
import os
import posixpath
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
SIZES = [256, 128, 64, 48, 32, 16]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def read_id(data, pos):
    """A resource type or name: a number, or a UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    """{(type, name): data} of a 32-bit .res file."""
    resources, pos = {}, 0
    while pos < len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, at = read_id(data, pos + 8)
        name, _ = read_id(data, at)
        body = data[pos + header:pos + header + size]
        if size:  # the file opens with an empty entry
            resources[(kind, name)] = body
        pos += header + (size + 3) // 4 * 4
    return resources


def check_icon_image(size, image):
    if size == 256:
        ok = image.startswith(b"\x89PNG\r\n\x1a\n")
        if check(ok, "256 image is not PNG-compressed"):
            width, height, depth, colour = struct.unpack_from(">IIBB", image, 16)
            check((width, height, depth, colour) == (256, 256, 8, 6), "256 image is not 256x256 8-bit RGBA")
        return
    header = struct.unpack_from("<IiiHHI", image)
    check(header == (40, size, 2 * size, 1, 32, 0), f"{size} image header {header}")
    mask_stride = (size + 31) // 32 * 4
    check(len(image) == 40 + size * size * 4 + mask_stride * size, f"{size} image has {len(image)} bytes")
    # The AND mask marks exactly the fully transparent pixels.
    pixels, mask = image[40:40 + size * size * 4], image[40 + size * size * 4:]
    for y in range(size):
        for x in range(size):
            transparent = pixels[(y * size + x) * 4 + 3] == 0
            masked = bool(mask[y * mask_stride + x // 8] & (0x80 >> (x % 8)))
            if not check(transparent == masked, f"{size} image: mask disagrees with alpha at {x},{y}"):
                return
    check(any(pixels[3::4]), f"{size} image is fully transparent")


def check_manifest(text):
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
          "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
          "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    root = ET.fromstring(text)
    identity = root.find("v1:assemblyIdentity", ns)
    check(identity is not None and (identity.get("version"), identity.get("processorArchitecture"),
                                    identity.get("type")) == ("1.0.0.0", "*", "win32")
          and identity.get("name"), "manifest: assembly identity")
    check(root.findtext("v1:description", None, ns), "manifest: no description")
    controls = root.find("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)
    check(controls is not None and controls.get("name") == "Microsoft.Windows.Common-Controls"
          and controls.get("version") == "6.0.0.0", "manifest: common controls 6.0.0.0")
    level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
    check(level is not None and (level.get("level"), level.get("uiAccess")) == ("asInvoker", "false"),
          "manifest: execution level asInvoker without UI access")
    settings = "v3:application/v3:windowsSettings/"
    check(root.findtext(settings + "ws16:dpiAwareness", None, ns) == "PerMonitorV2"
          and root.findtext(settings + "ws05:dpiAware", None, ns) == "true/pm",
          "manifest: per-monitor DPI awareness")


IMAGE_FILE_MACHINE_AMD64, PE32_PLUS, IMAGE_SUBSYSTEM_WINDOWS_GUI = 0x8664, 0x20B, 2
IMAGE_DIRECTORY_ENTRY_RESOURCE = 2


class PE:
    """The headers and sections of a PE file (.exe, .dll)."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        (pe,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, _, self.symbol_table, self.symbols, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        (self.magic,) = struct.unpack_from("<H", data, optional)
        (self.subsystem,) = struct.unpack_from("<H", data, optional + 68)
        directories = optional + (112 if self.magic == PE32_PLUS else 96)
        self.resource_rva, _ = struct.unpack_from("<II", data, directories + 8 * IMAGE_DIRECTORY_ENTRY_RESOURCE)
        self.sections = []
        for n in range(sections):
            name, virtual_size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * n)
            name = name.rstrip(b"\0").decode()
            if name.startswith("/"):  # a long name, kept in the string table after the symbols
                at = self.symbol_table + 18 * self.symbols + int(name[1:])
                name = data[at:data.index(b"\0", at)].decode()
            self.sections.append((name, rva, max(virtual_size, raw_size), raw))

    def offset(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} in no section")


def read_pe_resources(pe):
    """{(type, name): data} of a PE file, from the first two levels of its
    resource tree and the first language under each."""
    if not pe.resource_rva:
        return {}
    data, base = pe.data, pe.offset(pe.resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for n in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * n)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                (length,) = struct.unpack_from("<H", data, at)
                name = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    resources = {}
    for kind, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            at = pe.offset(rva)
            resources[(kind, name)] = data[at:at + size]
    return resources


def check_resources(held):
    """The icon group and the manifest, as Windows loads them."""
    print("resources:", sorted(f"{kind}/{name}" for kind, name in held))
    group = held.get((RT_GROUP_ICON, "MAINICON"))
    if check(group is not None, "no icon group MAINICON"):
        reserved, kind, count = struct.unpack_from("<HHH", group)
        check((reserved, kind, count) == (0, 1, 6), f"icon group header {reserved} {kind} {count}")
        sizes = []
        for n in range(count):
            width, height, _, _, planes, bits, length, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * n)
            size = width or 256
            sizes.append(size)
            check(height == width and planes == 1 and bits == 32, f"icon entry {n}: {width}x{height}, {bits} bits")
            image = held.get((RT_ICON, ident))
            if check(image is not None and len(image) == length, f"icon entry {n}: image {ident} missing"):
                check_icon_image(size, image)
        check(sizes == SIZES, f"icon sizes {sizes}")
    manifest = held.get((RT_MANIFEST, 1))
    if check(manifest is not None, "no manifest as resource 1"):
        check_manifest(manifest)


# What the program loads, beside cisla.exe in the zip's one folder.
SHIPPED = ["cisla.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
           "styles/qwindowsvistastyle.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll"]


def check_zip(path):
    with zipfile.ZipFile(path) as z:
        names = [n for n in z.namelist() if not n.endswith("/")]
        top = posixpath.basename(path)[:-len(".zip")]
        check(all(n.startswith(top + "/") for n in names), f"not everything under {top}/: {names}")
        inside = sorted(n[len(top) + 1:] for n in names)
        print("zip:", inside)
        for name in SHIPPED:
            check(name in inside, f"zip: no {name}")
        for name in inside:
            if not name.endswith((".exe", ".dll")):
                continue
            pe = PE(z.read(f"{top}/{name}"))
            check(pe.machine == IMAGE_FILE_MACHINE_AMD64 and pe.magic == PE32_PLUS, f"{name}: not 64-bit")
            sections = [section[0] for section in pe.sections]
            check(pe.symbols == 0 and not any(s.startswith(".debug") for s in sections),
                  f"{name}: not stripped (symbols {pe.symbols}, sections {sections})")
            if name == "cisla.exe":
                check(pe.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI, f"cisla.exe: subsystem {pe.subsystem}, not GUI")
                check_resources(read_pe_resources(pe))
    return report()


def report():
    for failure in failures:
        print("FAIL:", failure)
    print("windows resources:", "ok" if not failures else "FAILED")
    return 1 if failures else 0


def main(windres, resources, work):
    res = os.path.join(work, "cisla.res")
    # The host's preprocessor: the script has no includes, and the mingw-w64
    # compiler is not needed for anything else.
    subprocess.run([windres, "--preprocessor=cpp", "-O", "res", "-i", os.path.join(resources, "cisla.rc"),
                    "-o", res], check=True)
    with open(res, "rb") as f:
        check_resources(read_res(f.read()))

    rebuilt = os.path.join(work, "cisla-rebuilt.ico")
    subprocess.run([sys.executable, os.path.join(resources, "icon", "make_ico.py"), rebuilt]
                   + [os.path.join(resources, "icon", f"cisla-{size}.png") for size in SIZES], check=True)
    with open(rebuilt, "rb") as a, open(os.path.join(resources, "cisla.ico"), "rb") as b:
        check(a.read() == b.read(), "cisla.ico is not what resources/icon/render makes of the PNG images")
    return report()


if __name__ == "__main__":
    if sys.argv[1] == "--zip":
        sys.exit(check_zip(sys.argv[2]))
    sys.exit(main(*sys.argv[1:4]))
