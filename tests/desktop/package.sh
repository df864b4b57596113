#!/usr/bin/env bash
# The Debian package as a new user gets it: built with CPack, unpacked into a
# scratch root, checked the way a desktop finds the program in its menu, and
# its program started on a private X display.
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

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share

# The menu entry and the software centre's description.
desktop=$(ls "$share"/applications/*.desktop)
id=$(basename "$desktop" .desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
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
