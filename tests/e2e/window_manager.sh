#!/usr/bin/env bash
# start_display returns once openbox takes a window that is mapped at once,
# even when openbox is slow to start: here it is held stopped for two seconds
# from the moment it announces itself on the root window, as a busy machine
# may hold it. Until its event loop runs, openbox reads what comes into a
# queue of its own and leaves it there until the server sends it something
# more, so that a window mapped while it was still starting stayed unmapped
# for good.
EXE=$1
source "$(dirname "$0")/lib.sh"
make_work

mkdir "$WORK/bin"
OPENBOX=$(type -P openbox) || fail "no openbox"
export OPENBOX
cat >"$WORK/bin/openbox" <<'EOF'
#!/usr/bin/env bash
# openbox, held stopped for 2 s once it has announced itself
wm=$$
(
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$wm" 2>/dev/null || exit 0
    done
    kill -STOP "$wm"
    sleep 2
    kill -CONT "$wm"
) &
exec "$OPENBOX" "$@"
EOF
chmod +x "$WORK/bin/openbox"
PATH=$WORK/bin:$PATH

start_display
start_app
framed "$WIN" || fail "the window is not framed: $(what_is_up)"
echo "window manager: ok"
