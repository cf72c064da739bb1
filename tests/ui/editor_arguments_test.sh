#!/bin/sh
# The editor answers --help and --version on standard output without a display, and refuses
# what it does not take with one line and status 2, before it opens a window.
set -u
editor=$1
failures=0
check() { # description, expected status, expected first line, stream (out|err), arguments...
    what=$1 want_status=$2 want_line=$3 stream=$4
    shift 4
    "$@" >"$work/out" 2>"$work/err"
    status=$?
    line=$(head -n 1 "$work/$stream")
    if [ "$status" -eq "$want_status" ] && [ "$line" = "$want_line" ] && [ "$stream" = out -o "$(wc -l <"$work/err")" -le 2 ]; then
        echo "ok: $what"
    else
        echo "FAILED: $what: status $status, $stream: $line"
        cat "$work/out" "$work/err"
        failures=$((failures + 1))
    fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

headless="env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
check "--help without a display" 0 "usage: chromaplex [--help | --version] [FILE]" out $headless "$editor" --help
check "-h after a file" 0 "usage: chromaplex [--help | --version] [FILE]" out $headless "$editor" tile.bmp -h
check "--version without a display" 0 "chromaplex $2" out $headless "$editor" --version
check "--help says nothing else" 0 "" err $headless "$editor" --help
if $headless "$editor" --help | grep -q "(a BMP, JPEG or PNG picture)"; then
    echo "ok: --help names every picture format the editor opens"
else
    echo "FAILED: --help does not name BMP, JPEG and PNG"
    failures=$((failures + 1))
fi
check "no display" 1 "chromaplex: no display found (DISPLAY and WAYLAND_DISPLAY are not set); run it on a desktop, or under a virtual one with: xvfb-run -a chromaplex (or chromaplex -platform vnc, then connect a VNC viewer to port 5900)" err $headless "$editor"

offscreen="env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work"
check "unknown option" 2 "chromaplex: unknown option '--bogus'" err $offscreen "$editor" --bogus
check "two files" 2 "chromaplex: one FILE at most, not 2" err $offscreen "$editor" a.bmp b.bmp
$offscreen "$editor" --bogus 2>"$work/err"
if [ "$(tail -n 1 "$work/err")" = "Try 'chromaplex --help' for more information." ]; then
    echo "ok: where to look"
else
    echo "FAILED: where to look"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
