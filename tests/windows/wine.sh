#!/usr/bin/env bash
# The Windows program as a user gets it in the zip, under Wine on a private X
# display: unpacked into a folder of its own and started with a Wine prefix
# made for this run, then the window check of lib.sh.
#   wine.sh cisla-<version>-win64.zip
ZIP=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

start_wine
# Unpacked into a folder that has nothing else, with a blank in its name.
python3 -m zipfile -e "$ZIP" "$WORK/any folder"
window_check "$WORK/any folder/$(basename "$ZIP" .zip)"
echo "Windows program under Wine: ok"
