#!/usr/bin/env bash
# The window drawn whole at the common scales, 100, 125, 150, 175 and 200 %
# (QT_SCALE_FACTOR): each entry's and memo's four border lines, and the focus
# rectangle of each Tab stop, in pictures of the screen (frames_whole).
EXE=$1
source "$(dirname "$0")/lib.sh"
make_work
# Room for the window at 200 %.
start_display 1600x1300
for scale in 1 1.25 1.5 1.75 2; do
    QT_SCALE_FACTOR=$scale start_app
    frames_whole "$scale" "at scale $scale"
    xdotool key --clearmodifiers alt+F4
    expect_exit 0
done
echo "frames: ok"
