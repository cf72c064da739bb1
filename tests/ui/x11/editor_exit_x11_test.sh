#!/bin/sh
# Starts the editor on the X server in DISPLAY, leaves it through File > Exit as a user would,
# and checks that it ends with status 0: under the sanitizers that means no leak and no error
# report at exit.
set -u
editor=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No session of the caller's: a home, data and runtime folder of its own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$editor" >"$work/out" 2>&1 &
editor_pid=$!

. "$(dirname "$0")/until_state.sh"
give_up() {
    echo "$1"
    kill "$editor_pid" 2>/dev/null
    wait "$editor_pid"
    cat "$work/out"
    exit 1
}
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
# The File menu is a second window of the editor's.
menu_open() { ended || [ "$(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | wc -l)" -ge 2 ]; }

# The main window, focused; then Alt+F opens the File menu and X chooses Exit.
if ! window=$(timeout 100 xdotool search --sync --onlyvisible --name '^Chromaplex$' | head -n 1) || [ -z "$window" ]; then
    give_up "the editor's window did not appear"
fi
timeout 100 xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+f 2>/dev/null
until_state menu_open && ! ended || give_up "the File menu did not open"
xdotool key x 2>/dev/null
until_state ended || give_up "the editor did not end after File > Exit"
wait "$editor_pid"
status=$?
cat "$work/out"
if [ "$status" -ne 0 ]; then
    echo "the editor ended with status $status"
    exit 1
fi
echo "the editor ended with status 0"
