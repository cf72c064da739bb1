#!/usr/bin/env bash
# Times whole chromaplex-cli processes against the nearest commands of ImageMagick 6,
# GraphicsMagick and libvips on one 4096 x 4096 BMP, with all cores and with one thread, and
# prints one table of median times, our/peer ratios and the targets each row meets.
#
#   bench/compare_peers.sh [--runs N] [--warmup N] [--only REGEX] [--cli PATH] [--reference PATH]
#                          [--markdown FILE]
#
# The peers are installed from Debian when missing (imagemagick, graphicsmagick,
# libvips-tools, hyperfine). Without --cli a Release build is made in build/bench-release.
# Every output of ours is checked against the one-thread run (CHROMAPLEX_THREADS=1) by
# checksum, and its peak memory (maximum resident set) is measured once. --reference names another
# chromaplex-cli (say, a build of an older commit) whose outputs must be the same as well.
# Our commands and the copy floor get at least 15 runs; the peers, which take seconds, get --runs.
set -euo pipefail

runs=5
warmup=1
only=""
cli=""
reference=""
markdown=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --warmup) warmup=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --cli) cli=$2; shift 2 ;;
        --reference) reference=$(readlink -f "$2"); shift 2 ;;
        --markdown) markdown=$2; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
side=4096

say() { printf '%s\n' "$*" >&2; }
# hyperfine's advice about noisy machines, which this script already answers with medians.
quiet() { grep -v -e 'Warning' -e 'Consider' -e 'could be caused' -e 'You should consider' -e '^ *$' >&2 || true; }

# ---- Peers

is_elf() { [[ -f "$1" && -x "$1" ]] && [[ "$(head -c 4 "$1" 2>/dev/null | od -An -c | tr -d ' ')" == '177ELF' ]]; }

