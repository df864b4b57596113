#!/usr/bin/env bash
# The window's icon as the window manager, task bars and switchers read it
# (_NET_WM_ICON): the six images of resources/icon, 16 to 256 pixels, each
# with the pixels of its PNG file; and the error box shows the same icon.
EXE=$1
ICONS=$(cd "$(dirname "$0")/../../resources/icon" && pwd)
source "$(dirname "$0")/lib.sh"

make_work

# Whether WINDOW holds an icon; writes its _NET_WM_ICON, as numbers, to FILE.
icon_of() { # window file
    xprop -len 4000000 -id "$1" -f _NET_WM_ICON 32c _NET_WM_ICON >"$2" 2>/dev/null &&
        grep -q '_NET_WM_ICON(CARDINAL) = ' "$2"
}

# Compares the icon in FILE, image by image, with the PNG files: the same
# sizes in the same order, the same opacity everywhere, and the same colour
# where a pixel shows (within 1, what Qt's premultiplied pixels round to).
check_icon() { # what file
    python3 "$(dirname "${BASH_SOURCE[0]}")/icon_pixels.py" "$ICONS" "$2" || fail "$1: the icon differs from resources/icon"
}

start_display
start_app
# The icon comes once the window has been painted.
wait_until 10 icon_of "$WIN" "$WORK/window" || fail "the window has no icon"
check_icon "window" "$WORK/window"

type_entry 1 x
press_button 1
wait_box
wait_until 10 icon_of "$BOX" "$WORK/box" || fail "the error box has no icon"
cmp -s "$WORK/window" "$WORK/box" || fail "the error box's icon differs from the window's"
xdotool key Escape
expect_exit 0

echo "window icon: ok"
