#!/usr/bin/env bash
# The error box of a long refused entry on a real display with a window
# manager: a few hundred characters wrap inside the box, tens of thousands
# scroll inside it, and either way the whole box, buttons included, is on the
# screen, and its buttons answer.
EXE=$1
# The buttons are found as a screen reader finds them, over the accessibility
# bus of a D-Bus session of this script's own.
source "$(dirname "$0")/lib.sh"
rerun_on_own_bus "$0" "$@"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Checks that the error box BOX, with its window frame, lies on the screen;
# sets BOX_H to the height of its client area.
box_on_screen() {
    local x y width height screen_w screen_h
    read -r _ _ _ BOX_H < <(client_area "$BOX")
    wait_until 5 frame_of "$BOX" >/dev/null || fail "$1: the box has no frame"
    read -r x y width height < <(frame_of "$BOX")
    read -r screen_w screen_h < <(screen_size)
    ((x >= 0 && y >= 0 && x + width <= screen_w && y + height <= screen_h)) ||
        fail "$1: box of ${width}x$height with its frame at $x,$y, off a ${screen_w}x$screen_h screen"
}

# Prints where the error box's button NAME is on the screen, its centre and
# size, as the accessibility bus gives them; fails while there is none.
button_on_screen() {
    /usr/bin/python3 "$(dirname "$0")/box_button.py" "$APP_PID" "$1"
}

start_display
start_app

# A few hundred characters, without a blank: they wrap, and OK goes on.
long=$(printf '1234567890%.0s' {1..30})
paste_entry 1 "$long"
press_button 1
wait_box
box_on_screen "300 characters"
((BOX_H < 400)) || fail "300 characters: box ${BOX_H} high, expected a few lines"
xdotool key Return
wait_box_gone
kill -0 "$APP_PID" || fail "OK ended the program"
expect_column 1 "refused entry changed the memo"

# Tens of thousands: the message scrolls, the box takes the screen's height
# and no more, and a click on Cancel, wherever it stands, ends the program.
longer=$(printf '1234567890%.0s' {1..3000})
paste_entry 1 "$longer"
press_button 1
wait_box
box_on_screen "30,000 characters"
wait_until 10 button_on_screen Cancel >/dev/null || fail "no Cancel in the error box"
read -r x y width height < <(button_on_screen Cancel)
read -r screen_w screen_h < <(screen_size)
((width > 0 && height > 0 && x - width / 2 >= 0 && y - height / 2 >= 0 && x + width / 2 <= screen_w &&
    y + height / 2 <= screen_h)) || fail "Cancel of ${width}x$height at $x,$y, off a ${screen_w}x$screen_h screen"
xdotool mousemove "$x" "$y" click 1
expect_exit 0

echo "error box fits the screen: ok"