# The real ImageMagick 6 program: an ELF binary that says it is ImageMagick. A `convert` found
# first in PATH may be a wrapper script or GraphicsMagick's, so the Debian names come first.
find_imagemagick() {
    local candidate
    for candidate in /usr/bin/convert-im6.q16 /usr/bin/convert-im6.q16hdri /usr/bin/convert-im6 /usr/bin/convert \
                     $(type -ap convert-im6.q16 convert 2>/dev/null); do
        candidate=$(readlink -f "$candidate" 2>/dev/null || true)
        if [[ -n "$candidate" ]] && is_elf "$candidate" && "$candidate" -version 2>/dev/null | head -1 | grep -q 'ImageMagick 6'; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

find_program() { # name, version pattern, option that prints the version
    local candidate
    for candidate in "/usr/bin/$1" $(type -ap "$1" 2>/dev/null); do
        candidate=$(readlink -f "$candidate" 2>/dev/null || true)
        if [[ -n "$candidate" ]] && is_elf "$candidate" && "$candidate" "$3" 2>&1 | head -1 | grep -q "$2"; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

install_packages() {
    local apt=(apt-get)
    [[ $(id -u) -eq 0 ]] || apt=(sudo apt-get)
    say "installing $*"
    "${apt[@]}" update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "$@" >&2
}

missing=()
find_imagemagick >/dev/null || missing+=(imagemagick)
find_program gm GraphicsMagick -version >/dev/null || missing+=(graphicsmagick)
find_program vips vips --version >/dev/null || missing+=(libvips-tools)
find_program hyperfine hyperfine --version >/dev/null || missing+=(hyperfine)
[[ ${#missing[@]} -eq 0 ]] || install_packages "${missing[@]}"

IM=$(find_imagemagick) || { say "ImageMagick 6 not found"; exit 1; }
GM=$(find_program gm GraphicsMagick -version) || { say "GraphicsMagick not found"; exit 1; }
VIPS=$(find_program vips vips --version) || { say "vips not found"; exit 1; }
HYPERFINE=$(find_program hyperfine hyperfine --version) || { say "hyperfine not found"; exit 1; }
TIME=/usr/bin/time
[[ -x $TIME ]] || install_packages time

# ---- Ours

if [[ -z "$cli" ]]; then
    build="$root/build/bench-release"
    say "building chromaplex-cli in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHROMAPLEX_BUILD_UI=OFF -DCHROMAPLEX_BUILD_TESTS=OFF \
          -DCHROMAPLEX_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$build" -j3 --target chromaplex-cli bench_picture >/dev/null
    cli="$build/src/cli/chromaplex-cli"
    picture_tool="$build/bench/bench_picture"
else
    picture_tool="$(dirname "$cli")/../../bench/bench_picture"
fi
cli=$(readlink -f "$cli")

# ---- Pictures and settings

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out" "$work/magick" "$work/json"

# ImageMagick on Debian refuses pictures this large in memory; this policy lets it work in RAM
# as GraphicsMagick and libvips do.
cat >"$work/magick/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="disk" value="32GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
EOF
export MAGICK_CONFIGURE_PATH="$work/magick"

in_bmp="$work/in.bmp"
in_jpg="$work/in.jpg"
in_png="$work/in.png"
in_ppm="$work/in.ppm"
if [[ -x "$picture_tool" ]]; then
    "$picture_tool" $side $side "$in_bmp"
else
    "$cli" --seed 1 "black:${side}x${side}" "$in_bmp" gradient color-noise sinewave-both
fi
"$cli" "$in_bmp" "$in_jpg"
"$cli" "$in_bmp" "$in_png"
"$VIPS" copy "$in_bmp" "$in_ppm"
printf '3 3 8 0\n-1 -1 -1\n-1 16 -1\n-1 -1 -1\n' >"$work/sharpen.mat"
picture_bytes=$(stat -c %s "$in_bmp")

# ---- The operations
#
# name | kind (1: per-pixel, within 3 x the copy floor is a target; f: a codec of the peers'
# own libraries, where being the fastest is the target; 0: any other) | our arguments after the
# input and output | ImageMagick | GraphicsMagick | vips on BMP | vips on PPM. IN, OUT and the
# extension are filled in per tool (INJ, INP: the JPEG and PNG input); "-" means the peer has
# no such operation.
operations=(
"copy (read + write)|1|in.bmp out.bmp|IN OUT.bmp|convert IN OUT.bmp|copy IN.bmp OUT.bmp|copy IN.ppm OUT.ppm"
"negate|1|in.bmp out.bmp negative|IN -negate OUT.bmp|convert IN -negate OUT.bmp|invert IN.bmp OUT.bmp|invert IN.ppm OUT.ppm"
"gray scale|1|in.bmp out.bmp gray-scale|IN -grayscale Rec601Luma OUT.bmp|convert IN -colorspace Gray OUT.bmp|colourspace IN.bmp OUT.bmp b-w|colourspace IN.ppm OUT.ppm b-w"
"brighten|1|in.bmp out.bmp brighten|IN -evaluate Multiply 1.03 OUT.bmp|convert IN -operator All Multiply 1.03 OUT.bmp|linear IN.bmp OUT.bmp 1.03 0 --uchar|linear IN.ppm OUT.ppm 1.03 0 --uchar"
"mirror L/R|1|in.bmp out.bmp mirror-l-r|IN -flop OUT.bmp|convert IN -flop OUT.bmp|flip IN.bmp OUT.bmp horizontal|flip IN.ppm OUT.ppm horizontal"
"mirror U/D|1|in.bmp out.bmp mirror-u-d|IN -flip OUT.bmp|convert IN -flip OUT.bmp|flip IN.bmp OUT.bmp vertical|flip IN.ppm OUT.ppm vertical"
"rotate 90|1|in.bmp out.bmp rotate-90-clockwise|IN -rotate 90 OUT.bmp|convert IN -rotate 90 OUT.bmp|rot IN.bmp OUT.bmp d90|rot IN.ppm OUT.ppm d90"
"scroll / roll 64|1|in.bmp out.bmp scroll=64,left|IN -roll -64+0 OUT.bmp|convert IN -roll -64+0 OUT.bmp|wrap IN.bmp OUT.bmp --x 4032|wrap IN.ppm OUT.ppm --x 4032"
"sharpen 3x3, tiled|0|in.bmp out.bmp sharpen|IN -virtual-pixel tile -define convolve:scale=0.125 -morphology Convolve 3x3:-1,-1,-1,-1,16,-1,-1,-1,-1 OUT.bmp|convert IN -convolve -1,-1,-1,-1,16,-1,-1,-1,-1 OUT.bmp|conv IN.bmp OUT.bmp SHARPEN --precision integer|conv IN.ppm OUT.ppm SHARPEN --precision integer"
"gaussian blur r=2|0|in.bmp out.bmp gaussian-blur=2|IN -gaussian-blur 0x2 OUT.bmp|convert IN -gaussian 0x2 OUT.bmp|gaussblur IN.bmp OUT.bmp 2|gaussblur IN.ppm OUT.ppm 2"
"bilinear to 1280x720|0|in.bmp out.bmp resize-smooth=1280,720|IN -interpolate bilinear -interpolative-resize 1280x720! OUT.bmp|convert IN -filter Triangle -resize 1280x720! OUT.bmp|resize IN.bmp OUT.bmp 0.3125 --vscale 0.17578125 --kernel linear|resize IN.ppm OUT.ppm 0.3125 --vscale 0.17578125 --kernel linear"
"bilinear to 8192x8192|0|in.bmp out.bmp resize-smooth=8192,8192|IN -interpolate bilinear -interpolative-resize 8192x8192! OUT.bmp|convert IN -filter Triangle -resize 8192x8192! OUT.bmp|resize IN.bmp OUT.bmp 2 --kernel linear|resize IN.ppm OUT.ppm 2 --kernel linear"
"rotate 45, tiled|0|in.bmp out.bmp rotate-angle=45|IN -virtual-pixel tile -interpolate bilinear -distort SRT 45 OUT.bmp|convert IN -rotate 45 OUT.bmp|rotate IN.bmp OUT.bmp 45|rotate IN.ppm OUT.ppm 45"
"twist / swirl|0|in.bmp out.bmp twist|IN -swirl 90 OUT.bmp|convert IN -swirl 90 OUT.bmp|-|-"
"fisheye / implode|0|in.bmp out.bmp fisheye|IN -implode -0.5 OUT.bmp|convert IN -implode -0.5 OUT.bmp|-|-"
"spray / spread 15|0|--seed 1 in.bmp out.bmp spray|IN -spread 15 OUT.bmp|convert IN -spread 15 OUT.bmp|-|-"
"colour noise|0|--seed 1 in.bmp out.bmp color-noise|IN -attenuate 0.2 +noise Uniform OUT.bmp|convert IN +noise Uniform OUT.bmp|-|-"
"mosaic 3|0|in.bmp out.bmp mosaic|IN -sample 1366x1366! -sample 4096x4096! OUT.bmp|convert IN -sample 1366x1366! -sample 4096x4096! OUT.bmp|-|-"
"plasma|0|--seed 1 black:4096x4096 out.bmp plasma-cloud|-size 4096x4096 plasma:fractal OUT.bmp|convert -size 4096x4096 plasma:fractal OUT.bmp|-|-"
"JPEG decode|0|in.jpg out.bmp|INJ OUT.bmp|convert INJ OUT.bmp|copy INJ OUT.bmp|copy INJ OUT.ppm"
"JPEG encode q90|0|in.bmp out.jpg|IN -quality 90 -sampling-factor 2x2 OUT.jpg|convert IN -quality 90 -sampling-factor 2x2 OUT.jpg|copy IN.bmp OUT.jpg[Q=90,subsample-mode=on]|copy IN.ppm OUT.jpg[Q=90,subsample-mode=on]"
"PNG decode|f|in.png out.bmp|INP OUT.bmp|convert INP OUT.bmp|copy INP OUT.bmp|copy INP OUT.ppm"
"PNG encode|f|in.bmp out.png|IN OUT.png|convert IN OUT.png|copy IN.bmp OUT.png|copy IN.ppm OUT.png"
"PNG encode, level 1 and Up|f|in.bmp out.png|IN -quality 12 OUT.png|convert IN -quality 12 OUT.png|copy IN.bmp OUT.png[compression=1,filter=up]|copy IN.ppm OUT.png[compression=1,filter=up]"
"PNG read + write|f|in.png out.png|INP OUT.png|convert INP OUT.png|copy INP OUT.png|-"
)

# A peer's arguments with the files filled in.
fill() { # text, output stem
    local text=$1 stem=$2
    text=${text//INJ/$in_jpg}
    text=${text//INP/$in_png}
    text=${text//IN.bmp/$in_bmp}
    text=${text//IN.ppm/$in_ppm}
    text=${text//IN/$in_bmp}
    text=${text//OUT/$stem}
    text=${text//SHARPEN/$work/sharpen.mat}
    echo "$text"
}

ours_args() { # our arguments, output stem
    local text=$1 stem=$2
    text=${text//in.bmp/$in_bmp}
    text=${text//in.jpg/$in_jpg}
    text=${text//in.png/$in_png}
    text=${text//out./$stem.}
    echo "$text"
}

single_thread_env=(CHROMAPLEX_THREADS=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1)
unset CHROMAPLEX_THREADS MAGICK_THREAD_LIMIT OMP_NUM_THREADS VIPS_CONCURRENCY

cores=$(nproc)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "cores: $cores, load: $load_before; $runs runs after $warmup warm-up per command"

# The floor: a plain copy of the file.
"$HYPERFINE" -N --style none --warmup "$warmup" --runs 15 --prepare "rm -f $out/cp.bmp" \
    --export-json "$work/json/floor.json" -n cp "cp $in_bmp $out/cp.bmp" 2>&1 >/dev/null | quiet

index=0
for line in "${operations[@]}"; do
    index=$((index + 1))
    IFS='|' read -r name perpixel ours im gm vbmp vppm <<<"$line"
    if [[ -n "$only" ]] && ! [[ "$name" =~ $only ]]; then
        continue
    fi
    say "[$index/${#operations[@]}] $name"
    # Ours, with the copy floor beside the per-pixel rows under the same load, get at least 15
    # runs; the peers, which take seconds, get --runs.
    names=(ours)
    commands=("$cli $(ours_args "$ours" "$out/ours")")
    if [[ $perpixel == 1 ]]; then
        names+=(cp); commands+=("cp $in_bmp $out/cp.bmp")
    fi
    peer_names=()
    peer_commands=()
    if [[ "$im" != "-" ]]; then peer_names+=(im); peer_commands+=("$IM $(fill "$im" "$out/im")"); fi
    if [[ "$gm" != "-" ]]; then peer_names+=(gm); peer_commands+=("$GM $(fill "$gm" "$out/gm")"); fi
    if [[ "$vbmp" != "-" ]]; then peer_names+=(vips-bmp); peer_commands+=("$VIPS $(fill "$vbmp" "$out/vb")"); fi
    if [[ "$vppm" != "-" ]]; then peer_names+=(vips-ppm); peer_commands+=("$VIPS $(fill "$vppm" "$out/vp")"); fi
    ours_runs=$(( runs > 15 ? runs : 15 ))
    for mode in all one; do
        for group in ours peers; do
            arguments=()
            if [[ $group == ours ]]; then
                group_runs=$ours_runs
                for i in "${!names[@]}"; do arguments+=(-n "${names[$i]}" "${commands[$i]}"); done
            else
                group_runs=$runs
                for i in "${!peer_names[@]}"; do arguments+=(-n "${peer_names[$i]}" "${peer_commands[$i]}"); done
            fi
            environment=()
            [[ $mode == one ]] && environment=("${single_thread_env[@]}")
            env "${environment[@]}" "$HYPERFINE" -N --style none --warmup "$warmup" --runs "$group_runs" --prepare "find $out -mindepth 1 -delete" \
                --export-json "$work/json/$index.$mode.$group.json" "${arguments[@]}" 2>&1 >/dev/null | quiet
        done
    done
    # Checksum against the one-thread run, and the peak memory of one run.
    rm -f "$out"/*
    ext=bmp; [[ "$ours" == *out.jpg* ]] && ext=jpg; [[ "$ours" == *out.png* ]] && ext=png
    env CHROMAPLEX_THREADS=1 $cli $(ours_args "$ours" "$out/one") >/dev/null 2>&1
    "$TIME" -f %M -o "$work/json/$index.rss" $cli $(ours_args "$ours" "$out/all") >/dev/null 2>&1
    one=$(sha256sum <"$out/one.$ext" | cut -c1-16)
    all=$(sha256sum <"$out/all.$ext" | cut -c1-16)
    if [[ -n "$reference" ]]; then
        # An older build may not know the row's format yet; that is no difference in pixels.
        if $reference $(ours_args "$ours" "$out/ref") >/dev/null 2>&1; then
            reference_sum=$(sha256sum <"$out/ref.$ext" | cut -c1-16)
            [[ $reference_sum == "$one" ]] || { say "  differs from the reference: $name"; one="reference $reference_sum"; }
        else
            say "  the reference cannot run: $name"
        fi
    fi
    output_bytes=$(stat -c %s "$out/all.$ext")
    # What the peers' PNG files weigh beside ours.
    sizes="ours=$output_bytes"
    if [[ $ext == png ]]; then
        for i in "${!peer_names[@]}"; do
            ${peer_commands[$i]} >/dev/null 2>&1 || true
            written=""
            for candidate in "$out"/{im,gm,vb,vp}.png; do
                if [[ -f $candidate ]]; then written=$candidate; break; fi
            done
            if [[ -n "$written" ]]; then sizes+=" ${peer_names[$i]}=$(stat -c %s "$written")"; fi
            rm -f "$out"/{im,gm,vb,vp}.png
        done
    fi
    printf '%s\n%s\n%s\n%s\n%s\n%s\n' "$name" "$perpixel" "$one" "$all" "$output_bytes" "$sizes" >"$work/json/$index.info"
    rm -f "$out"/*
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

versions=$(printf '%s; %s; %s; %s' "$("$IM" -version | head -1 | cut -d' ' -f2-3)" \
    "$("$GM" -version | head -1 | cut -d' ' -f1-2)" "$("$VIPS" --version)" "$("$HYPERFINE" --version)")
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')

python3 - "$work/json" "$picture_bytes" "$cores" "$cpu" "$load_before" "$load_after" "$versions" "$runs" "$markdown" <<'PYTHON'
import glob, json, os, sys

folder, picture_bytes, cores, cpu, load_before, load_after, versions, runs, markdown = sys.argv[1:]
picture_bytes = int(picture_bytes)

def medians(*paths):
    found = {}
    for path in paths:
        with open(path) as f:
            found.update({r["command"]: r["median"] for r in json.load(f)["results"]})
    return found

floor = medians(os.path.join(folder, "floor.json"))["cp"]
rows = []
png_sizes = []
failures = 0
indices = sorted(int(os.path.basename(p).split(".")[0]) for p in glob.glob(os.path.join(folder, "*.info")))

def ms(value):
    return "—" if value is None else f"{value * 1000:.0f}"

for i in indices:
    name, perpixel, one, all_, output_bytes, sizes = open(os.path.join(folder, f"{i}.info")).read().split("\n")[:6]
    if " " in sizes:
        png_sizes.append(f"{name}: " + ", ".join(f"{k} {int(v) / 2**20:.1f}" for k, v in (p.split("=") for p in sizes.split())))
    many = medians(*(os.path.join(folder, f"{i}.all.{g}.json") for g in ("ours", "peers")))
    single = medians(*(os.path.join(folder, f"{i}.one.{g}.json") for g in ("ours", "peers")))
    rss = int(open(os.path.join(folder, f"{i}.rss")).read().split()[-1]) * 1024
    peers = [k for k in ("im", "gm", "vips-bmp") if k in many]
    fastest = min(many[k] for k in peers)
    fastest_single = min(single[k] for k in peers)
    ours, ours_single = many["ours"], single["ours"]
    checks = []
    ok = lambda flag: "yes" if flag else "**NO**"
    ratio = ours / fastest
    checks.append(ratio < 1 if perpixel == "f" else ratio <= 0.25)
    vips_ppm = many.get("vips-ppm")
    if vips_ppm is not None:
        checks.append(ours <= vips_ppm)
    local_floor = many.get("cp", floor)
    if perpixel == "1":
        checks.append(ours <= 3 * local_floor)
    checks.append(ours_single < fastest_single)
    checks.append(one == all_)
    size = max(picture_bytes, int(output_bytes)) if output_bytes.isdigit() else picture_bytes
    checks.append(rss < 5 * picture_bytes or (int(output_bytes) > picture_bytes and rss < 5 * size))
    met = all(checks)
    failures += not met
    rows.append([
        name, ms(ours), ms(ours_single), ms(many.get("im")), ms(many.get("gm")), ms(many.get("vips-bmp")), ms(vips_ppm),
        ms(single.get("im")), ms(single.get("gm")), ms(single.get("vips-ppm")),
        f"{ratio:.3f}", "—" if vips_ppm is None else f"{ours / vips_ppm:.2f}",
        f"{ours / local_floor:.1f} ({local_floor * 1000:.0f})" if perpixel == "1" else "—",
        f"{ours_single / fastest_single:.2f}",
        "same" if one == all_ else "**DIFFERS**",
        f"{rss / picture_bytes:.1f}",
        ok(met),
    ])

header = ["operation", "ours", "ours 1T", "IM", "GM", "vips BMP", "vips PPM", "IM 1T", "GM 1T", "vips PPM 1T",
          "ours / fastest peer", "ours / vips PPM", "ours / cp (cp ms)", "1T: ours / fastest peer 1T", "1T = all threads",
          "peak RSS / picture", "targets met"]
lines = []
lines.append(f"Machine: {cores} cores ({cpu}); load average before {load_before}, after {load_after}.")
lines.append(f"Peers: {versions}. Medians of {runs} runs in ms, whole processes, 4096 x 4096 24-bit BMP "
             f"({picture_bytes / 2**20:.0f} MiB); floor `cp` = {floor * 1000:.0f} ms at the start, "
             "and timed again beside each per-pixel row.")
lines.append("")
lines.append("| " + " | ".join(header) + " |")
lines.append("|" + "|".join("---" for _ in header) + "|")
for row in rows:
    lines.append("| " + " | ".join(row) + " |")
lines.append("")
lines.append("Targets: ours <= 0.25 x the fastest peer on BMP (IM, GM, vips BMP), for the PNG rows faster than every peer; "
             "ours <= vips on PPM where vips has the "
             "operation; the per-pixel rows <= 3 x cp; with one thread, ours < the fastest peer with one thread; "
             "the output equals the one-thread output; peak RSS < 5 x the picture (or the larger result).")
lines.append(f"Rows meeting every target: {len(rows) - failures} of {len(rows)}.")
if png_sizes:
    lines.append("")
    lines.append("PNG files written, MiB: " + "; ".join(png_sizes) + ".")
text = "\n".join(lines)
print(text)
if markdown:
    with open(markdown, "w") as f:
        f.write(text + "\n")
PYTHON
