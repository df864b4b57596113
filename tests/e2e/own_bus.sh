#!/usr/bin/env bash
# on_own_bus, which the bus tests run in: the command's exit code comes back,
# its output is shown whole and without what the bus prints (shown only when
# the command fails), and a process it leaves behind with the output open is
# ended, so that neither the caller's own wait for its background jobs nor
# CTest's for the output waits on it.
source "$(dirname "$0")/lib.sh"
make_work

# A service that the bus starts when asked, and that prints on the bus's
# output: chatter of the bus's for certain, wherever the bus itself is quiet.
mkdir -p "$WORK/share/dbus-1/services"
cat >"$WORK/share/dbus-1/services/org.cisla.Chatter.service" <<EOF
[D-BUS Service]
Name=org.cisla.Chatter
Exec=/bin/sh -c "echo the bus spoke >&2; touch '$WORK/spoke'"
EOF
export XDG_DATA_DIRS=$WORK/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}

# Ended, or a zombie that no one reaps here.
ended() { [[ "$(ps -o stat= -p "$1")" != [^Z]* ]]; }

# The command asks for the service, waits until it has spoken, speaks, leaves
# a process behind that holds the output (it would outlive any time limit
# here), and ends with the exit code given. What is shown goes to
# WORK/shown-CODE.
speak_on_bus() { # exit code
    local status=0 started=$SECONDS leftover
    rm -f "$WORK/spoke"
    # shellcheck disable=SC2016 # expanded by the command's own shell
    on_own_bus bash -c 'dbus-send --session --dest=org.cisla.Chatter / org.freedesktop.DBus.Peer.Ping
                        for ((i = 0; i < 300; i++)); do [[ -e $1/spoke ]] && break; sleep 0.1; done
                        echo "the command spoke"
                        sleep 600 &
                        echo $! >"$1/leftover"
                        exit "$2"' - "$WORK" "$1" 2>"$WORK/shown-$1" || status=$?
    wait
    [[ -e $WORK/spoke ]] || fail "the bus did not start the service"
    ((status == $1)) || fail "on_own_bus returned $status, not the command's $1"
    grep -qx "the command spoke" "$WORK/shown-$1" || fail "the command's output was not shown whole: $(cat "$WORK/shown-$1")"
    leftover=$(<"$WORK/leftover")
    wait_until 5 ended "$leftover" || fail "the process left behind (pid $leftover) still runs"
    ((SECONDS - started < 30)) || fail "on_own_bus took $((SECONDS - started)) s"
}

speak_on_bus 0
! grep -q "the bus spoke" "$WORK/shown-0" || fail "the bus's output was shown: $(cat "$WORK/shown-0")"
speak_on_bus 3
grep -qx "the bus spoke" "$WORK/shown-3" || fail "the bus's output was not shown on a failure: $(cat "$WORK/shown-3")"
echo "own bus: ok"
