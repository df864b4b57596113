#!/usr/bin/env bash
# Runs SCRIPT, a Python test that works the program EXE over the accessibility
# bus, on a private X display and a private D-Bus session with its own
# accessibility bus.
#   on_bus.sh SCRIPT EXE [ARGUMENTS...]
# ARGUMENTS go to SCRIPT after EXE.
SCRIPT=$1
EXE=$2
source "$(dirname "$0")/../e2e/lib.sh"
start_display
private_runtime_dir
# The Debian interpreter, which has the pyatspi bindings.
on_own_bus /usr/bin/python3 "$(dirname "$0")/$SCRIPT" "$EXE" "${@:3}"
