#!/usr/bin/env bash
# The real program on an X display: the window, the left column, the error box
# answered with OK and with Escape, and closing the window.
EXE=$1
source "$(dirname "$0")/lib.sh"
start_display

start_app
read -r width height < <(xwininfo -id "$WIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[[ "$width x $height" == "713 x 459" ]] || fail "client area $width x $height"

type_entry 1 6
press_button 1
expected=$'z_dec_do_bin_citaj_zdola_hore\n0\n1\n1'
expect_memo 1 "$expected" "left memo after 6"

type_entry 1 -5
press_button 1
expected+=$'\n-1\n0\n-1'
expect_memo 1 "$expected" "left memo after -5"

# A refused entry: the box comes up, OK goes on with everything as it was.
type_entry 1 '12a'
press_button 1
wait_box
xdotool key Return
wait_box_gone
kill -0 "$APP_PID" || fail "OK ended the program"
expect_memo 1 "$expected" "refused entry changed the memo"
type_entry 1 2
press_button 1
expected+=$'\n0\n1'
expect_memo 1 "$expected" "click after OK"

# Escape in the box ends the program, with exit code 0.
type_entry 1 ' '
press_button 1
wait_box
xdotool key Escape
expect_exit 0

# Closing the window ends it too, without a question.
start_app
xdotool key --clearmodifiers alt+F4
expect_exit 0

echo "window and first column: ok"
