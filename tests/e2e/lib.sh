# Helpers for driving the real program on a private X display.
# Sourced by the end-to-end scripts; EXE is the program under test.

set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# A display of our own, with a window manager so that windows take the focus
# as on a desktop. Everything started here is stopped on exit.
start_display() {
    local n
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
        if xdpyinfo >/dev/null 2>&1; then
            openbox >/dev/null 2>&1 &
            WM_PID=$!
            sleep 0.5
            trap stop_display EXIT
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null || true
    done
    fail "no free X display"
}

stop_display() {
    [[ -n "${APP_PID:-}" ]] && kill "$APP_PID" 2>/dev/null || true
    kill "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
    wait 2>/dev/null || true
}

# Starts the program and waits for its window; sets APP_PID and WIN.
start_app() {
    unset QT_QPA_PLATFORM
    "$EXE" &
    APP_PID=$!
    WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || fail "no window"
    xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
    sleep 0.3
}

# Waits for the program to end and checks its exit code.
expect_exit() {
    local code=0
    for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$APP_PID" 2>/dev/null && fail "program still running"
    wait "$APP_PID" || code=$?
    APP_PID=
    [[ $code -eq "$1" ]] || fail "exit code $code, expected $1"
}

# Clicks at a point of the window's client area.
click_at() {
    xdotool mousemove --window "$WIN" "$1" "$2" click 1
    sleep 0.15
}

# Centres of the controls, from the window's stored layout.
declare -A BUTTON=([1]="127 19" [2]="369 21" [3]="598 20")
declare -A ENTRY=([1]="124 51" [2]="376 51" [3]="601 50")
declare -A MEMO=([1]="136 260" [2]="376 260" [3]="601 260")

# Replaces the text of column N's entry with TEXT.
type_entry() {
    # shellcheck disable=SC2086
    click_at ${ENTRY[$1]}
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 15 -- "$2"
    sleep 0.1
}

press_button() {
    # shellcheck disable=SC2086
    click_at ${BUTTON[$1]}
    sleep 0.3
}

# Prints the whole text of column N's memo, read back through the clipboard.
memo_text() {
    # shellcheck disable=SC2086
    click_at ${MEMO[$1]}
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.2
    xclip -o -selection clipboard
}

# Waits for the error box; sets BOX.
wait_box() {
    BOX=$(timeout 10 xdotool search --sync --onlyvisible --name "^$(basename "$EXE")\$" | head -n1) ||
        fail "no error box"
    sleep 0.3
}
