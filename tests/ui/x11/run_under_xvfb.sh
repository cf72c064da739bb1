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
        --wm) window_manager=openbox; tools="$tools openbox xprop"; shift ;;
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

display_file=$(mktemp)
# The server would forget the resources when xrdb, its only client yet, disconnects.
keep=
[ -n "$resources" ] && keep=-noreset
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp $keep 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT

tries=0
while [ ! -s "$display_file" ] && [ "$tries" -lt 100 ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb did not start"
        exit 1
    fi
    sleep 0.1
    tries=$((tries + 1))
done
display=$(head -n 1 "$display_file")
if [ -z "$display" ]; then
    echo "Xvfb gave no display number"
    exit 1
fi

export DISPLAY=":$display"

if [ -n "$resources" ] && ! xrdb -nocpp -merge "$resources"; then
    echo "xrdb could not load $resources"
    exit 1
fi

if [ -n "$window_manager" ]; then
    "$window_manager" --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window once it runs.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        if ! kill -0 "$wm_pid" 2>/dev/null || [ "$tries" -ge 100 ]; then
            echo "$window_manager did not start"
            exit 1
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
fi

QT_QPA_PLATFORM=xcb "$@"
