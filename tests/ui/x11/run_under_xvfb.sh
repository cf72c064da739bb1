#!/bin/sh
# Runs a program under an Xvfb server of its own, on a display number the server picks as
# free, and stops the server afterwards. With --wm, openbox manages the windows on it; with
# --resources, the X resources of FILE are loaded into it, as a desktop session does.
# Usage: run_under_xvfb.sh [--wm] [--resources FILE] [--needs TOOL]... PROGRAM [ARGUMENT]...
# Exits 77 (skipped) where Xvfb or a needed tool is missing.
set -u

tools="Xvfb"
window_manager=
resources=
while true; do
    case "${1:-}" in
        --needs) tools="$tools $2"; shift 2 ;;
        --wm) window_manager=openbox; tools="$tools openbox"; shift ;;
        --resources) resources=$2; tools="$tools xrdb"; shift 2 ;;
        *) break ;;
    esac
done

for tool in $tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed; scripts/setup-packages installs it"
        exit 77
    fi
done

work=$(mktemp -d)
wm_pid=
xvfb_pid=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# The server writes its display number to the pipe once it takes clients; the pipe ends
# empty if it stops first.
mkfifo "$work/display"
# -noreset: the server would reset each time its last client leaves, forgetting the resources
# xrdb loaded, and a program started just then could not connect.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
display=
read -r display <"$work/display"
if [ -z "$display" ]; then
    echo "Xvfb did not start"
    exit 1
fi

export DISPLAY=":$display"

if [ -n "$resources" ] && ! xrdb -nocpp -merge "$resources"; then
    echo "xrdb could not load $resources"
    exit 1
fi

if [ -n "$window_manager" ]; then
    # openbox runs its start-up command once it manages windows (it announces itself on the
    # root window before that); the watcher says so too if it stops first.
    mkfifo "$work/wm"
    (
        "$window_manager" --sm-disable --startup "sh -c 'echo running >$work/wm'" >/dev/null 2>&1 &
        echo $! >"$work/wm.pid"
        wait $!
        echo stopped 1<>"$work/wm" 2>/dev/null
    ) &
    state=
    read -r state <"$work/wm"
    wm_pid=$(cat "$work/wm.pid")
    if [ "$state" != running ]; then
        echo "$window_manager did not start"
        exit 1
    fi
fi

QT_QPA_PLATFORM=xcb "$@"
