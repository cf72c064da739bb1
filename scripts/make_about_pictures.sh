#!/bin/sh
# Builds and runs the About box picture generator; writes into src/about/pictures.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../src/about/pictures"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -fPIC "$here/make_about_pictures.cpp" -o "$tmp/make_about_pictures" $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$tmp/make_about_pictures" "$out"
