#!/usr/bin/env bash
# The error box as the screen shows it, read back with OCR: for a few refused
# entries whose text tesseract reads reliably, the message names the entry as
# it was typed, and both closing lines follow; at scale 1 and 1.5. The entries
# are typed with the keyboard alone, from Button1, which has it at the start
# and again once the box is answered.
EXE=$1
source "$(dirname "$0")/lib.sh"

make_work
start_display
for scale in 1 1.5; do
    QT_SCALE_FACTOR=$scale start_app
    for entry in 12a 3.75 abc; do
        xdotool key --clearmodifiers Tab
        xdotool type --delay 15 -- "$entry"
        xdotool key --clearmodifiers shift+Tab Return
        wait_box
        mkdir -p "$WORK/$scale/$entry"
        expect_box_reads "$entry" "$WORK/$scale/$entry"
        xdotool key Return
        wait_box_gone
    done
    xdotool key --clearmodifiers alt+F4
    expect_exit 0
done

echo "error box read back from the screen: ok"
