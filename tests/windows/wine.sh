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

# A message taller than the screen, with the keyboard in it: Ctrl+C copies the
# whole box while nothing is selected there, and the message alone, as it was
# typed, once all of it is selected.
start_app
long=$(printf '1234567890%.0s' {1..3000})
put_selection clipboard "$long"
# shellcheck disable=SC2086
click_at ${ENTRY[1]}
xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
press_button 1
wait_box_active
# The keyboard into the message: a click on its first lines, at the middle of
# the box's width.
box_width=$(xwininfo -id "$BOX" | awk '/Width:/{print $2}')
xdotool mousemove --window "$BOX" $((box_width / 2)) 40 click 1
[[ "$(copied)" == "$(box_for "$long")" ]] || fail "long error box: $(copied | head -c 300)"
xdotool key --clearmodifiers ctrl+a
[[ "$(copied)" == "\"$long\" is an invalid integer." ]] || fail "long message selected: $(copied | head -c 300)"
xdotool key Escape
expect_exit 0

echo "Windows program under Wine: ok"
