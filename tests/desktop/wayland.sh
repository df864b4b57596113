#!/usr/bin/env bash
# The real program as a native Wayland client: a headless Weston of our own,
# in a private runtime folder under its own socket name, and a private D-Bus
# session with its own accessibility bus through which the window is checked.
#   wayland.sh EXE
set -euo pipefail
EXE=$1
source "$(dirname "$0")/../e2e/lib.sh"

runtime=$(mktemp -d /tmp/cisla-wayland.XXXXXX)
chmod 0700 "$runtime"
socket=cisla-test-$$
weston_pid=
# shellcheck disable=SC2317 # run on exit
stop_weston() {
    if [[ -n $weston_pid ]]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
on_exit stop_weston

# No X display to fall back on: the program must come up on Wayland or not at all.
unset DISPLAY WAYLAND_SOCKET
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
    --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
# shellcheck disable=SC2317 # run by wait_until
weston_up_or_gone() { [[ -S $runtime/$socket ]] || ! kill -0 "$weston_pid" 2>/dev/null; }
wait_until 60 weston_up_or_gone || true
[[ -S $runtime/$socket ]] || { cat "$runtime/weston.log" >&2; fail "weston did not open $socket"; }
export WAYLAND_DISPLAY=$socket

status=0
# The Debian interpreter, which has the pyatspi bindings.
on_own_bus /usr/bin/python3 "$(dirname "$0")/wayland.py" "$EXE" || status=$?
kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log" >&2; fail "weston ended during the test"; }
exit "$status"
