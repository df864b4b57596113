#!/usr/bin/env bash
# The window at its stored place, 25, 163, where it fits on the screen, and
# moved up or left just as far as its whole frame needs to lie within the
# screen's available area where it does not, never past that area's top-left
# corner: a table of screens, each on a display of its own with openbox.
EXE=$1
source "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'stop_display; rm -rf "$work"' EXIT
# An openbox that keeps the bottom 40 pixels for a panel: the available area
# ends above them.
cat >"$work/panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF

# The window's frame in pixels of the screen: left, top, right and bottom
# edges (right and bottom exclusive); fails while the window manager has not
# yet told its frame.
frame_edges() {
    local x y w h
    read -r x y w h < <(frame_of "$WIN") && [[ -n $h ]] || return 1
    echo "$x" "$y" $((x + w)) $((y + h))
}

# Whether each expected edge is within TOLERANCE pixels of the frame's, "-"
# standing for any; sets FRAME to the edges seen.
frame_matches() { # tolerance left top right bottom
    local tolerance=$1 expected seen k
    shift
    FRAME=$(frame_edges) || return 1
    expected=("$@")
    read -r -a seen <<<"$FRAME"
    for k in 0 1 2 3; do
        [[ ${expected[k]} == - ]] && continue
        ((seen[k] - expected[k] <= tolerance && expected[k] - seen[k] <= tolerance)) || return 1
    done
}

# screen | QT_SCALE_FACTOR | openbox configuration | expected frame edges: left top right bottom
# The window is 713x459 (twice that at scale 2); openbox frames it with 1 pixel
# left and right, a title bar of 20 above and a handle of 5 below.
cases=(
    "1280x1024|1||25 163 - -"
    "1024x600|1||25 - - 600"
    "1024x600|1|$work/panel.xml|25 - - 560"
    "720x1024|1||- 163 720 -"
    "1920x1080|2||50 - - 1080"
    "640x480|1||0 0 - -"
)
for row in "${cases[@]}"; do
    IFS='|' read -r size scale config edges <<<"$row"
    name="$size at scale $scale${config:+ with a panel}"
    # At scale 2 the program places in pixels of half the size: a pixel of it
    # is two of the screen's.
    tolerance=$((scale - 1))
    OPENBOX_CONFIG=$config start_display "$size"
    QT_SCALE_FACTOR=$scale start_app
    # shellcheck disable=SC2086
    wait_until 10 frame_matches "$tolerance" $edges ||
        fail "$name: frame at $FRAME (left top right bottom), expected $edges"
    read -r left top right bottom <<<"$FRAME"
    # The available area, as the window manager gives it (first desktop).
    read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',')
    if [[ $size != 640x480 ]]; then
        ((left >= area_x && top >= area_y && right <= area_x + area_w && bottom <= area_y + area_h)) ||
            fail "$name: frame at $FRAME is not within the available area $area_x $area_y ${area_w}x$area_h"
    fi
    stop_display
    APP_PID=
done

echo "window on screen: ok"
