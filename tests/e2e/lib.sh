# shellcheck shell=bash
# Helpers for driving the real program on a private X display.
# Sourced by the end-to-end scripts; EXE is the program under test.

set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# The one way here to have something run on exit: on_exit FUNCTION runs the
# function then, after those given before it (each once), so that a script's
# own clean-up, given first, goes while the display it ran on still stands.
EXIT_FUNCTIONS=()
on_exit() { # function
    local given
    for given in "${EXIT_FUNCTIONS[@]}"; do
        [[ $given == "$1" ]] && return 0
    done
    EXIT_FUNCTIONS+=("$1")
    trap run_exit_functions EXIT
}
run_exit_functions() {
    local function
    for function in "${EXIT_FUNCTIONS[@]}"; do
        "$function" || true
    done
}

# A folder for the script's files, removed on exit: sets WORK.
make_work() {
    WORK=$(mktemp -d)
    on_exit remove_work
}
remove_work() { rm -rf "$WORK"; }

# A runtime folder of the script's own (XDG_RUNTIME_DIR), removed on exit:
# the accessibility bus of a D-Bus session started after it puts its socket
# there, where that of a test running beside it cannot take its place.
private_runtime_dir() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    on_exit remove_runtime_dir
}
remove_runtime_dir() { rm -rf "$XDG_RUNTIME_DIR"; }

# Runs the command on a D-Bus session of its own (with its own accessibility
# bus), in a process group of its own, and returns its exit code. What the
# command prints goes through a file, shown as it comes (without Qt's warning
# about the runtime folder); what the bus and the services it starts print
# goes to a file of its own, shown only when the command fails. Apart, because
# the bus writes a message in pieces: a line of the command's written between
# them would be cut into the bus's line. Whatever the session started that
# outlives the command (a service the bus started, say) is ended with it:
# nothing it leaves behind holds the test's output open, which CTest would
# wait on to its time limit.
on_own_bus() { # command...
    local log bus_log pid shown status=0
    log=$(mktemp) bus_log=$(mktemp)
    # shellcheck disable=SC2016 # expanded by the inner shell
    setsid dbus-run-session -- sh -c 'exec "$@" >>"$0" 2>&1' "$log" "$@" >>"$bus_log" 2>&1 &
    pid=$!
    tail -n +1 -s 0.2 -f --pid="$pid" "$log" | grep --line-buffered -v "XDG_RUNTIME_DIR" >&2 &
    shown=$!
    wait "$pid" || status=$?
    kill -- "-$pid" 2>/dev/null || true
    wait "$shown" || true
    if ((status != 0)) && [[ -s $bus_log ]]; then
        echo "on_own_bus: what the bus printed:" >&2
        cat "$bus_log" >&2
    fi
    rm -f "$log" "$bus_log"
    return "$status"
}

# Runs this script again on a D-Bus session of its own, unless it already
# runs on one, and ends with its exit code; called as rerun_on_own_bus "$0" "$@".
rerun_on_own_bus() { # script arguments...
    [[ -z ${CISLA_OWN_BUS:-} ]] || return 0
    local status=0
    on_own_bus env CISLA_OWN_BUS=1 "$@" || status=$?
    exit "$status"
}

# Runs the command until it succeeds, a tenth of a second apart, for at most
# SECONDS (whole seconds) of the clock; fails otherwise.
wait_until() { # seconds command...
    local deadline=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME//[.,]/} < deadline)) || return 1
        sleep 0.1
    done
}

