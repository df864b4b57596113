#!/usr/bin/env bash
# The program with Debian's screen reader, Orca, on a private X display and a
# private D-Bus session with its own accessibility bus: orca_speech.py works
# the window with the keyboard and checks what Orca says, as Orca's debug
# output tells it.
#   orca.sh EXE QT_VERSION [SCRIPT]
# QT_VERSION is the version of Qt the program is built with: from 6.8 a click
# on a button has its result announced. SCRIPT, if given, works the window in
# the place of orca_speech.py, with the same arguments.
EXE=$1
QT_VERSION=$2
SCRIPT=${3:-orca_speech.py}
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
rerun_on_own_bus "$0" "$@"
here=$(dirname "$0")
work=$(mktemp -d)
PULSE_PID='' SPEECHD_PID='' ORCA_PID=''
# Everything the test starts ends with it, the display last.
clean_up() {
    stop_orca
    stop "$SPEECHD_PID"
    stop "$PULSE_PID"
    rm -rf "$work"
}
on_exit clean_up

# A home of the test's own, so that Orca, speech-dispatcher and PulseAudio
# read no settings of the user's and leave nothing behind.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/orca"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$here/orca-settings.conf" "$work/orca/user-settings.conf"

# Stops the process PID, if it still runs, and waits for it (at most 10 s,
# then it is killed).
stop() { # pid
    local pid=$1
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    wait_until 10 gone "$pid" || kill -KILL "$pid" 2>/dev/null || true
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# Orca, run by `script`.
stop_orca() {
    [[ -n $ORCA_PID ]] || return 0
    stop "$(pgrep -P "$ORCA_PID" -x orca || true)"
    stop "$ORCA_PID"
}

start_display 1280x1024

# Sound goes to a sink that plays nothing: speech-dispatcher, whichever of its
# output modules speaks, needs a sound server that takes what it plays, or it
# may hang.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
    -L module-null-sink -L module-native-protocol-unix -L module-always-sink >"$work/pulseaudio.log" 2>&1 &
PULSE_PID=$!
wait_until 30 pactl info >/dev/null 2>&1 || fail "PulseAudio did not come up: $(cat "$work/pulseaudio.log")"

# speech-dispatcher of the test's own, where Orca looks for it in the runtime
# folder, so that Orca does not start one that would outlive the test. Its one
# output module is speech-dispatcher's generic one, which speaks a message by
# running a command: here one that speaks nothing and ends after a fifth of a
# second. Orca reads a Say All a line at a time, the next once
# speech-dispatcher tells it that the last has been spoken, so it reads the
# lines at once (the module that speaks into nothing, which plays a sound for
# each message, took half a minute a line in speech-dispatcher 0.12). Not at
# once: Orca's speech-dispatcher client takes no notice of a message's end
# that comes before it has been told the message's number, and the reading
# would stop. The module fails a command without $DATA, the message (put in
# single quotes here; the module escapes any in the message).
# speech-dispatcher 0.12 (Debian 13) loads espeak-ng's module as well,
# whatever it is told, to have one that speaks; it looks for it in the user's
# module folder first, where the test puts the module that speaks into nothing
# under espeak-ng's name (where espeak-ng's module is installed, it was seen
# to stop speech-dispatcher from coming up). Once in a run of CI,
# speech-dispatcher 0.12 did not come up all the same, for a cause its output
# did not tell: it gets a second start, and each failed start shows its logs.
mkdir -p "$work/speechd/modules" "$work/speech-dispatcher" "$XDG_DATA_HOME/../libexec/speech-dispatcher-modules"
printf '%s\n' 'AddModule "generic" "sd_generic" "generic.conf"' 'DefaultModule generic' >"$work/speechd/speechd.conf"
printf '%s\n' "GenericExecuteSynth \"sleep 0.2; true '\$DATA'\"" 'AddVoice "en" "MALE1" "none"' \
    >"$work/speechd/modules/generic.conf"
for module in sd_generic sd_dummy; do
    [[ -x /usr/lib/speech-dispatcher-modules/$module ]] || fail "no /usr/lib/speech-dispatcher-modules/$module"
done
ln -s /usr/lib/speech-dispatcher-modules/sd_dummy "$XDG_DATA_HOME/../libexec/speech-dispatcher-modules/sd_espeak-ng"
for attempt in 1 2; do
    speech-dispatcher --run-single --timeout 0 --communication-method unix_socket --socket-path default \
        --config-dir "$work/speechd" --log-dir "$work/speech-dispatcher" >"$work/speech-dispatcher.out" 2>&1 &
    SPEECHD_PID=$!
    wait_until 30 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" && break
    stop "$SPEECHD_PID"
    echo "speech-dispatcher, start $attempt, did not come up:" >&2
    tail -n +1 "$work/speech-dispatcher.out" "$work"/speech-dispatcher/*.log >&2 || true
    ((attempt < 2)) || fail "speech-dispatcher did not come up"
done

# Orca will not start while any other Orca of the same user runs, which it
# asks pgrep; another test's Orca, on a display and a bus of its own, is no
# matter to this one, so Orca is given a pgrep that finds no other.
mkdir "$work/bin"
cat >"$work/bin/pgrep" <<'EOF'
#!/bin/sh
[ "$3" = -x ] && [ "$4" = orca ] && exit 1
exec /usr/bin/pgrep "$@"
EOF
chmod +x "$work/bin/pgrep"

# Orca writes its debug output to a terminal, which it writes a line at a
# time (to a file it would write it in blocks); `script` keeps what comes
# there in the log, at once.
ORCA_LOG=$work/orca.log
script -f -q -c "PATH='$work/bin':\$PATH exec orca -u '$work/orca' --debug-file /dev/stdout" "$ORCA_LOG" >/dev/null 2>&1 </dev/null &
ORCA_PID=$!

if ! /usr/bin/python3 "$here/$SCRIPT" "$EXE" "$QT_VERSION" "$ORCA_LOG"; then
    # What Orca saw of the events that led there, for finding out why: its
    # last lines here, the whole of it kept in the folder the test ran in.
    tr -d '\r' <"$ORCA_LOG" >orca-debug.log
    echo "The end of Orca's debug output (all of it in $PWD/orca-debug.log):" >&2
    tail -n 150 orca-debug.log >&2
    exit 1
fi
