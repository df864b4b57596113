#!/usr/bin/env bash
# Text pasted into an entry through the real X clipboard is cut at its first
# line break: a result line copied from a memo pastes as the number alone and
# the click takes it; a table of texts pasted with Ctrl+V; and a table of the
# ways to paste, each with the primary selection and the clipboard holding
# different texts, so that each shows which of them it took.
EXE=$1
source "$(dirname "$0")/lib.sh"

# Column N's entry, read back through the clipboard, exactly.
entry_text() {
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    copy_with ctrl+a ctrl+c
}

# Fails unless column N's entry holds EXPECTED exactly.
expect_entry() { # N expected what
    local text
    text=$(entry_text "$1"; echo .)
    text=${text%.}
    [[ $text == "$2" ]] || fail "$3: entry $1 holds $(printf '%q' "$text"), expected $(printf '%q' "$2")"
}

# Empties column N's entry.
empty_entry() {
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    xdotool key --clearmodifiers ctrl+a BackSpace
}

start_display
start_app

# A result line copied from a memo as a user copies it: the right column's sum
# of 3, its last line, with Home, Shift+Down and Ctrl+C.
click_row "sum 3"
expect_column 3 "right memo after 3"
sum=${ROW_LINES##*$'\n'}
# shellcheck disable=SC2086
click_at ${MEMO[3]}
copy_with ctrl+End Up Home shift+Down ctrl+c >/dev/null
selection_holds clipboard "$sum"$'\n' || fail "the memo's line did not reach the clipboard as $sum and a line break"
empty_entry 3
xdotool key --clearmodifiers ctrl+v
expect_entry 3 "$sum" "the copied line pasted"
# The click takes it: its lines (those of the table's row for that entry)
# come, and no error box.
read_row "sum $sum"
press_button 3
MEMO_HOLDS[3]+=$ROW_LINES
expect_column 3 "click after pasting the copied line"
boxes=$(visible_windows "^$(basename "$EXE")\$")
[[ -z $boxes ]] || fail "an error box came up"

# pasted | what the entry holds
cases=(
    $'165\n|165'
    $'165\r\n|165'
    $'12\n34\nabc|12'
    $'\n5|'
    $'a\rb|a'
    $'7 8|7 8'
)
for row in "${cases[@]}"; do
    pasted=${row%|*} held=${row##*|}
    put_to_paste clipboard "$pasted"
    empty_entry 1
    # A full stop typed after the paste lands right after what was pasted,
    # and leaves something to copy when nothing was.
    xdotool key --clearmodifiers ctrl+v period
    wait_pasted clipboard
    expect_entry 1 "$held." "Ctrl+V of $(printf '%q' "$pasted")"
done

# The middle button and Ctrl+Shift+Insert paste the primary selection, cut
# the same way; Ctrl+V and Shift+Insert paste the clipboard.
# way | primary selection | clipboard | what the entry holds
cases=(
    $'middle button|42\n43|77\n78|42'
    $'middle button|42|77|42'
    $'middle button|\r\n5|77|'
    $'ctrl+shift+Insert|42\n43|77\n78|42'
    $'ctrl+shift+Insert|42|77|42'
    $'ctrl+shift+Insert|\r\n5|77|'
    $'ctrl+v|77\n78|42\n43|42'
    $'shift+Insert|77\n78|42\n43|42'
)
for row in "${cases[@]}"; do
    way=${row%%|*} rest=${row#*|}
    selection=${rest%%|*} rest=${rest#*|}
    clipboard=${rest%%|*} held=${rest#*|}
    # Selecting the entry's text to empty it sets the primary selection, so
    # both are set after.
    empty_entry 2
    put_to_paste primary "$selection"
    put_to_paste clipboard "$clipboard"
    if [[ $way == "middle button" ]]; then
        # shellcheck disable=SC2086
        xdotool mousemove --window "$WIN" ${ENTRY[2]} click 2
    else
        xdotool key --clearmodifiers "$way"
    fi
    if [[ $way == "middle button" || $way == ctrl+shift+Insert ]]; then
        wait_pasted primary
    else
        wait_pasted clipboard
    fi
    xdotool key --clearmodifiers period
    expect_entry 2 "$held." "$way, with $(printf '%q' "$selection") selected and $(printf '%q' "$clipboard") copied"
done

xdotool key --clearmodifiers alt+F4
expect_exit 0
echo "paste into an entry: ok"
