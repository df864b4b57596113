#!/usr/bin/env python3
"""Checks the Windows resources without Windows.

    windows_resources.py WINDRES RESOURCE_DIR MADE_DIR WORK_DIR VERSION
    windows_resources.py --zip cisla-<version>-win64.zip VERSION
    windows_resources.py --installed FOLDER VERSION

Compiles the cisla.rc that CMake made (in MADE_DIR, with the manifest) with
the mingw-w64 resource compiler into a .res file, reads back what it holds
and checks it as Windows would load it: the icon group MAINICON with its six
32-bit images, the manifest as resource 1, and the version information, with
VERSION (the project's) as file and product version. Also checks that the
committed cisla.ico is what make_ico.py makes of the committed PNG images, so
that the two cannot drift apart.

With --zip, checks the built program as shipped instead: the same resources
read back from cisla.exe in the zip, the executable a 64-bit Windows GUI
program, every file the program loads beside it, all of them stripped, and
every one of them covered by the licence texts and notices in licenses/,
which are the texts Debian ships, and the Qt version that the Qt libraries
carry named in licenses/README.txt and in the project's README. With
--installed, the same of the folder the installer made.
"""
import os
import posixpath
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import pefile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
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


def check_manifest(text, version):
    """The manifest; returns its description."""
    ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
          "ws05": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
          "ws16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
    root = ET.fromstring(text)
    identity = root.find("v1:assemblyIdentity", ns)
    check(identity is not None and (identity.get("version"), identity.get("processorArchitecture"),
                                    identity.get("type")) == (".".join(map(str, version)), "*", "win32")
          and identity.get("name"), f"manifest: assembly identity {identity is not None and identity.attrib}")
    description = root.findtext("v1:description", None, ns)
    check(description and "cisla" in description and description != "Your application description.",
          f"manifest: description {description!r}")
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
    return description


def read_version_block(data, pos):
    """One block of a VS_VERSIONINFO tree: (key, value, children, end).
    Text values are decoded without their closing NUL."""
    length, value_length, text = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    at = pos + 6
    key_end = at
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[at:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) // 4 * 4
    size = value_length * 2 if text else value_length
    value = data[at:at + size]
    if text:
        value = value.decode("utf-16-le").rstrip("\0")
    at = (at + size + 3) // 4 * 4
    children = []
    while at < end:
        child = read_version_block(data, at)
        children.append(child)
        at = (child[3] + 3) // 4 * 4
    return key, value, children, end


VS_FFI_SIGNATURE, VOS_NT_WINDOWS32, VFT_APP = 0xFEEF04BD, 0x40004, 1


def version_parts(version):
    """1.1.0 as Windows has it, in four parts: (1, 1, 0, 0)."""
    parts = tuple(int(part) for part in version.split("."))
    return parts + (0,) * (4 - len(parts))


def check_version_info(data, version, description):
    """The version information as Explorer's Properties and Task Manager
    read it: the fixed part, and the strings of the language and code page
    that the translation names."""
    key, fixed, children, _ = read_version_block(data, 0)
    check(key == "VS_VERSION_INFO", f"version information: key {key!r}")
    (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_, kind,
     _) = struct.unpack_from("<11I", fixed)
    check(signature == VS_FFI_SIGNATURE, f"version information: signature {signature:#x}")
    four = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    parts = version_parts(version)
    check(four(file_ms, file_ls) == parts, f"file version {four(file_ms, file_ls)}, not {parts}")
    check(four(product_ms, product_ls) == parts, f"product version {four(product_ms, product_ls)}, not {parts}")
    check((flags, os_, kind) == (0, VOS_NT_WINDOWS32, VFT_APP),
          f"version information: flags {flags:#x}, system {os_:#x}, type {kind}")

    blocks = {child[0]: child for child in children}
    translation = [var[1] for var in blocks.get("VarFileInfo", (0, 0, []))[2] if var[0] == "Translation"]
    tables = {table[0].lower(): table for table in blocks.get("StringFileInfo", (0, 0, []))[2]}
    if not check(translation and len(translation[0]) == 4, "version information: no translation"):
        return
    language, codepage = struct.unpack("<HH", translation[0])
    table = tables.get(f"{language:04x}{codepage:04x}")
    if not check(table is not None, f"version information: no strings for the translation "
                                    f"{language:04x}{codepage:04x}, only {sorted(tables)}"):
        return
    strings = {entry[0]: entry[1] for entry in table[2]}
    print("version information:", strings)
    expected = {"CompanyName": "the cisla developers", "FileDescription": description,
                "FileVersion": version, "InternalName": "cisla",
                "LegalCopyright": "Copyright (c) 2026 the cisla developers",
                "OriginalFilename": "cisla.exe", "ProductName": "cisla", "ProductVersion": version}
    for name, value in expected.items():
        check(strings.get(name) == value, f"version information: {name} {strings.get(name)!r}, not {value!r}")


