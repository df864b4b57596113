#!/usr/bin/env bash
# The Windows program as a user gets it, under Wine on a private X display: the
# zip unpacked into a folder of its own and started with a Wine prefix made for
# this run. The window and its nine controls through the three columns, the
# error box answered with OK, Cancel and Escape, and closing the window.
# Nothing here depends on the fonts (Wine has other ones than Windows): the
# controls are found at their places in the layout, and texts are read back
# through the clipboard.
#   wine.sh cisla-<version>-win64.zip
ZIP=$(realpath "$1")
source "$(dirname "$0")/../e2e/lib.sh"

work=$(mktemp -d)
cleanup() {
    stop_display
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_display
trap cleanup EXIT

# A prefix of our own; no Mono or Gecko installers, the program needs neither.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 wine wineboot --init >/dev/null 2>&1 || fail "wineboot did not finish"
timeout 120 wineserver -w || fail "Wine did not settle after wineboot"

# Unpacked into a folder that has nothing else, with a blank in its name.
python3 -m zipfile -e "$ZIP" "$work/any folder"
folder=$work/any\ folder/$(basename "$ZIP" .zip)
[[ -f "$folder/cisla.exe" ]] || fail "no cisla.exe in the zip's folder"
# Started under the executable's own name, which the error box takes as its title.
mkdir "$work/bin"
EXE=$work/bin/cisla
printf '#!/bin/sh\ncd "%s" || exit 99\nexec wine cisla.exe\n' "$folder" >"$EXE"
chmod +x "$EXE"

# Wine may still be starting its services when the window is asked for.
WINDOW_SECONDS=60

# Prints what the clipboard receives from Ctrl+C in the window that has the
# keyboard, starting from a clipboard that holds something else.
copied() {
    local before="nothing copied yet $RANDOM$RANDOM"
    printf '%s' "$before" | xclip -i -selection clipboard >/dev/null 2>&1
    wait_until 5 clipboard_is "$before" || fail "the clipboard did not take the marker"
    xdotool key --clearmodifiers ctrl+c
    wait_until 10 eval '! clipboard_is "$before" && [[ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]]' ||
        fail "nothing reached the clipboard"
    # Windows ends the copied lines with CR LF; compared without the CR.
    xclip -o -selection clipboard | tr -d '\r'
}

memo_text() {
    # shellcheck disable=SC2086
    click_at ${MEMO[$1]}
    xdotool key --clearmodifiers ctrl+a
    copied
}

# Waits for the error box and gives it the keyboard.
wait_box_active() {
    wait_box
    xdotool windowactivate --sync "$BOX" >/dev/null 2>&1 || true
}

# The error box as Windows users copy it with Ctrl+C: title, text, buttons.
box_for() {
    printf -- '---------------------------\ncisla\n---------------------------\n"%s" is an invalid integer.\n\n' "$1"
    printf 'Press OK to ignore and risk data corruption.\nPress Cancel to kill the program.\n'
    printf -- '---------------------------\nOK   Cancel   \n---------------------------'
}

start_app
read -r width height < <(xwininfo -id "$WIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[[ "$width x $height" == "713 x 459" ]] || fail "client area $width x $height"

# Each column: its entry, its button and its memo.
type_entry 1 6
press_button 1
left=$'z_dec_do_bin_citaj_zdola_hore\n0\n1\n1'
expect_memo 1 "$left" "left memo after 6"

type_entry 2 1011
press_button 2
middle=$'z_bin_do_dec\n1011 cislo_2\n11 visledok'
expect_memo 2 "$middle" "middle memo after 1011"

type_entry 3 2147483647
press_button 3
right=$'scita_1_10_nasobkov_cisla\n2147483647\n-2\n2147483645\n-4\n2147483643\n-6\n2147483641\n-8\n2147483639\n-10\n2147483593'
expect_memo 3 "$right" "right memo after 2147483647"

# A refused entry: the box with its four lines; OK goes on with everything as it was.
type_entry 1 12a
press_button 1
wait_box_active
[[ "$(copied)" == "$(box_for 12a)" ]] || fail "error box: $(copied)"
xdotool key Return
wait_box_gone
kill -0 "$APP_PID" || fail "OK ended the program"
expect_memo 1 "$left" "refused entry changed the left memo"
type_entry 1 2
press_button 1
left+=$'\n0\n1'
expect_memo 1 "$left" "left memo after OK"

# Cancel (the button after OK) ends the program, with exit code 0.
type_entry 2 2x
press_button 2
wait_box_active
[[ "$(copied)" == "$(box_for 2x)" ]] || fail "error box in the middle column: $(copied)"
xdotool key Tab space
expect_exit 0

# So does Escape.
start_app
type_entry 3 ' '
press_button 3
wait_box_active
xdotool key Escape
expect_exit 0

# A message taller than the screen, with the keyboard in it: Ctrl+C copies the
# whole box while nothing is selected there, and the message alone, as it was
# typed, once all of it is selected.
start_app
long=$(printf '1234567890%.0s' {1..3000})
printf '%s' "$long" | xclip -i -selection clipboard >/dev/null 2>&1
wait_until 5 clipboard_is "$long" || fail "the clipboard did not take the long entry"
# shellcheck disable=SC2086
click_at ${ENTRY[1]}
xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
press_button 1
wait_box_active
xdotool key Tab Tab
[[ "$(copied)" == "$(box_for "$long")" ]] || fail "long error box: $(copied | head -c 300)"
xdotool key --clearmodifiers ctrl+a
[[ "$(copied)" == "\"$long\" is an invalid integer." ]] || fail "long message selected: $(copied | head -c 300)"
xdotool key Escape
expect_exit 0

# Closing the window ends it too, without a question.
start_app
xdotool key --clearmodifiers alt+F4
expect_exit 0

echo "Windows program under Wine: ok"
