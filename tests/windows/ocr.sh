#!/usr/bin/env bash
# The Windows program's error box under Wine as the screen shows it, read
# back with OCR: the box of the entry 12a says its message and both closing
# lines (e2e/lib.sh, expect_box_reads).
#   ocr.sh cisla-<version>-win64.zip
ZIP=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

start_wine
python3 -m zipfile -e "$ZIP" "$WORK/program"
folder=$WORK/program/$(basename "$ZIP" .zip)
# Started under the executable's own name, which the box takes as its title.
mkdir -p "$WORK/bin" "$WORK/ocr"
EXE=$WORK/bin/cisla
printf '#!/bin/sh\ncd "%s" || exit 99\nWINEDEBUG=-all,err+all exec wine cisla.exe\n' "$folder" >"$EXE"
chmod +x "$EXE"
start_app

type_entry 1 12a
press_button 1
wait_box_active
expect_box_reads 12a "$WORK/ocr"
xdotool key Escape
expect_exit 0

echo "Windows program's error box read back from the screen: ok"
