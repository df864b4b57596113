#!/usr/bin/env bash
# The error box of a long refused entry on a real display with a window
# manager: a few hundred characters wrap inside the box, tens of thousands
# scroll inside it, and either way the whole box, buttons included, is on the
# screen, and its buttons answer.
EXE=$1
source "$(dirname "$0")/lib.sh"

# Puts TEXT on the clipboard and waits until the clipboard gives it back.
set_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1
    wait_until 5 clipboard_is "$1" || fail "the clipboard does not hold the ${#1} characters put on it"
}

# Replaces the text of column N's entry with TEXT, pasted through the
# clipboard (typing thousands of characters would take minutes), and checks
# that the entry holds it. The program takes the keys in order, so the copy
# comes after the paste.
paste_entry() {
    set_clipboard "$2"
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
    set_clipboard emptied
    xdotool key --clearmodifiers ctrl+a ctrl+c
    wait_until 5 eval '! clipboard_is emptied' || fail "nothing was copied from entry $1"
    local copied
    copied=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ "$copied" == "$2" ]] || fail "entry holds ${#copied} characters, not the ${#2} pasted"
}

# Checks that the error box BOX, with its window frame, lies on the screen;
# sets BOX_W and BOX_H to the size of its client area.
box_on_screen() {
    local x y left right top bottom screen_w screen_h
    read -r x y BOX_W BOX_H < <(xwininfo -id "$BOX" |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
             END{print x, y, w, h}')
    IFS=', ' read -r left right top bottom < <(xprop -id "$BOX" _NET_FRAME_EXTENTS | sed 's/.*= //')
    read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')
    ((x - left >= 0 && y - top >= 0 && x + BOX_W + right <= screen_w && y + BOX_H + bottom <= screen_h)) ||
        fail "$1: box of ${BOX_W}x$BOX_H at $x,$y (frame $left $right $top $bottom) off a ${screen_w}x$screen_h screen"
}

start_display
start_app

# A few hundred characters, without a blank: they wrap, and OK goes on.
long=$(printf '1234567890%.0s' {1..30})
paste_entry 1 "$long"
press_button 1
wait_box
box_on_screen "300 characters"
((BOX_H < 400)) || fail "300 characters: box ${BOX_H} high, expected a few lines"
xdotool key Return
wait_box_gone
kill -0 "$APP_PID" || fail "OK ended the program"
expect_memo 1 z_dec_do_bin_citaj_zdola_hore "refused entry changed the memo"

# Tens of thousands: the message scrolls, the box takes the screen's height
# and no more, and Cancel at its bottom right corner ends the program.
longer=$(printf '1234567890%.0s' {1..3000})
paste_entry 1 "$longer"
press_button 1
wait_box
box_on_screen "30,000 characters"
xdotool mousemove --window "$BOX" $((BOX_W - 40)) $((BOX_H - 22)) click 1
expect_exit 0

echo "error box fits the screen: ok"
