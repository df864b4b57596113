#!/usr/bin/env bash
# The Windows program drawn whole at Windows' common scales, 100, 125, 150,
# 175 and 200 %, under Wine: the screen's resolution set to 96, 120, 144, 168
# and 192 dots an inch (LogPixels, as Windows' display settings set it), then
# each entry's and memo's four border lines, and the focus rectangle of each
# Tab stop, in pictures of the screen (frames_whole in ../e2e/lib.sh).
#   frames.sh cisla-<version>-win64.zip
ZIP=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

# Room for the window at 200 %.
start_wine 1600x1300
python3 -m zipfile -e "$ZIP" "$WORK/program"
folder=$WORK/program/$(basename "$ZIP" .zip)
mkdir -p "$WORK/bin"
EXE=$WORK/bin/cisla
printf '#!/bin/sh\ncd "%s" || exit 99\nWINEDEBUG=-all,err+all exec wine cisla.exe\n' "$folder" >"$EXE"
chmod +x "$EXE"
for dpi in 96 120 144 168 192; do
    # Read when Wine starts: its server starts again with the next program.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
        fail "LogPixels could not be set to $dpi"
    timeout 120 wineserver -k || true
    timeout 120 wineserver -w || fail "Wine did not end before the resolution changed"
    start_app
    frames_whole "$(awk -v dpi="$dpi" 'BEGIN { print dpi / 96 }')" "at $dpi dots an inch"
    xdotool key --clearmodifiers alt+F4
    expect_exit 0
done
echo "Windows program at every scale: ok"
