#!/usr/bin/env bash
# Completes command lines with the built completions of chromaplex-cli and the editor and
# checks what they offer; the options and effect names offered are those the program names.
# Usage: completion_test.sh CLI-COMPLETION CLI MANUAL-PAGE [EDITOR-COMPLETION]
set -u
export LC_ALL=C
completion=$1 cli=$2 manual=$3 editor_completion=${4:-}
source "$completion"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir shots
touch a.bmp B.JPG c.jpeg d.png e.txt

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# offers FUNCTION LINE: what FUNCTION offers at the end of the command line, sorted. The line is
# split into words as bash does: at blanks, and a run of '=' or ':' is a word of its own
# ("--peaks=o" is "--peaks" "=" "o", "black:2" is "black" ":" "2").
offers() {
    local function=$1 token
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=()
    read -ra tokens <<<"$COMP_LINE"
    for token in "${tokens[@]}"; do
        while [[ $token =~ ^([^=:]*)([=:]+)(.*)$ ]]; do
            [ -n "${BASH_REMATCH[1]}" ] && COMP_WORDS+=("${BASH_REMATCH[1]}")
            COMP_WORDS+=("${BASH_REMATCH[2]}")
            token=${BASH_REMATCH[3]}
        done
        [ -n "$token" ] && COMP_WORDS+=("$token")
    done
    [ "${COMP_LINE: -1}" = " " ] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# The expected offers, then the command line after "chromaplex-cli " as typed; its last word
# is being completed, and what is offered replaces what follows its last '=' or ':'.
while IFS='|' read -r want line; do
    got=$(offers _chromaplex_cli "chromaplex-cli $line")
    if [ "$got" = "$want" ]; then
        echo "ok: '$line' -> $got"
    else
        fail "'$line' offers '$got', not '$want'"
    fi
done <<'CASES'
--seed|--se
--brush --buffer|--b
off on|--peaks 
off|--wrap of
off on|--peaks=
off|--peaks=of
png|--format p
Radial1 Radial2|--gradient Ra
B.JPG a.bmp c.jpeg d.png shots|--texture 
B.JPG a.bmp c.jpeg d.png shots|--buffer=
- B.JPG a.bmp black:256x256 c.jpeg d.png shots|--info 
- B.JPG a.bmp black:256x256 c.jpeg d.png shots|--info=
black:256x256|--info bl
256x256|--info black:
|--seed 
- B.JPG a.bmp black:256x256 c.jpeg d.png shots|
- B.JPG a.bmp c.jpeg d.png shots|in.bmp 
- B.JPG a.bmp c.jpeg d.png shots|--seed 5 in.bmp 
256x256|black:2
- B.JPG a.bmp c.jpeg d.png shots|black:256x256 
- B.JPG a.bmp c.jpeg d.png shots|--seed 5 black:64x64 
twist|in.bmp out.bmp tw
twist|black:256x256 out.bmp tw
edge-merge|in.bmp out.bmp negative edge-m
gray-scale|--seed 5 --pen=FF0000 --peaks=off in.bmp out.bmp gray
gaussian-blur gaussian-soft|--format jpeg - - gauss
|in.bmp -- --se
black:256x256|-- bl
twist|-- --odd.bmp out.bmp tw
CASES

# Every effect and command the program lists is offered as a step.
listed=$("$cli" --list | grep -oE '^([0-9]+|-) [a-z0-9-]+' | cut -d' ' -f2 | sort | tr '\n' ' ' | sed 's/ $//')
offered=$(offers _chromaplex_cli "chromaplex-cli in.bmp out.bmp ")
if [ -n "$listed" ] && [ "$offered" = "$listed" ]; then
    echo "ok: every listed effect is offered ($(wc -w <<<"$offered"))"
else
    fail "listed '$listed', offered '$offered'"
fi

# The options of the usage are completed and described in the manual page.
usage_options=$("$cli" --help | grep -oE -- '^  --[a-z-]+' | sed 's/^ *//' | sort | tr '\n' ' ' | sed 's/ $//')
completed=$(offers _chromaplex_cli "chromaplex-cli --" | sed 's/^-- //')
[ "$completed" = "$usage_options" ] || fail "the usage names '$usage_options', the completion '$completed'"
for option in $usage_options; do
    grep -qF -- "${option//-/\\-}" "$manual" || fail "the manual page does not describe $option"
done
echo "ok: options $usage_options"

# Every gradient style offered is one the program takes.
for style in $(offers _chromaplex_cli "chromaplex-cli --gradient "); do
    error=$("$cli" --gradient "$style" black:1x1 "$folder/g.bmp" 2>&1 >/dev/null) || fail "--gradient $style is refused: $error"
done

# The editor (where it is built): its options and picture files.
if [ -n "$editor_completion" ]; then
    source "$editor_completion"
    got=$(offers _chromaplex "chromaplex --")
    [ "$got" = "-- --help --version" ] || fail "the editor's options: $got"
    got=$(offers _chromaplex "chromaplex ")
    [ "$got" = "B.JPG a.bmp c.jpeg d.png g.bmp shots" ] || fail "the editor's files: $got"
fi

exit $((failures > 0))