# An X server of our own on the first free display number from FIRST to LAST
# (90 to 140 unless given), with a screen of SIZE (WIDTHxHEIGHT, 1280x1024
# unless given); sets DISPLAY and XVFB_PID. It is stopped on exit.
start_xvfb() { # [first last [size]]
    local n size=${3:-1280x1024}
    for n in $(seq "${1:-90}" "${2:-140}"); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        # -noreset: otherwise the server starts afresh whenever its last client
        # leaves (each check here is one), and a client that connects meanwhile
        # is turned away; openbox has been seen to fail so.
        # -nolisten local: no socket in the abstract namespace, which belongs
        # to the network namespace and not to the file system, so that a test
        # in another root on the machine (with a /tmp of its own, where the
        # check above does not see this server) can neither reach this display
        # nor take its number; clients find the socket in /tmp/.X11-unix.
        Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -nolisten local -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        wait_until 5 xdpyinfo >/dev/null 2>&1 || true
        # The server that answers must be ours: another test may have taken
        # the number at the same moment, and its server would answer instead.
        if xdpyinfo >/dev/null 2>&1 && [[ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" == "$XVFB_PID" ]]; then
            # The first key that xdotool sends switches the server's keyboard
            # to its own device, whose keymap then goes to every client: the
            # window manager, on that news, lets go of its key bindings and
            # takes them again, and a key that came in between went to the
            # window instead (Alt+F4 as the first key of a test was so lost
            # once in about forty runs beside a build). Sent here, before any
            # client, that first key is a Shift, which does nothing.
            xdotool key shift
            SELECTION_LOGS=$(mktemp -d)
            on_exit stop_display
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null || true
    done
    fail "no free X display"
}

# A display of our own, with a window manager so that windows take the focus
# as on a desktop. Everything started here is stopped on exit. The screen is
# 1280x1024 unless a size (WIDTHxHEIGHT) is given.
start_display() { # [size]
    start_xvfb 90 140 "${1:-1280x1024}"
    start_window_manager
}

# Starts openbox and waits until it has started: until it runs its --startup
# command, just before its event loop. That it has announced itself on the
# root window, which it does early in its start, is not enough: it reads
# requests that come meanwhile into a queue of its own, which its event loop
# looks at only once the server sends it something more, and a window mapped
# then stayed unmapped for good (beside a build, twice in about 600 starts
# of the program; e2e_window_manager holds openbox up to show it). On
# a loaded machine it can be slow to come up, and once it has been seen to
# end before announcing itself; it then gets a second start, and a failure
# shows what it said. OPENBOX_CONFIG, if set, is the configuration file it
# reads instead of the user's.
start_window_manager() {
    local log started attempt
    log=$(mktemp)
    started=$(mktemp -u)
    for attempt in 1 2; do
        openbox ${OPENBOX_CONFIG:+--config-file "$OPENBOX_CONFIG"} --startup "touch $(printf %q "$started")" >"$log" 2>&1 &
        WM_PID=$!
        wait_until 30 window_manager_started_or_gone "$started" || true
        if [[ -e $started ]]; then
            rm -f "$log" "$started"
            return 0
        fi
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
        echo "openbox, start $attempt, did not come up on $DISPLAY: $(cat "$log")" >&2
    done
    rm -f "$log" "$started"
    fail "no window manager"
}
window_manager_started_or_gone() { [[ -e $1 ]] || ! kill -0 "$WM_PID" 2>/dev/null; }

# The window manager announces itself on the root window once it runs.
window_manager_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

stop_display() {
    if [[ -n "${APP_PID:-}" ]]; then
        kill "$APP_PID" 2>/dev/null || true
    fi
    kill "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
    wait 2>/dev/null || true
    [[ -z ${SELECTION_LOGS:-} ]] || rm -rf "$SELECTION_LOGS"
}

# Prints the ids of the visible windows whose names match PATTERN, one a
# line, or nothing when there are none. xdotool ends with an X error when a
# window goes away while it searches (Wine opens and closes windows of its own
# as it starts); the search is then made again.
visible_windows() { # pattern
    local found attempt
    for attempt in {1..50}; do
        found=$(xdotool search --onlyvisible --name "$1" 2>&1) || true
        if [[ $found != *"X Error"* ]]; then
            grep -E '^[0-9]+$' <<<"$found" || true
            return 0
        fi
        sleep 0.1
    done
    fail "xdotool could not list the windows: $found"
}

# Waits, at most SECONDS, for a visible window whose name matches PATTERN,
# and prints its id.
wait_window() { # seconds pattern
    wait_until "$1" window_found "$2" || return 1
    echo "$FOUND_WINDOW"
}

# Whether a visible window's name matches PATTERN; sets FOUND_WINDOW to the
# first one's id.
window_found() { # pattern
    FOUND_WINDOW=$(visible_windows "$1" | head -n1)
    [[ -n $FOUND_WINDOW ]]
}

# Starts the program and waits for its window, and where a window manager
# runs, for the window to take the focus; sets APP_PID and WIN.
# The window may take a minute: a start beside other builds and a second
# release's suite, or under Wine while it is still starting its services, can
# be slow.
start_app() {
    unset QT_QPA_PLATFORM
    "$EXE" &
    APP_PID=$!
    local column
    for column in 1 2 3; do MEMO_HOLDS[$column]=${MEMO_NAME[$column]}; done
    if ! WIN=$(wait_window 60 '^Form1$'); then
        local code=
        if app_ended; then
            code=0
            wait "$APP_PID" || code=$?
        fi
        fail "no window: $(what_is_up)${code:+, with exit code $code}"
    fi
    window_manager_up || return 0
    xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
    wait_until 10 is_active "$WIN" || fail "the window did not take the focus"
}

# For a failure to show: whether the program and the window manager run, and
# the windows named Form1, shown or not, with their map states and whether
# they are in a frame of the window manager's.
what_is_up() {
    local window
    if kill -0 "$APP_PID" 2>/dev/null; then echo -n "the program runs"; else echo -n "the program has ended"; fi
    if [[ -n ${WM_PID:-} ]]; then
        if kill -0 "$WM_PID" 2>/dev/null; then echo -n ", the window manager runs"; else echo -n ", the window manager has ended"; fi
    fi
    for window in $(xdotool search --name '^Form1$' 2>/dev/null); do
        echo -n ", window $window $(xwininfo -id "$window" 2>&1 | sed -n 's/^ *Map State: //p')"
        framed "$window" || echo -n " not framed"
    done
    echo
}

# Whether WINDOW is in a frame of the window manager's: not a child of the
# root window.
framed() { # window
    ! xwininfo -tree -id "$1" 2>&1 | grep -q 'Parent window id: .*(the root window)'
}

# Fails unless the program's window has the client area of the stored layout.
expect_client_area() {
    local width height
    read -r _ _ width height < <(client_area "$WIN")
    [[ "$width x $height" == "$WINDOW_WIDTH x $WINDOW_HEIGHT" ]] ||
        fail "client area $width x $height, not $WINDOW_WIDTH x $WINDOW_HEIGHT"
}

# WINDOW's client area on the screen: X Y WIDTH HEIGHT.
client_area() { # window
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2}
                             /Height:/{h=$2} END{print x, y, w, h}'
}

# What WINDOW takes on the screen with the window manager's frame around it:
# X Y WIDTH HEIGHT. Fails while the window manager has not told its frame.
frame_of() { # window
    local x y w h left right top bottom
    read -r x y w h < <(client_area "$1")
    IFS=', ' read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
    [[ -n $bottom ]] || return 1
    echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# Waits, within a time limit, until two pictures of the screen in a row are
# the same: the windows have drawn everything they were asked to.
settle() {
    SCREEN_BEFORE=
    wait_until 10 screen_unchanged || fail "the screen did not settle"
}

# Whether the screen looks as it did the last time this was asked
# (SCREEN_BEFORE), which it then remembers.
screen_unchanged() {
    local now
    now=$(import -silent -window root rgb:- | md5sum)
    [[ $now == "$SCREEN_BEFORE" ]] || { SCREEN_BEFORE=$now; false; }
}

# ImageMagick's command, by the name the release gives it.
magick() { if type -P magick >/dev/null; then command magick "$@"; else convert "$@"; fi; }

# The screen's size: WIDTH HEIGHT.
screen_size() { xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}'; }

is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }

app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Waits for the program to end and checks its exit code.
expect_exit() {
    local code=0
    wait_until 10 app_ended || fail "program still running"
    wait "$APP_PID" || code=$?
    APP_PID=
    [[ $code -eq "$1" ]] || fail "exit code $code, expected $1"
}

# Clicks at a point of the window's client area. The program takes input
# events in the order they were sent, so nothing needs to wait between them;
# what they lead to is waited for where it is checked.
click_at() {
    xdotool mousemove --window "$WIN" "$1" "$2" click 1
}

# From the window's stored layout: the centres of each column's controls, the
# names of its button and entry, what each memo holds when the window opens
# (its own name), and the size of the window's client area.
LAYOUT=$(dirname "${BASH_SOURCE[0]}")/../layout.py
declare -A BUTTON=() ENTRY=() MEMO=() BUTTON_NAME=() ENTRY_NAME=() MEMO_NAME=()
while read -r kind column x y name text; do
    case $kind in
    button) BUTTON[$column]="$x $y" BUTTON_NAME[$column]=$name ;;
    entry) ENTRY[$column]="$x $y" ENTRY_NAME[$column]=$name ;;
    memo) MEMO[$column]="$x $y" MEMO_NAME[$column]=$text ;;
    esac
