#!/usr/bin/env bash
# The program started where there is no display: one line on stderr that says
# what is missing and how to run it, exit code 1, and no crash (Qt's own way
# out is abort(), exit code 134, with advice to reinstall). Qt's offscreen
# platform needs no display: there the program paints its window and runs
# until it is told to end.
EXE=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

make_work
cd "$WORK"
ulimit -c unlimited 2>/dev/null || true

# A display number that no server answers: no socket and no lock file.
for n in $(seq 600 700); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
absent=":$n"

# Runs the program in the environment that env(1) makes of ARGS, for at most
# SECONDS; sets CODE and ERR (its standard error).
run() { # seconds args...
    local seconds=$1
    shift
    CODE=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" \
        timeout "$seconds" "$EXE" 2>"$WORK/stderr" >/dev/null || CODE=$?
    ERR=$(cat "$WORK/stderr")
}

# case | environment | what the line names as missing
cases=(
    "no display variable||DISPLAY and WAYLAND_DISPLAY are not set"
    "DISPLAY names no server|DISPLAY=$absent|DISPLAY=$absent cannot be opened"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name environment missing <<<"$row"
    # shellcheck disable=SC2086
    run 20 $environment
    [[ $CODE -eq 1 ]] || fail "$name: exit code $CODE, expected 1; stderr: $ERR"
    [[ $(wc -l <"$WORK/stderr") -eq 1 ]] || fail "$name: expected one line on stderr, got: $ERR"
    [[ $ERR == "$(basename "$EXE"): no display to open the window on ($missing); "* ]] ||
        fail "$name: the line does not say what is missing: $ERR"
    [[ $ERR == *"desktop session"*"Xvfb"* ]] || fail "$name: the line does not say how to run the program: $ERR"
    [[ $ERR != *einstall* ]] || fail "$name: Qt's advice to reinstall: $ERR"
    compgen -G "core*" >/dev/null && fail "$name: a core dump was written"
done

# Ends the program however it is, should the test end with it still running.
kill_program() {
    [[ -z ${APP_PID:-} ]] || kill -KILL "$APP_PID" 2>/dev/null || true
}

# Offscreen needs no display: the program paints its window there (as Qt's
# log of painting tells) and runs until it is told to end with SIGTERM, as at
# the end of a session, and then ends. One that does not paint, ends by
# itself, or does not end when told, fails.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=qt.widgets.painting=true \
    "$EXE" 2>"$WORK/stderr" >/dev/null &
APP_PID=$!
on_exit kill_program
painted() { grep -q '^qt.widgets.painting: Painting and flushing dirty top level' "$WORK/stderr"; }
wait_until 20 painted || fail "offscreen: the window was not painted; stderr: $(tail -n 5 "$WORK/stderr")"
kill -0 "$APP_PID" 2>/dev/null || fail "offscreen: the program ended by itself"
kill -TERM "$APP_PID"
expect_exit $((128 + 15))

echo "no display: ok"
