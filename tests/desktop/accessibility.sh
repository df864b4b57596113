#!/usr/bin/env bash
# The accessible tree of the real program, on a private X display and a
# private D-Bus session with its own accessibility bus.
EXE=$1
source "$(dirname "$0")/../e2e/lib.sh"
start_display
# The Debian interpreter, which has the pyatspi bindings.
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/accessibility.py" "$EXE" 2> >(grep -v "^dbus-daemon\|^SpiRegistry\|XDG_RUNTIME_DIR" >&2)
