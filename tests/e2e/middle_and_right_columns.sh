#!/usr/bin/env bash
# The middle and right columns through the real program, as a user works them,
# and a refused entry in the right column answered with OK.
EXE=$1
source "$(dirname "$0")/lib.sh"
start_display
start_app

click_row "dec 1011"
click_row "dec hex entry"
expect_column 2 "middle memo"

click_row "sum max"
expect_column 3 "right memo"

type_entry 3 '1.5'
press_button 3
wait_box
xdotool key Return
wait_box_gone
expect_column 3 "refused entry changed the right memo"
click_row "sum -4"
expect_column 3 "right memo after OK"

echo "middle and right columns: ok"