class PE:
    """The headers, sections and resources of a PE file (.exe, .dll), read
    with pefile."""

    def __init__(self, data):
        self.pe = pefile.PE(data=data, fast_load=True)
        self.pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        header = self.pe.FILE_HEADER
        self.machine, self.symbols = header.Machine, header.NumberOfSymbols
        self.magic, self.subsystem = self.pe.OPTIONAL_HEADER.Magic, self.pe.OPTIONAL_HEADER.Subsystem
        self.sections = []
        for section in self.pe.sections:
            name = section.Name.rstrip(b"\0").decode()
            if name.startswith("/"):  # a long name, kept in the string table after the symbols
                at = header.PointerToSymbolTable + 18 * header.NumberOfSymbols + int(name[1:])
                name = data[at:data.index(b"\0", at)].decode()
            self.sections.append(name)

    def resources(self):
        """{(type, name): data}, from the first two levels of the resource
        tree and the first language under each."""
        found = {}
        tree = getattr(self.pe, "DIRECTORY_ENTRY_RESOURCE", None)
        for kind in tree.entries if tree else []:
            for name in kind.directory.entries:
                leaf = name.directory.entries[0].data.struct
                found[(self.id_of(kind), self.id_of(name))] = self.pe.get_data(leaf.OffsetToData, leaf.Size)
        return found

    @staticmethod
    def id_of(entry):
        return str(entry.name) if entry.name is not None else entry.id


def check_resources(held, version):
    """The icon group, the manifest and the version information, as Windows
    loads them. VERSION is the project's, as CMake has it (1.1.0)."""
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
    description = None
    if check(manifest is not None, "no manifest as resource 1"):
        description = check_manifest(manifest, version_parts(version))
    info = held.get((RT_VERSION, 1))
    if check(info is not None, "no version information as resource 1"):
        check_version_info(info, version, description)


def host_qt():
    """The version of the Debian package qt6-base-dev here, whose source the
    program's Qt for Windows is built from."""
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", "qt6-base-dev"],
                          capture_output=True, text=True).stdout


def host_qt_copyright():
    """Debian's copyright file of the package that holds the host's Qt Core
    library (libqt6core6 on Debian 12, libqt6core6t64 on Debian 13)."""
    owner = subprocess.run(["dpkg-query", "-S", "*/libQt6Core.so.6"], capture_output=True, text=True).stdout
    return f"/usr/share/doc/{owner.split(':')[0]}/copyright"


# What the program loads, beside cisla.exe in the zip's one folder; Qt's
# Slovak texts among Qt's translations.
SHIPPED = ["cisla.exe", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms/qwindows.dll",
           "styles/qmodernwindowsstyle.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll",
           "translations/qtbase_sk.qm"]

# The texts that must come with each executable and library, whatever the
# files holding them are called: the program's licence, and the texts that
# Debian ships with the packages the libraries were built from or taken from.
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COMMON = "/usr/share/common-licenses/"


def same_as(path):
    def test(text):
        with open(path, "rb") as f:
            return text == f.read()
    return f"the text of {path}", test


def holding(phrase):
    return f"a text holding {phrase!r}", lambda text: phrase.encode() in text


def qt_source():
    return holding(f"source package qt6-base, version {host_qt()},")


NEEDED = [
    (r"cisla\.exe", [same_as(os.path.join(SOURCE_DIR, "LICENSE"))]),
    (r"Qt6\w+\.dll|(platforms|styles)/\w+\.dll",
     [same_as(COMMON + "LGPL-3"), same_as(COMMON + "GPL-3"),
      # Debian's copyright file of the qt6-base source package: the host's Qt
      # is the same version, built from the same source.
      same_as(host_qt_copyright()), qt_source()]),
    (r"libstdc\+\+-6\.dll|libgcc_s_seh-1\.dll", [holding("GCC RUNTIME LIBRARY EXCEPTION"), same_as(COMMON + "GPL-3")]),
    (r"libwinpthread-1\.dll", [holding("Files: mingw-w64-libraries/winpthreads/*")]),
]
# mingw-w64's start-up code, which is in everything it links.
EVERY = [holding("Upstream-Name: mingw-w64")]


def check_notices(tree, binaries):
    """Every executable and library is listed in licenses/README.txt with
    texts in licenses/ that cover it as NEEDED asks; none is left out."""
    index = tree.read("licenses/README.txt")
    if not check(index is not None, "no licenses/README.txt"):
        return
    covered = {}
    for line in index.decode().splitlines():
        match = re.fullmatch(r"(\S+\.(?:exe|dll)): (.+)", line)
        if match:
            covered[match[1].replace("\\", "/")] = match[2].split(", ")
    print("licenses:", sorted(n for n in tree.names() if n.startswith("licenses/")))
    check(sorted(covered) == sorted(binaries),
          f"licenses/README.txt lists {sorted(covered)}, the program has {sorted(binaries)}")
    for name in binaries:
        texts = {text: tree.read("licenses/" + text) for text in covered.get(name, [])}
        missing = [text for text, content in texts.items() if content is None]
        check(not missing, f"{name}: the texts {missing} are not in licenses/")
        needs = [need for pattern, needs in NEEDED if re.fullmatch(pattern, name) for need in needs]
        check(needs, f"{name}: which licence it comes under is not known here")
        for what, test in needs + EVERY:
            check(any(content is not None and test(content) for content in texts.values()),
                  f"{name}: none of its texts {sorted(texts)} is {what}")


