#!/usr/bin/env bash
# Runs every effect and Seamless command of chromaplex-cli through two builds (say, today's and
# one of an older commit) and checks that they agree: the same output file byte for byte, the
# same exit status and the editor's message text (the wording around it may differ). Each step
# runs with its start values and with a row of other ARGs (corrected, at the ends of the range
# and beyond it), on a square, an odd-sized and a tiny picture, under three sets of options;
# chains of every step check that the random generator and the settings carry over alike.
# Prints the counts and every difference.
#
#   bench/compare_builds.sh REFERENCE_CLI [CLI]
#
# Without CLI, build/release/src/cli/chromaplex-cli is used (built when missing). The input
# pictures are made by the reference. Exit status 0 when every run agrees, 1 otherwise.
set -euo pipefail

[[ $# -ge 1 && $# -le 2 ]] || { sed -n '2,13p' "$0" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
reference=$(readlink -f "$1")
cli=${2:-}
if [[ -z "$cli" ]]; then
    cli=$root/build/release/src/cli/chromaplex-cli
    if [[ ! -x "$cli" ]]; then
        cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DCHROMAPLEX_SANITIZE=OFF >/dev/null
        cmake --build "$root/build/release" -j4 --target chromaplex-cli >/dev/null
    fi
fi
cli=$(readlink -f "$cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- Inputs, made by the reference: textured, so that every pixel's neighbours differ.
make_input() { # name, size, steps...
    local name=$1 size=$2
    shift 2
    "$reference" --seed 5 "black:$size" "$work/$name.bmp" "$@"
}
make_input square 256x256 plasma-cloud=300 mosaic=7 sinewave-both
make_input odd 301x173 plasma-cloud=900 gradient-bars=5 color-noise=80
make_input tiny 3x2 plasma-cloud=50
make_input buffer 97x131 plasma-cloud=200 negative
make_input texture 64x48 plasma-cloud=120
inputs=(square odd tiny)

option_sets=(
    "--seed 11 --buffer $work/buffer.bmp --texture $work/texture.bmp"
    "--seed 4242 --peaks off --wrap off --pen 123456 --brush FEDCBA --gradient Radial1,FF0000,00FF00,30 --buffer $work/buffer.bmp --texture $work/texture.bmp"
    "--seed 7 --gradient Rectangle,000000,FFFFFF --texture $work/texture.bmp"
)

# ---- Other ARGs for each step; every step also runs with none (its start values).
declare -A other_args=(
    [classic-emboss]="1 510 77 0 511 abc"
    [gaussian-blur]="1 3 5 6 9 0"
    [sinewave-u-d]="3,50 2.5,10 7,1000 0.4,5 40,0 1e3,2"
    [sinewave-l-r]="2,64 2.5,10 7,1000 0.4,5 40,0"
    [sinewave-both]="1,10,5,20 2.5,300,0.5,3 0,1,0,1"
    [twist]="1 37 500 0 -20"
    [fisheye]="0.01 0.3 2.5 5 0 -1"
    [astroid]="1 2 3 6 8 9 0"
    [concentric-rects]="1 7 100 0 101"
    [mosaic]="2 13 30 1 300"
    [circle-mosaic]="4 11 40 3 41"
    [color-noise]="1 200 500 0 501"
    [spray]="1 40 250 0 251"
    [chromaswizzle]="1 33 200 0 201"
    [map-texture]="10 25 30 9 31"
    [marble]="700,2,120 100,0.5,30 2000,7.5,400 1,0,0"
    [tint]="FF0000 123456 00FF80 xyz"
    [exchange-color]="0 25 200 70000"
    [resize-fast]="100,50 512,300 1,1 0,5"
    [resize-smooth]="100,50 512,300 1,1 0,5"
    [rotate-angle]="1 30 90 180 359 0 360"
    [scroll]="64,up 10,down 1,left 100,right 37,up 0,up 101,left"
    [cycloid-mosaic]="3 12 30 2 31"
    [gradient-bars]="1 7 50 0 51"
    [merge-gradient]="1 30 99 0 100"
    [merge-buffer]="1 30 99 0 100"
    [buttonize]="1 10 45 0 46"
    [plasma-cloud]="1 300 700 5000"
    [edge-merge]="16 8 4 3"
)

# The names both builds list, with any further columns after the name cut off.
names() { "$1" --list | awk '{print $2}'; }
names "$reference" >"$work/names.reference"
names "$cli" >"$work/names.cli"
if ! cmp -s "$work/names.reference" "$work/names.cli"; then
    echo "the builds list different steps:" >&2
    diff "$work/names.reference" "$work/names.cli" >&2 || true
    exit 1
fi
mapfile -t steps <"$work/names.cli"

# One job a line: a label, the options, the input and the steps, separated by tabs.
jobs_file=$work/jobs
: >"$jobs_file"
for name in "${steps[@]}"; do
    variants=("$name")
    for args in ${other_args[$name]:-}; do
        variants+=("$name=$args")
    done
    for input in "${inputs[@]}"; do
        for o in "${!option_sets[@]}"; do
            for step in "${variants[@]}"; do
                printf '%s\t%s\t%s\t%s\n' "$step on $input, options $o" "${option_sets[$o]}" "$input" "$step" >>"$jobs_file"
            done
        done
    done
done
# Every step in one run, in list order, then in reverse order; sizes change on the way.
chain=$(printf '%s ' "${steps[@]}" | sed -e 's/\btint\b/tint=40C0A0/' -e 's/\bscroll\b/scroll=9,left/' -e 's/\bedge-merge\b/edge-merge=8/')
reverse=$(printf '%s\n' $chain | tac | tr '\n' ' ')
for input in "${inputs[@]}"; do
    for o in "${!option_sets[@]}"; do
        printf '%s\t%s\t%s\t%s\n' "the chain on $input, options $o" "${option_sets[$o]}" "$input" "$chain" >>"$jobs_file"
        printf '%s\t%s\t%s\t%s\n' "the reversed chain on $input, options $o" "${option_sets[$o]}" "$input" "$reverse" >>"$jobs_file"
    done
done

# Runs one job with both builds into its own folder; prints "same", or "differs: ..." with
# what differs.
run_job() {
    local n=${1%%$'\t'*} line=${1#*$'\t'} label options input steps
    IFS=$'\t' read -r label options input steps <<<"$line"
    local dir=$work/runs/$n
    mkdir -p "$dir"
    local which status
    for which in reference cli; do
        local program=$reference
        [[ $which == cli ]] && program=$cli
        status=0
        # shellcheck disable=SC2086 # options and steps are word lists
        (cd "$dir" && "$program" $options "$work/$input.bmp" "$dir/$which.bmp" $steps >"$dir/$which.out" 2>"$dir/$which.err") || status=$?
        echo "$status" >"$dir/$which.status"
        # Only the message text counts, not the program's path.
        sed -i "s|$program|chromaplex-cli|g" "$dir/$which.err"
    done
    local what=""
    cmp -s "$dir/reference.status" "$dir/cli.status" || what+=" status $(cat "$dir/reference.status")/$(cat "$dir/cli.status")"
    # Messages may be worded around anew (the program's name, the step); the editor's own
    # text, the reference's first line without its prefixes, must still be there.
    local message
    message=$(head -n 1 "$dir/reference.err" | sed -e 's/^chromaplex-cli: //' -e 's/^warning: //')
    if [[ -n "$message" ]] && ! grep -qF -- "$message" "$dir/cli.err"; then
        what+=" messages"
    elif [[ -z "$message" && -s "$dir/cli.err" ]]; then
        what+=" messages"
    fi
    cmp -s "$dir/reference.out" "$dir/cli.out" || what+=" output"
    if [[ -f "$dir/reference.bmp" || -f "$dir/cli.bmp" ]]; then
        cmp -s "$dir/reference.bmp" "$dir/cli.bmp" 2>/dev/null || what+=" pixels"
    fi
    local written=no
    [[ -f "$dir/cli.bmp" ]] && written=yes
    if [[ -z "$what" ]]; then
        printf 'same\t%s\t%s\n' "$written" "$label"
    else
        printf 'differs:%s\t%s\t%s\t%s | %s\n' "$what" "$written" "$label" "$(head -n 1 "$dir/reference.err")" "$(head -n 1 "$dir/cli.err")"
    fi
    rm -rf "$dir"
}
export -f run_job
export work reference cli

total=$(wc -l <"$jobs_file")
echo "reference: $reference ($( "$reference" --list | wc -l) steps listed)"
echo "this:      $cli"
echo "runs: $total, each with both builds, on 4 threads"
nl -ba -w1 -s$'\t' "$jobs_file" | xargs -d '\n' -n1 -P4 bash -c 'run_job "$1"' _ >"$work/results"

same=$(grep -c '^same' "$work/results" || true)
written=$(grep -c $'^same\tyes' "$work/results" || true)
refused=$((same - written))
echo "agree: $same of $total ($written wrote a picture, identical byte for byte; $refused stopped with the same status and message)"
if grep -q '^differs' "$work/results"; then
    echo "differ (what, picture written, run, first lines of the messages):"
    grep '^differs' "$work/results" | sed 's/^/  /'
    exit 1
fi
