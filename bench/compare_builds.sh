#!/usr/bin/env bash
# Runs every effect and Seamless command of chromaplex-cli through two builds (say, today's and
# one of an older commit) and checks that they agree: the same output file byte for byte, the
# same exit status and the editor's message text (the wording around it may differ). Each step
# runs with its start values and with a row of other ARGs (corrected, at the ends of the range
# and beyond it), on a square, an odd-sized and a tiny picture, under three sets of options;
# chains of every step check that the random generator and the settings carry over alike. The
# editor's other steps (tools, text, selections, pastes, settings, undo), steps written wrongly,
# every output format and the program's own texts (--help, --list, --info, usage errors) are
# compared the same way. Prints the counts and every difference.
#
#   bench/compare_builds.sh REFERENCE_CLI [CLI]
#
# Without CLI, build/release/src/cli/chromaplex-cli is used (built when missing). The input
# pictures are made by the reference. Exit status 0 when every run agrees, 1 otherwise.
set -euo pipefail

[[ $# -ge 1 && $# -le 2 ]] || { sed -n '2,15p' "$0" >&2; exit 2; }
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
    [make-tileable]="32,48 16,24 4,8 64,200 0,0 300,600"
)

# The names both builds list, with any further columns after the name cut off.
names() { "$1" --list | awk '{print $2}'; }
names "$reference" >"$work/names.reference"
names "$cli" >"$work/names.cli"
# Every step of the reference runs on both; steps this build adds are only named.
if missing=$(grep -vxF -f "$work/names.cli" "$work/names.reference"); then
    echo "this build lacks steps the reference lists:" $missing >&2
    exit 1
fi
if added=$(grep -vxF -f "$work/names.reference" "$work/names.cli"); then
    echo "steps new in this build, not compared:" $added
fi
mapfile -t steps <"$work/names.reference"

# One job a line: a label, the options, the input, the steps and the output, separated by
# tabs; only the last fields may be empty (read collapses empty fields between tabs).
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

# The editor's other steps, each job a line of steps; FILE ARGs name the pictures made above.
buffer=$work/buffer.bmp
texture=$work/texture.bmp
action_jobs=(
    "pen=FF0000 free-hand=left,10,10,50,60,100,20,3,150"
    "brush=00FF00 pen-size=5 line=right,0,0,200,150 line=left,-20,40,400,41"
    "fill-shape=off rectangle=left,5,5,100,80 ellipse=right,20,20,120,90"
    "pen-size=1 rectangle=right,90,70,4,6 ellipse=left,0,0,1,1"
    "pen-mode=xorpen ellipse=left,1,1,250,250 pen-mode=notmaskpen line=left,0,0,255,255"
    "pen-mode=mergepen pen=123456 free-hand=right,1,1 pen-mode=normal"
    "fill=left,50,50 fill=right,3,3 fill=left,0,0"
    "eyedropper=left,10,10 line=left,0,100,255,100 eyedropper=right,0,0 fill=right,60,60"
    "text=10,10,DejaVu Sans,24,bold,FF00FF,Hello, world"
    "text=-5,100,Serif,9,bold-italic,00FF00,a,b,,c text=40,2,Sans,40,regular,000000,Zz"
    "select=10,10,100,80,crop"
    "select=80,60,5,5,buffer paste-buffer"
    "buffer=$buffer copy-image-to-buffer paste-buffer merge-buffer=40"
    "buffer=$buffer paste-buffer"
    "paste=$texture"
    "paste-transparent=$texture paste-transparent=$buffer,pen,on"
    "pen=00FF00 paste-transparent=$texture,00FF00,off paste-transparent=$buffer,normal,off"
    "paste-selection=$texture,30,40 paste-selection=$buffer,-10,-20"
    "texture=$buffer map-texture=20"
    "gradient=Radial1,FF0000,0000FF,30 paste-gradient"
    "gradient=Rectangle,000000,FFFFFF,0,50,70 paste-gradient merge-gradient=60"
    "seed=5 plasma-cloud undo seed=9 color-noise"
    "negative reset"
    "new free-hand=left,1,1,5,5"
    "peaks=off wrap=off sinewave-both peaks=on sinewave-u-d"
    "undo undo"
    "line=left,1,2"
    "pen=GGGGGG"
    "fill-shape=maybe"
    "select=1,1,2,2,nope"
    "paste=$work/none.bmp"
    "free-hand=up,1,1"
    "text=1,2,Sans,0,regular,000000,x"
    "pen-mode=loud"
    "plasm"
    "gaussian"
    "seed=-1 plasma-cloud"
    "gradient=Nothing,000000,FFFFFF,0"
    "paste-buffer"
    "copy-image-to-buffer=3"
)
for input in "${inputs[@]}"; do
    for o in 0 1; do
        for steps in "${action_jobs[@]}"; do
            printf '%s\t%s\t%s\t%s\n' "$steps on $input, options $o" "${option_sets[$o]}" "$input" "$steps" >>"$jobs_file"
        done
    done
done
# Every format written, to a file and to standard output.
for ext in png jpg jpeg bmp PNG; do
    printf '%s\t%s\t%s\t%s\t%s\n' "plasma-cloud to .$ext" "--seed 3 --quality 77" square "plasma-cloud" "$ext" >>"$jobs_file"
done
for format in png jpeg bmp tga; do
    printf '%s\t%s\t%s\t%s\t%s\n' "mosaic to standard output as $format" "--format $format" odd "mosaic=9" - >>"$jobs_file"
    printf '%s\t%s\t%s\t%s\t%s\n' "mosaic to .png with --format $format" "--format $format" odd "mosaic=9" png >>"$jobs_file"
done
for name in tga txt /.png /.bmp /noextension /picture.Jpeg /x.png.bmp; do
    printf '%s\t%s\t%s\t%s\t%s\n' "an output named $name" "--seed 1" tiny "negative" "$name" >>"$jobs_file"
done
# The program's own texts: the options alone, no INPUT or OUTPUT added.
for options in "--help" "-h" "--version" "--list" "--info $work/square.bmp" "--info $work/odd.bmp" "--info $work/none.bmp" \
    "" "--rec x" "--seed" "--seed abc a b" "--format tga a b" "--quality 0 a b" "--jobs 0 --recipe r --output-dir d a" \
    "--recipe $work/none.txt a b" "a" "--pen 12345 a b" "--gradient Foo a b" "--peaks maybe a b" "--bogus"; do
    printf '%s\t%s\t%s\t%s\n' "chromaplex-cli $options" "$options" "" "" >>"$jobs_file"
done

# Runs one job with both builds into its own folder; prints "same", or "differs: ..." with
# what differs. A job without an input runs the options alone; one with an extension (or -
# for standard output) writes its output there.
output_of() { # dir, which build, the job's output: empty (BMP), an extension, - or a name
    local dir=$1 which=$2 ext=$3
    case "$ext" in
    "") echo "$dir/$which.bmp" ;;
    -) echo - ;;
    */*) mkdir -p "$dir/$which" && echo "$dir/$which/${ext#*/}" ;;
    *) echo "$dir/$which.$ext" ;;
    esac
}