class Zip:
    """The files of the zip, under its one top folder."""

    def __init__(self, path):
        self.zip = zipfile.ZipFile(path)
        names = [n for n in self.zip.namelist() if not n.endswith("/")]
        self.top = posixpath.basename(path)[:-len(".zip")]
        check(all(n.startswith(self.top + "/") for n in names), f"not everything under {self.top}/: {names}")
        self.inside = sorted(n[len(self.top) + 1:] for n in names)

    def names(self):
        return self.inside

    def read(self, name):
        return self.zip.read(f"{self.top}/{name}") if name in self.inside else None


class Folder:
    """The files of a folder and its subfolders."""

    def __init__(self, path):
        self.path = path
        self.inside = sorted(os.path.relpath(os.path.join(d, f), path).replace(os.sep, "/")
                             for d, _, files in os.walk(path) for f in files)

    def names(self):
        return self.inside

    def read(self, name):
        if name not in self.inside:
            return None
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()


def version_strings(pe):
    """The strings of a PE file's version information, of its first table."""
    info = pe.resources().get((RT_VERSION, 1))
    if info is None:
        return {}
    blocks = {child[0]: child for child in read_version_block(info, 0)[2]}
    tables = blocks.get("StringFileInfo", (0, 0, []))[2]
    return {entry[0]: entry[1] for entry in tables[0][2]} if tables else {}


def check_qt_named(tree):
    """The Qt that the program carries, as its Qt Core library's version
    information gives it, is the one that licenses/README.txt and the
    project's README name."""
    core = tree.read("Qt6Core.dll")
    if not check(core is not None, "no Qt6Core.dll"):
        return
    parts = version_strings(PE(core)).get("ProductVersion", "").split(".")
    if not check(len(parts) >= 3, f"Qt6Core.dll has no product version: {version_strings(PE(core))}"):
        return
    qt = "Qt " + ".".join(parts[:3])
    print("the program carries", qt)
    index = (tree.read("licenses/README.txt") or b"").decode()
    check(qt in " ".join(index.split()), f"licenses/README.txt does not name {qt}")
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        readme = " ".join(f.read().split())
    check(f"Windows program is built with {qt}" in readme,
          f"README.md does not say that the Windows program is built with {qt}")


def check_program(tree, version):
    print("files:", tree.names())
    check_qt_named(tree)
    for name in SHIPPED:
        check(name in tree.names(), f"no {name}")
    binaries = [name for name in tree.names() if name.endswith((".exe", ".dll"))]
    for name in binaries:
        pe = PE(tree.read(name))
        check(pe.machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]
              and pe.magic == pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS, f"{name}: not 64-bit")
        check(pe.symbols == 0 and not any(s.startswith(".debug") for s in pe.sections),
              f"{name}: not stripped (symbols {pe.symbols}, sections {pe.sections})")
        if name == "cisla.exe":
            check(pe.subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
                  f"cisla.exe: subsystem {pe.subsystem}, not GUI")
            check_resources(pe.resources(), version)
    check_notices(tree, binaries)
    return report()


def report():
    for failure in failures:
        print("FAIL:", failure)
    print("windows resources:", "ok" if not failures else "FAILED")
    return 1 if failures else 0


def main(windres, resources, made, work, version):
    res = os.path.join(work, "cisla.res")
    # The host's preprocessor: the script has no includes, and the mingw-w64
    # compiler is not needed for anything else.
    subprocess.run([windres, "--preprocessor=cpp", "-O", "res", "-i", os.path.join(made, "cisla.rc"),
                    "-o", res], check=True)
    with open(res, "rb") as f:
        check_resources(read_res(f.read()), version)

    rebuilt = os.path.join(work, "cisla-rebuilt.ico")
    subprocess.run([sys.executable, os.path.join(resources, "icon", "make_ico.py"), rebuilt]
                   + [os.path.join(resources, "icon", f"cisla-{size}.png") for size in SIZES], check=True)
    with open(rebuilt, "rb") as a, open(os.path.join(resources, "cisla.ico"), "rb") as b:
        check(a.read() == b.read(), "cisla.ico is not what resources/icon/render makes of the PNG images")
    return report()


if __name__ == "__main__":
    if sys.argv[1] == "--zip":
        sys.exit(check_program(Zip(sys.argv[2]), sys.argv[3]))
    if sys.argv[1] == "--installed":
        sys.exit(check_program(Folder(sys.argv[2]), sys.argv[3]))
    sys.exit(main(*sys.argv[1:6]))
