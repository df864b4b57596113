#!/usr/bin/env bash
# The Debian package as a new user gets it: built with CPack, passed by
# lintian, unpacked into a scratch root, checked the way a desktop finds the
# program in its menu, and its program started on a private X display.
#   package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
source "$(dirname "$0")/../e2e/lib.sh"

rm -rf "$work" && mkdir -p "$work"
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)

# What it depends on is there, so dpkg would install it on this machine.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 qt6-qpa-plugins; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "Depends not met: $depends"

# Debian's own checker: no error and no warning. Informational tags are shown
# and pass: today the compiler's version note left in the .comment section by
# CPack's strip (a few bytes), and no immediate binding (Debian's default build
# flags do not ask for it either; it would resolve every Qt symbol at start-up).
tags=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" 2>&1) ||
    { echo "$tags"; fail "lintian"; }
grep -v "running with root privileges" <<<"$tags" || true

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
version=$(dpkg-deb -f "$deb" Version)

# The licence, the history of this version, and the manual page.
grep -qx 'Copyright: 2026 the cisla developers' "$share/doc/cisla/copyright" || fail "copyright holder"
grep -q 'MIT' "$share/doc/cisla/copyright" || fail "the copyright file does not name the MIT licence"
zcat "$share/doc/cisla/changelog.gz" >"$work/changelog"
[[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
    fail "the changelog's last entry is not version $version"
man=$share/man/man1/cisla.1.gz
# gzip -9n: best compression, and no file name or time stamp before it.
[[ $(file -b "$man") == "gzip compressed data, max compression, from Unix, original size"* ]] ||
    fail "$man: $(file -b "$man")"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man")
[[ $page == *"cisla $version"* ]] || fail "the manual page is not of version $version"

# The menu entry and the software centre's description.
desktop=$(ls "$share"/applications/*.desktop)
id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
metainfo=$share/metainfo/$id.metainfo.xml
notes=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $notes"
grep -q '^[EWIP]: ' <<<"$notes" && fail "appstreamcli validate --pedantic: $notes"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"

# The entry starts bin/cisla and shows an icon the theme has in every size.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == cisla && -x $root/usr/bin/cisla ]] || fail "Exec=$(entry Exec)"
icon=$(entry Icon)
for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    [[ $(identify -format '%wx%h %[channels]' "$png" 2>/dev/null) == "${size}x$size srgba" ]] ||
        fail "$png: $(identify "$png" 2>&1)"
done
[[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon.svg"

# The installed program starts, shows its window with the icon built into it
# (no icon theme is installed here), and ends when the window is closed.
EXE=$root/usr/bin/cisla
start_display
start_app
icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
[[ $icons == *"Icon (16 x 16) Icon (32 x 32)"* ]] || fail "window icon: $icons"
# Docks and task bars match the window to its menu entry by its class.
class=$(xprop -id "$WIN" WM_CLASS | sed 's/.*, "\(.*\)"/\1/')
[[ $class == "$(entry StartupWMClass)" ]] || fail "window class $class, entry $(entry StartupWMClass)"
xdotool key --clearmodifiers alt+F4
expect_exit 0
echo "package: ok ($(basename "$deb"))"
