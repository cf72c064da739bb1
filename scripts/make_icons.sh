#!/bin/sh
# Renders the application icon (data/io.github.chromaplex.Chromaplex.svg) into the PNG sizes
# the window icon and the icon theme take; writes into data/icons. Needs rsvg-convert (Debian
# package librsvg2-bin). The output is committed, so a build never runs this.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
id=io.github.chromaplex.Chromaplex
for size in 16 22 24 32 48 64 128 256; do
    folder="$here/../data/icons/${size}x${size}"
    mkdir -p "$folder"
    rsvg-convert --width "$size" --height "$size" "$here/../data/$id.svg" -o "$folder/$id.png"
done
