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

# The main window, focused; then Alt+F opens the File menu and X chooses Exit.
if ! window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Chromaplex$' | head -n 1) || [ -z "$window" ]; then
    echo "the editor's window did not appear"
    kill "$editor_pid" 2>/dev/null
    cat "$work/out"
    exit 1
fi
# A busy machine may be slow to open the menu: each try starts again from a closed menu.
ended() { ! kill -0 "$editor_pid" 2>/dev/null; }
for try in 1 2 3 4 5; do
    timeout 20 xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers Escape alt+f 2>/dev/null
    sleep 1
    xdotool key x 2>/dev/null
    tries=0
    while ! ended && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    ended && break
done
if ! ended; then
    echo "the editor did not end after File > Exit"
    kill "$editor_pid"
    wait "$editor_pid"
    cat "$work/out"
    exit 1
fi
wait "$editor_pid"
status=$?
cat "$work/out"
if [ "$status" -ne 0 ]; then
    echo "the editor ended with status $status"
    exit 1
fi
echo "the editor ended with status 0"
