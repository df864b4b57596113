#!/usr/bin/env bash
# The real program on an X display: the window, the left column, the error box
# answered with OK and with Escape, and closing the window.
EXE=$1
source "$(dirname "$0")/lib.sh"
start_display

start_app
expect_client_area

click_row "bin 6"
expect_column 1 "left memo after 6"
click_row "bin -5"
expect_column 1 "left memo after -5"

# A refused entry: the box comes up, OK goes on with everything as it was.
type_entry 1 '12a'
press_button 1
wait_box
xdotool key Return
wait_box_gone
kill -0 "$APP_PID" || fail "OK ended the program"
expect_column 1 "refused entry changed the memo"
click_row "bin 2"
expect_column 1 "click after OK"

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
