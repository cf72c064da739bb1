#!/bin/sh
# Starts the editor on the X server in DISPLAY as a file manager does, with a picture file:
# the window shows the picture and carries its icon for the window manager; a file that
# cannot be read brings up the error box over the window.
set -u
editor=$1
cli=$2

work=$(mktemp -d)
editor_pid=
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null && wait "$editor_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# A white 300 x 200 picture; the editor starts with a black one.
"$cli" black:300x200 "$work/white.bmp" negative || exit 1

start() {
    "$editor" "$@" >"$work/log" 2>&1 &
    editor_pid=$!
}
stop() {
    kill "$editor_pid" 2>/dev/null
    wait "$editor_pid" 2>/dev/null
    editor_pid=
}

. "$(dirname "$0")/until_state.sh"

start "$work/white.bmp"
window=$(timeout 100 xdotool search --sync --onlyvisible --name '^Chromaplex$' | head -n 1)
if [ -z "$window" ]; then
    cat "$work/log"
    fail "the editor's window did not appear"
    exit 1
fi
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
case "$icons" in
    *"Icon (16 x 16)"*"Icon (32 x 32)"*"Icon (48 x 48)"*) echo "ok: the window's icons: $icons" ;;
    *) fail "the window has no icon of 16, 32 and 48 pixels: $icons" ;;
esac
# The picture lies in the middle of the area from 161, 32 below the menu bar, 492 x 445; the
# area's middle is white once the file is open (the window may show before the file is read).
colour=
white() {
    colour=$(xwd -silent -id "$window" | convert xwd:- -format '%[hex:p{407,276}]' info: 2>/dev/null)
    [ "$colour" = "FFFFFF" ]
}
until_state white && echo "ok: the picture file is open" || fail "the picture is $colour, not white"
stop

start "$work/missing.bmp"
error_box() { [ "$(xdotool search --onlyvisible --name '^Chromaplex$' 2>/dev/null | wc -l)" -ge 2 ]; }
if until_state error_box; then
    echo "ok: the error box shows over the window"
else
    cat "$work/log"
    fail "no error box for a missing file"
fi
stop
[ "$failures" -eq 0 ]
