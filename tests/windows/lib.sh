# shellcheck shell=bash
# The Windows program under Wine, for the scripts here: a private X display
# and Wine prefix, and the check of the program's window that the unpacked zip
# and the installed program both pass.
# Nothing here depends on the fonts (Wine has other ones than Windows): the
# controls are found at their places in the layout, and texts are read back
# through the clipboard.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# Makes WORK, a folder removed at the end with everything started here, a
# private display (1280x1024 unless SIZE is given), and a Wine prefix of our
# own in WORK/prefix: no Mono or Gecko installers (the program needs neither),
# and no menu entries or icons written to the user's desktop for the shortcuts
# an installer makes.
start_wine() { # [size]
    WORK=$(mktemp -d)
    on_exit stop_wine
    start_display "${1:-}"
    export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    timeout 300 wine wineboot --init >/dev/null 2>&1 || fail "wineboot did not finish"
    timeout 120 wineserver -w || fail "Wine did not settle after wineboot"
}

stop_wine() {
    stop_display
    wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
}

# Prints what the clipboard receives from Ctrl+C in the window that has the
# keyboard. Windows ends the copied lines with CR LF; compared without the CR.
copied() { copy_with ctrl+c | tr -d '\r'; }

memo_text() {
    # shellcheck disable=SC2086
    click_at ${MEMO[$1]}
    copy_with ctrl+a ctrl+c | tr -d '\r'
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

# The program in FOLDER (a Unix path), started there under Wine: the window
# and its nine controls through the three columns, the error box answered
# with OK, Cancel and Escape, and closing the window.
window_check() {
    local folder=$1
    [[ -f "$folder/cisla.exe" ]] || fail "no cisla.exe in $folder"
    # Started under the executable's own name, which the error box takes as its title,
    # with Wine's errors (and none of its other messages) in the test's output.
    mkdir -p "$WORK/bin"
    EXE=$WORK/bin/cisla
    printf '#!/bin/sh\ncd "%s" || exit 99\nWINEDEBUG=-all,err+all exec wine cisla.exe\n' "$folder" >"$EXE"
    chmod +x "$EXE"
    start_app
    expect_client_area

    # Each column: its entry, its button and its memo.
    click_row "bin 6"
    expect_column 1 "left memo after 6"
    click_row "dec 1011"
    expect_column 2 "middle memo after 1011"
    click_row "sum max"
    expect_column 3 "right memo after 2147483647"
    # Return and keypad Enter press the button that has the keyboard.
    for row in "bin 13|Return" "dec 101|Return" "sum 3|Return" "bin 2|KP_Enter" "dec 0|KP_Enter" "sum -4|KP_Enter"; do
        click_row "${row%|*}" "${row#*|}"
        expect_column "$ROW_COLUMN" "${row#*|} on Button$ROW_COLUMN"
    done

    # A refused entry: the box with its four lines; OK goes on with everything as it was.
    type_entry 1 12a
    press_button 1
    wait_box_active
    [[ "$(copied)" == "$(box_for 12a)" ]] || fail "error box: $(copied)"
    xdotool key Return
    wait_box_gone
    kill -0 "$APP_PID" || fail "OK ended the program"
    expect_column 1 "refused entry changed the left memo"
    click_row "bin 2"
    expect_column 1 "left memo after OK"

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

    # Closing the window ends it too, without a question.
    start_app
    xdotool key --clearmodifiers alt+F4
    expect_exit 0
}
