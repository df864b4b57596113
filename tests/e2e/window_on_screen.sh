#!/usr/bin/env bash
# The window at its stored place, 25, 163, where it fits on the screen, and
# moved up or left just as far as its whole frame needs to lie within the
# screen's available area where it does not, never past that area's top-left
# corner: a table of screens, each on a display of its own with openbox, or
# with no window manager at all, where nothing but the program places the
# window and it has no frame.
EXE=$1
source "$(dirname "$0")/lib.sh"

make_work
# An openbox that keeps the bottom 40 pixels for a panel: the available area
# ends above them.
cat >"$WORK/panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
EOF
# An openbox whose frame is far thinner than its usual one, and than the title
# bar the program takes for a frame until the window is on the screen: a theme
# of the test's own, with no padding and no handle below the window, and a
# small title font.
mkdir -p "$WORK/data/themes/thin/openbox-3"
printf '%s\n' 'border.width: 1' 'padding.width: 0' 'padding.height: 0' 'window.handle.width: 0' \
    >"$WORK/data/themes/thin/openbox-3/themerc"
cat >"$WORK/thin.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>thin</name>
    <font place="ActiveWindow"><name>sans</name><size>5</size></font>
    <font place="InactiveWindow"><name>sans</name><size>5</size></font>
  </theme>
</openbox_config>
EOF

# The window's frame in pixels of the screen: left, top, right and bottom
# edges (right and bottom exclusive); fails while the window manager has not
# yet told its frame. With no window manager, the window's own edges.
frame_edges() {
    local x y w h
    if [[ $desktop == none ]]; then
        read -r x y w h < <(client_area "$WIN")
    else
        read -r x y w h < <(frame_of "$WIN")
    fi
    [[ -n $h ]] || return 1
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

# screen | QT_SCALE_FACTOR | desktop | expected frame edges: left top right bottom
# The window is 713x459 (twice that at scale 2). The desktops: openbox, which
# frames it with 1 pixel left and right, a title bar of 20 above and a handle
# of 5 below; openbox with a panel; openbox with the thin frame (a title bar
# of 10 above, 1 pixel on the other sides); and no window manager, and so no
# frame.
cases=(
    "1280x1024|1|openbox|25 163 - -"
    "1024x600|1|openbox|25 - - 600"
    "1024x600|1|panel|25 - - 560"
    "720x1024|1|openbox|- 163 720 -"
    "1920x1080|2|openbox|50 - - 1080"
    "640x480|1|openbox|0 0 - -"
    "1024x600|1|thin|25 - - 600"
    "720x1024|1|thin|- 163 720 -"
    "1280x1024|1|none|25 163 738 622"
    "1024x600|1|none|25 141 738 600"
    "720x1024|1|none|7 163 720 622"
    "1920x1080|2|none|50 162 1476 1080"
    "640x480|1|none|0 21 713 480"
)
for row in "${cases[@]}"; do
    IFS='|' read -r size scale desktop edges <<<"$row"
    name="$size at scale $scale, $desktop"
    # At scale 2 the program places in pixels of half the size: a pixel of it
    # is two of the screen's.
    tolerance=$((scale - 1))
    case $desktop in
    openbox) start_display "$size" ;;
    panel) OPENBOX_CONFIG=$WORK/panel.xml start_display "$size" ;;
    thin) XDG_DATA_HOME=$WORK/data OPENBOX_CONFIG=$WORK/thin.xml start_display "$size" ;;
    none) start_xvfb 90 140 "$size" ;;
    *) fail "$name: no such desktop" ;;
    esac
    QT_SCALE_FACTOR=$scale start_app
    # shellcheck disable=SC2086
    wait_until 10 frame_matches "$tolerance" $edges ||
        fail "$name: frame at $FRAME (left top right bottom), expected $edges"
    read -r left top right bottom <<<"$FRAME"
    # The available area, as the window manager gives it (first desktop), or
    # the whole screen.
    if [[ $desktop == none ]]; then
        area_x=0 area_y=0
        read -r area_w area_h < <(screen_size)
    else
        read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',')
    fi
    if [[ $size != 640x480 ]]; then
        ((left >= area_x && top >= area_y && right <= area_x + area_w && bottom <= area_y + area_h)) ||
            fail "$name: frame at $FRAME is not within the available area $area_x $area_y ${area_w}x$area_h"
    fi
    stop_display
    APP_PID=
done

echo "window on screen: ok"
