#!/usr/bin/env bash
# What a Windows screen reader gets from the program, under Wine on a private
# X display: the program from the zip, with Wine's log of UI Automation's
# stubs, and the tests' own UI Automation client beside it (screen_reader.py).
#   screen_reader.sh cisla-<version>-win64.zip uia_client.exe
ZIP=$(realpath "$1")
CLIENT=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

start_wine
python3 -m zipfile -e "$ZIP" "$WORK/program"
folder=$WORK/program/$(basename "$ZIP" .zip)
# Started under the executable's own name, with Wine's errors, and its log of
# UI Automation's stubs, UiaRaiseNotificationEvent among them, in a file.
mkdir -p "$WORK/bin"
EXE=$WORK/bin/cisla
printf '#!/bin/sh\ncd "%s" || exit 99\nWINEDEBUG=-all,err+all,fixme+uiautomation exec wine cisla.exe 2>>"%s"\n' \
    "$folder" "$WORK/wine.log" >"$EXE"
chmod +x "$EXE"
start_app
code=0
python3 "$here/screen_reader.py" "$CLIENT" "$WORK/wine.log" "$WIN" "$APP_PID" || code=$?
if ((code != 0)); then
    echo "Wine's log of the program:" >&2
    grep -av '^$' "$WORK/wine.log" | tail -n 40 >&2 || true
    fail "what a screen reader gets"
fi
xdotool key --clearmodifiers alt+F4
expect_exit 0
echo "Windows program for screen readers: ok"