done < <(/usr/bin/python3 "$LAYOUT" columns)
((${#BUTTON[@]} == 3 && ${#ENTRY[@]} == 3 && ${#MEMO[@]} == 3)) || fail "the stored layout was not read"
read -r _ _ WINDOW_WIDTH WINDOW_HEIGHT < <(/usr/bin/python3 "$LAYOUT" window)
[[ -n $WINDOW_HEIGHT ]] || fail "the stored layout has no window size"

# Replaces the text of column N's entry with TEXT.
type_entry() {
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 15 -- "$2"
}

# Replaces the text of column N's entry with TEXT, pasted through the
# clipboard (typing thousands of characters would take minutes), and checks
# that the entry holds it. The program takes the keys in order, so the copy
# comes after the paste.
paste_entry() { # N text
    put_to_paste clipboard "$2"
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    xdotool key --clearmodifiers ctrl+a BackSpace ctrl+v
    wait_pasted clipboard
    local copied
    copied=$(copy_with ctrl+a ctrl+c)
    [[ "$copied" == "$2" ]] || fail "entry holds ${#copied} characters, not the ${#2} pasted"
}

press_button() {
    # shellcheck disable=SC2086
    click_at ${BUTTON[$1]}
}

# What each memo should hold by now: set by start_app, kept up by click_row.
declare -A MEMO_HOLDS=()

# The controls' names in their tab order, from the stored layout.
mapfile -t TAB_ORDER < <(/usr/bin/python3 "$LAYOUT" taborder)

# From column N's entry, which has the keyboard, to its button with Tab or
# Shift+Tab (the tab order does not follow the columns), then KEY.
key_on_button() { # N key
    local from to k key=Tab steps keys=()
    for k in "${!TAB_ORDER[@]}"; do
        [[ ${TAB_ORDER[k]} == "${ENTRY_NAME[$1]}" ]] && from=$k
        [[ ${TAB_ORDER[k]} == "${BUTTON_NAME[$1]}" ]] && to=$k
    done
    steps=$((to - from))
    if ((steps < 0)); then
        key=shift+Tab steps=$((-steps))
    fi
    for ((k = 0; k < steps; k++)); do
        keys+=("$key")
    done
    ((${#keys[@]} == 0)) || xdotool key --clearmodifiers --delay 20 "${keys[@]}"
    xdotool key --clearmodifiers "$2"
}

# The table of clicks that the window test reads too: per named row, its
# column, its entry and the lines that a click with it appends.
CLICKS=$(dirname "${BASH_SOURCE[0]}")/../clicks.tsv

# Reads the named row: sets ROW_COLUMN, ROW_ENTRY and ROW_LINES (the lines
# a click appends, each after a line break).
read_row() { # name
    local row fields
    row=$(awk -F'\t' -v name="$1" '$1 == name' "$CLICKS")
    [[ -n $row ]] || fail "no row '$1' in $CLICKS"
    IFS=$'\t' read -r -a fields <<<"$row"
    ROW_COLUMN=${fields[1]} ROW_ENTRY=${fields[2]}
    ROW_LINES=$(printf '\n%s' "${fields[@]:3}")
}

# Types the entry of the named row into its column and clicks the button, or
# with KEY given, goes to the button with the keyboard and presses KEY there;
# the lines it appends are added to MEMO_HOLDS. Sets ROW_COLUMN.
click_row() { # name [key]
    read_row "$1"
    type_entry "$ROW_COLUMN" "$ROW_ENTRY"
    if [[ -n ${2:-} ]]; then
        key_on_button "$ROW_COLUMN" "$2"
    else
        press_button "$ROW_COLUMN"
    fi
    MEMO_HOLDS[$ROW_COLUMN]+=$ROW_LINES
}

# Waits until column N's memo holds what MEMO_HOLDS says; fails with WHAT.
expect_column() { # N what
    expect_memo "$1" "${MEMO_HOLDS[$1]}" "$2"
}

# Whether the X selection (clipboard or primary) holds exactly TEXT, line
# breaks included.
selection_holds() { # selection text
    cmp -s <(xclip -o -selection "$1" 2>/dev/null) <(printf '%s' "$2")
}

clipboard_is() { selection_holds clipboard "$1"; }

# Puts TEXT into the X selection and waits until it gives it back.
put_selection() { # selection text
    printf '%s' "$2" | xclip -i -selection "$1" >/dev/null 2>&1
    expect_selection "$1" "$2"
}
expect_selection() { # selection text
    wait_until 5 selection_holds "$1" "$2" || fail "the $1 selection does not hold the ${#2} characters put on it"
}

# put_selection for a paste: the selection's owner, xclip, logs each request
# it answers (in SELECTION_LOGS, which comes and goes with the display), so
# that wait_pasted can tell when the program has read it.
declare -A SELECTION_READS=()
put_to_paste() { # selection text
    printf '%s' "$2" | xclip -verbose -i -selection "$1" >"$SELECTION_LOGS/$1" 2>&1 &
    expect_selection "$1" "$2"
    SELECTION_READS[$1]=$(selection_reads "$1")
}
selection_reads() { grep -c "Waiting for selection request number" "$SELECTION_LOGS/$1" || true; }

# Waits until the program has read what put_to_paste put on the selection, as a
# paste does: the program reads it only when it comes to the key or click,
# which on a busy machine can be after the script has gone on to put
# something else there (a copy's marker), which it would then paste instead.
wait_pasted() { # selection
    wait_until 10 read_since_put "$1" || fail "the program did not read the $1 selection to paste it"
}
read_since_put() { (($(selection_reads "$1") > SELECTION_READS[$1])); }

# Prints exactly what the clipboard receives from KEYS (xdotool's key names),
# sent to the window that has the keyboard. A marker goes into the clipboard
# first, so that a copy that did not happen cannot pass for one: what was
# copied is whatever replaces the marker.
copy_with() { # keys...
    local marker="nothing copied yet $RANDOM$RANDOM"
    put_selection clipboard "$marker"
    xdotool key --clearmodifiers "$@"
    wait_until 10 copied_over "$marker" || fail "nothing was copied with $*: $(where_keys_go)"
    xclip -o -selection clipboard
}

# For a failure to show: the window that has the keyboard, and whether an
# error box is up.
where_keys_go() {
    echo -n "the keyboard is on $(xdotool getwindowfocus getwindowname 2>&1)"
    [[ -z $(visible_windows "^$(basename "$EXE")\$") ]] || echo -n ", an error box is up"
}

# Whether the clipboard holds something other than MARKER, and not nothing.
copied_over() { # marker
    ! clipboard_is "$1" && [[ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]]
}

# Prints the whole text of column N's memo, read back through the clipboard.
memo_text() {
    # shellcheck disable=SC2086
    click_at ${MEMO[$1]}
    copy_with ctrl+a ctrl+c
}

# Waits until column N's memo holds EXPECTED; fails with WHAT and the text it
# holds otherwise.
expect_memo() { # N expected what
    MEMO_TEXT=
    wait_until 5 memo_holds "$1" "$2" || fail "$3: memo $1 holds: $MEMO_TEXT"
}

memo_holds() { # N expected
    MEMO_TEXT=$(memo_text "$1")
    [[ "$MEMO_TEXT" == "$2" ]]
}

# Waits for the error box to come up and take the focus; sets BOX.
wait_box() {
    BOX=$(wait_window 10 "^$(basename "$EXE")\$") || fail "no error box"
    wait_until 10 is_active "$BOX" || fail "the error box did not take the focus"
}

# Whether no error box is up; fails too when the windows could not be listed.
no_box() {
    local boxes
    boxes=$(visible_windows "^$(basename "$EXE")\$") && [[ -z $boxes ]]
}

# Waits for the error box to go and the window to have the focus again.
wait_box_gone() {
    wait_until 10 no_box || fail "the error box stayed"
    wait_until 10 is_active "$WIN" || fail "the window did not get the focus back"
}

# Reads the error box BOX back from the screen: a picture of it, read with
# tesseract. Fails unless the lines read hold, in this order, the message
# `"ENTRY" is an invalid integer.` and the two closing lines, each whole.
# The reading of a blank picture as large as the box must fail as well, so
# that a reading which finds nothing cannot pass. The pictures go to FOLDER.
expect_box_reads() { # entry folder
    local expected=("\"$1\" is an invalid integer." "Press OK to ignore and risk data corruption."
        "Press Cancel to kill the program.")
    tesseract --version >/dev/null 2>&1 || fail "tesseract does not run: is Debian's tesseract-ocr installed?"
    settle
    import -silent -window "$BOX" "$2/box.png" || fail "no picture of the error box"
    magick "$2/box.png" -fill white -colorize 100 "$2/blank.png"
    ! lines_read "$2/blank.png" "${expected[@]}" || fail "a blank picture reads as the box of $1"
    lines_read "$2/box.png" "${expected[@]}" ||
        fail "the error box of $1 reads: $(tr '\n' '|' <"$2/box.png.txt")"
}

# Whether the text tesseract reads in PICTURE (written beside it, in
# PICTURE.txt) holds the LINES, each whole, in their order. A line may come
# after what the icon beside it reads as: a few characters, then a blank
# (Wine's icon reads as "xX)"). The picture is read three times as large:
# tesseract misreads the box's small text at its size on the screen. The
# curly quotes it may read stand for plain ones.
lines_read() { # picture lines...
    local picture=$1 line found=0
    shift
    local wanted=("$@")
    magick "$picture" -resize 300% "$picture.large.png"
    OMP_THREAD_LIMIT=1 tesseract "$picture.large.png" - 2>/dev/null | sed -e 's/“/"/g' -e 's/”/"/g' >"$picture.txt"
    while IFS= read -r line; do
        ((found < ${#wanted[@]})) || break
        if [[ $line == "${wanted[found]}" ]] ||
            [[ $line == *" ${wanted[found]}" && ${#line} -le $((${#wanted[found]} + 9)) ]]; then
            found=$((found + 1))
        fi
    done <"$picture.txt"
    ((found == ${#wanted[@]}))
}

# Whether the window is drawn whole at SCALE (its pixels to the stored
# layout's, 1.25 for 125 %), from pictures of the screen (tests/frames.py):
# the four border lines of each entry and memo, then, once round the Tab
# stops so that the keyboard has been used (the style shows the focus from
# then on), the focus rectangle of each stop, against the picture of the
# turn before, where it had not the keyboard; fails with WHAT. The program
# runs with the keyboard on the first stop.
FRAMES=$(dirname "${BASH_SOURCE[0]}")/../frames.py
frames_whole() { # scale what
    local scale=$1 what=$2 x y n k name
    read -r x y _ _ < <(client_area "$WIN")
    settle
    import -silent -window root "$WORK/frames.png"
    /usr/bin/python3 "$FRAMES" borders "$WORK/frames.png" "$x" "$y" "$scale" >"$WORK/frames.log" ||
        fail "$what: $(grep FAIL "$WORK/frames.log")"
    n=${#TAB_ORDER[@]}
    # shellcheck disable=SC2046 # a word for each Tab
    xdotool key --delay 50 $(printf 'Tab %.0s' $(seq "$n"))
    settle
    import -silent -window root "$WORK/before.png"
    for ((k = 1; k <= n; k++)); do
        name=${TAB_ORDER[k % n]}
        xdotool key Tab
        wait_until 10 focus_drawn "$x" "$y" "$scale" "$name" ||
            fail "$what: $(grep FAIL "$WORK/frames.log" || cat "$WORK/frames.log")"
        echo "$what: $(cat "$WORK/frames.log")"
        mv "$WORK/after.png" "$WORK/before.png"
    done
}
focus_drawn() { # x y scale name
    import -silent -window root "$WORK/after.png"
    /usr/bin/python3 "$FRAMES" focus "$WORK/before.png" "$WORK/after.png" "$@" >"$WORK/frames.log"
}