run_job() {
    local n=${1%%$'\t'*} line=${1#*$'\t'} label options input steps ext
    IFS=$'\t' read -r label options input steps ext <<<"$line"
    local dir=$work/runs/$n
    mkdir -p "$dir"
    local which status output
    for which in reference cli; do
        local program=$reference
        [[ $which == cli ]] && program=$cli
        status=0
        output=$(output_of "$dir" "$which" "$ext")
        # Steps are split at blanks except inside a text step's TEXT, which runs to the end.
        local -a words=()
        if [[ "$steps" == *text=* ]]; then
            local before=${steps%%text=*}
            # shellcheck disable=SC2206 # the steps before the text are a word list
            words=($before)
            local rest="text=${steps#*text=}"
            while [[ "$rest" == *" text="* ]]; do
                words+=("${rest%% text=*}")
                rest="text=${rest#* text=}"
            done
            words+=("$rest")
        else
            # shellcheck disable=SC2206 # steps are a word list
            words=($steps)
        fi
        if [[ -z "$input" ]]; then
            # shellcheck disable=SC2086 # options are a word list
            (cd "$dir" && "$program" $options >"$dir/$which.out" 2>"$dir/$which.err") || status=$?
        else
            # shellcheck disable=SC2086 # options are a word list
            (cd "$dir" && "$program" $options "$work/$input.bmp" "$output" "${words[@]}" >"$dir/$which.out" 2>"$dir/$which.err") || status=$?
        fi
        echo "$status" >"$dir/$which.status"
        # Only the message text counts, not the program's path.
        sed -i -e "s|$dir/$which|OUT|g" -e "s|$program|chromaplex-cli|g" "$dir/$which.err"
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
    local reference_output cli_output
    reference_output=$(output_of "$dir" reference "$ext")
    cli_output=$(output_of "$dir" cli "$ext")
    if [[ -f "$reference_output" || -f "$cli_output" ]]; then
        cmp -s "$reference_output" "$cli_output" 2>/dev/null || what+=" pixels"
    fi
    local written=no
    [[ -f "$cli_output" || ("$ext" == - && -s "$dir/cli.out") ]] && written=yes
    if [[ -z "$what" ]]; then
        printf 'same\t%s\t%s\n' "$written" "$label"
    else
        printf 'differs:%s\t%s\t%s\t%s | %s\n' "$what" "$written" "$label" "$(head -n 1 "$dir/reference.err")" "$(head -n 1 "$dir/cli.err")"
    fi
    rm -rf "$dir"
}
export -f run_job output_of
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
