#!/usr/bin/env bash
# on_own_bus, which the bus tests run in: the command's exit code comes back,
# its output is shown without the bus's chatter, and a process it leaves
# behind with the output open is ended, so that neither the caller's own wait
# for its background jobs nor CTest's for the output waits on it.
source "$(dirname "$0")/lib.sh"
make_work

started=$SECONDS
status=0
# The leftover holds the output and would outlive any time limit here.
# shellcheck disable=SC2016 # expanded by the command's own shell
on_own_bus bash -c 'echo "the command spoke"; echo "dbus-daemon[1]: chatter" >&2
                    sleep 600 &
                    echo $! >"$1/leftover"
                    exit 3' - "$WORK" 2>"$WORK/shown" || status=$?
wait
((status == 3)) || fail "on_own_bus returned $status, not the command's 3"
grep -qx "the command spoke" "$WORK/shown" || fail "the command's output was not shown: $(cat "$WORK/shown")"
! grep -q chatter "$WORK/shown" || fail "the bus's chatter was shown"
# Ended, or a zombie that no one reaps here.
ended() { [[ "$(ps -o stat= -p "$1")" != [^Z]* ]]; }
leftover=$(<"$WORK/leftover")
wait_until 5 ended "$leftover" || fail "the process left behind (pid $leftover) still runs"
((SECONDS - started < 30)) || fail "on_own_bus took $((SECONDS - started)) s"
echo "own bus: ok"
