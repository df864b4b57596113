#!/usr/bin/env bash
# The program with the keyboard alone, on a real display with a window manager:
# Return and keypad Enter press the focused button of each column, and press
# nothing in an entry; and the focus can be seen at every Tab stop, in the
# window and in an error box whose message scrolls, at scale 1 and 1.5: each
# stop, with the room round it that the style's focus frame may take, looks
# different when it has the keyboard than at the turn before.
EXE=$1
source "$(dirname "$0")/lib.sh"
# The Tab stops are found as a screen reader finds them, over the accessibility
# bus of a D-Bus session of this script's own.
[[ -n ${CISLA_OWN_BUS:-} ]] || private_runtime_dir
rerun_on_own_bus "$0" "$@"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
BUS=$(dirname "$0")/../desktop/bus.py
# The memos, by the names a screen reader gives them.
mapfile -t MEMOS < <(/usr/bin/python3 "$(dirname "$0")/../layout.py" spoken memo)
((${#MEMOS[@]} == 3)) || fail "the memos' names were not read from the stored layout"
make_work
work=$WORK

focused() { /usr/bin/python3 "$BUS" focused "$APP_PID"; }
focused_is() { [[ "$(focused 2>/dev/null)" == "$1" ]]; }
focus_moved_from() { ! focused_is "$1"; }
# Sets FOCUSED to the name of the control with the focus; fails while none has it.
focus_known() { FOCUSED=$(focused); }
# Sets CONTROLS to the controls of the window of ROLE as the bus lists them.
controls_listed() { CONTROLS=$(/usr/bin/python3 "$BUS" controls "$APP_PID" "$1"); }
CONTROLS='' FACTOR=''

# Where NAME, one of CONTROLS (as the bus gives them), lies on the screen, as
# a crop geometry for ImageMagick, with MARGIN pixels round it for a focus
# frame drawn outside it.
region_of() { # name
    awk -F'\t' -v name="$1" -v f="$FACTOR" -v margin=3 '$5 == name {
        printf "%dx%d+%d+%d\n", int($3 * f + 0.5) + 2 * margin, int($4 * f + 0.5) + 2 * margin,
            int($1 * f) - margin, int($2 * f) - margin }' <<<"$CONTROLS" | head -n1
}

# The pixels of REGION (as region_of gives it) of the picture FILE, or of the
# screen for "-"; with RING, only those of the margin round the control, but
# for the pixel next to it, where a caret at its edge may reach.
pixels_of() { # file region [ring]
    local size=${2%%+*} ring=()
    [[ -n ${3:-} ]] && ring=(-fill black -draw "rectangle 2,2 $((${size%x*} - 3)),$((${size#*x} - 3))")
    local picture=$1
    if [[ $1 == - ]]; then
        picture=$work/now.png
        import -silent -window root "$picture"
    fi
    magick "$picture" -crop "$2" +repage "${ring[@]}" rgb:- | md5sum
}

# Goes once round the Tab stops of the window WINDOW (X id), whose controls the
# bus gives under ROLE (frame or alert), from the one that has the keyboard
# (so that the keyboard has been used: Qt shows focus frames from then on),
# then round again: fails unless each stop, once it has the keyboard, looks
# different from how it looked at the turn before, in every picture taken
# over two seconds, so that a caret's blinking alone cannot pass for the
# focus (nor a caret in its off phase hide it); and the stops named FRAMED,
# whose caret alone would show the focus, in the margin round them. Sets
# STOPS to the names of the stops.
focus_round() { # window role what [framed...]
    local window=$1 role=$2 what=$3 wide client first n k name region without ring
    local framed=("${@:4}")
    STOPS=()
    wait_until 10 controls_listed "$role" ||
        fail "$what: no $role on the bus"
    IFS=$'\t' read -r _ wide _ <<<"$(head -n1 <<<"$CONTROLS")"
    read -r -a client < <(client_area "$window")
    # The bus gives places in the toolkit's own pixels, which the scale factor
    # may make larger on the screen.
    FACTOR=$(awk -v screen="${client[2]}" -v own="$wide" 'BEGIN { print screen / own }')
    n=$(($(wc -l <<<"$CONTROLS") - 1))
    ((n > 0)) || fail "$what: no control takes the focus"

    wait_until 10 focus_known || fail "$what: nothing has the focus"
    first=$FOCUSED
    # shellcheck disable=SC2046 # a word for each Tab
    xdotool key --delay 50 $(printf 'Tab %.0s' $(seq "$n"))
    wait_until 10 focused_is "$first" || fail "$what: $n Tabs from $first led to $(focused)"
    # A picture at each stop, for the next stop to be held against: that one
    # looks as it does without the keyboard there.
    import -silent -window root "$work/before.png"
    name=$first
    for k in $(seq "$n"); do
        xdotool key Tab
        wait_until 10 focus_moved_from "$name" || fail "$what: Tab did not move the focus from $name"
        name=$(focused)
        STOPS+=("$name")
        region=$(region_of "$name")
        [[ -n $region ]] || fail "$what: $name is not among the controls"
        without=$(pixels_of "$work/before.png" "$region")
        ring=
        if printf '%s\n' "${framed[@]}" | grep -qxF -- "$name"; then
            ring=$(pixels_of "$work/before.png" "$region" ring)
        fi
        wait_until 5 looks_focused "$region" "$without" "$ring" ||
            fail "$what: $name ($region) looks the same with the keyboard as without${ring:+, or has no frame round it}"
        stays_focused "$region" "$without" "$ring" ||
            fail "$what: $name ($region) looked the same with the keyboard as without at one moment of two seconds"
        import -silent -window root "$work/before.png"
    done
    [[ $name == "$first" && $(printf '%s\n' "${STOPS[@]}" | sort -u | wc -l) -eq $n ]] ||
        fail "$what: the stops were ${STOPS[*]}"
}

# Whether REGION of the screen differs now from its pixels WITHOUT the
# keyboard, and with RING given, its margin from those pixels too.
looks_focused() { # region without [ring]
    [[ "$(pixels_of - "$1")" != "$2" ]] || return 1
    [[ -z ${3:-} || "$(pixels_of "$work/now.png" "$1" ring)" != "$3" ]]
}

# Whether every picture of REGION taken over two seconds (six at least)
# looks focused, as looks_focused tells.
stays_focused() { # region without [ring]
    local until=$((${EPOCHREALTIME//[.,]/} + 2000000)) pictures=0
    while ((pictures < 6 || ${EPOCHREALTIME//[.,]/} < until)); do
        looks_focused "$@" || return 1
        pictures=$((pictures + 1))
    done
}

start_display

# Return and keypad Enter on each column's button press it; in an entry they
# press nothing: the click after them appends one click's lines, and no more.
start_app
for row in "bin 6|Return" "dec 1011|Return" "sum 3|Return" "bin 13|KP_Enter" "dec 101|KP_Enter" "sum -4|KP_Enter"; do
    click_row "${row%|*}" "${row#*|}"
    expect_column "$ROW_COLUMN" "${row#*|} on Button$ROW_COLUMN"
done
type_entry 1 2
xdotool key Return KP_Enter
click_row "bin 2"
expect_column 1 "Return and Enter in an entry"
xdotool key --clearmodifiers alt+F4
expect_exit 0

for scale in 1 1.5; do
    QT_SCALE_FACTOR=$scale start_app
    focus_round "$WIN" frame "window at scale $scale" "${MEMOS[@]}"
    # From Button1, where the round ended: Tab selects the entry's text, Ctrl+V
    # replaces it, Shift+Tab and Return press the button.
    put_selection clipboard "$(printf '1234567890%.0s' {1..3000})"
    xdotool key --clearmodifiers Tab ctrl+v shift+Tab Return
    wait_box
    focus_round "$BOX" alert "error box at scale $scale" Message
    ((${#STOPS[@]} == 3)) || fail "error box at scale $scale: the stops were ${STOPS[*]}, not OK, Cancel and the message"
    xdotool key Escape
    expect_exit 0
done

echo "keyboard: ok"
