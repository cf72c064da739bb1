#!/usr/bin/env bash
# Runs scripts/setup-packages and scripts/start with stand-ins for dpkg-query, id, sudo and
# apt-get on a PATH of their own, and checks what they would install and how they stop.
set -euo pipefail
source_dir=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bin=$scratch/bin
mkdir "$bin"
for tool in bash env grep dirname cat; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
# Only cmake is installed, or everything when EVERYTHING is set; the user is 1000 unless ROOT
# is set.
cat > "$bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[ "$3" = cmake ] || [ -n "${EVERYTHING:-}" ] && echo "install ok installed" || exit 1
STUB
cat > "$bin/id" <<'STUB'
#!/usr/bin/env bash
[ -n "${ROOT:-}" ] && echo 0 || echo 1000
STUB
# apt-get and sudo write down how they were called.
cat > "$bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >> "$CALLS"
STUB
cat > "$bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $1" >> "$CALLS"
"$@"
STUB
chmod +x "$bin"/*
export CALLS=$scratch/calls

failures=0
check() { # description, condition...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
contains() { grep -q -- "$2" <<<"$1"; }
lacks() { ! grep -q -- "$2" <<<"$1"; }

# Neither root nor sudo: the command to run as root, and status 1.
nosudo=$scratch/nosudo
mkdir "$nosudo"
cp -P "$bin"/* "$nosudo"/
rm "$nosudo/sudo"
status=0
output=$(PATH=$nosudo "$source_dir/scripts/setup-packages" build 2>&1) || status=$?
check "no root, no sudo: status 1" test "$status" = 1
check "no root, no sudo: the apt-get command" contains "$output" "apt-get update && apt-get install -y --no-install-recommends build-essential pkg-config qt6-base-dev"
check "build: the build packages only" lacks "$output" "libgtest-dev"
check "installed packages are left out" lacks "$output" " cmake"
check "nothing was run" test ! -e "$CALLS"

status=0
output=$(PATH=$nosudo "$source_dir/scripts/setup-packages" 2>&1) || status=$?
check "all: status 1" test "$status" = 1
check "all: the test packages too" contains "$output" "libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxres-dev xvfb"

# scripts/start stops at the same point, before building, asking for the build packages only.
status=0
output=$(PATH=$nosudo "$source_dir/scripts/start" 2>&1) || status=$?
check "start: status 1" test "$status" = 1
check "start: the build packages" contains "$output" "apt-get install -y --no-install-recommends build-essential pkg-config"
check "start: not the test packages" lacks "$output" "xvfb"
status=0
output=$(PATH=$nosudo "$source_dir/scripts/start" --virtual-display 2>&1) || status=$?
check "start on a virtual display: status 1" test "$status" = 1
check "start on a virtual display: the build packages and Xvfb" contains "$output" "apt-get install -y --no-install-recommends build-essential pkg-config .* fonts-dejavu-core xvfb xauth$"
status=0
output=$(PATH=$nosudo "$source_dir/scripts/test" 2>&1) || status=$?
check "test: status 1" test "$status" = 1
check "test: the test packages" contains "$output" "libgtest-dev"

# With sudo, through sudo; as root, straight.
PATH=$bin "$source_dir/scripts/setup-packages" build >/dev/null
check "sudo: apt-get through sudo" contains "$(cat "$CALLS")" "^sudo apt-get"
check "sudo: the missing build packages" contains "$(cat "$CALLS")" "^apt-get install -y -qq --no-install-recommends build-essential pkg-config qt6-base-dev libgl-dev libjpeg62-turbo-dev libspng-dev zlib1g-dev libx11-dev fonts-liberation2 fonts-comic-neue fonts-dejavu-core$"
rm "$CALLS"
ROOT=1 PATH=$bin "$source_dir/scripts/setup-packages" all >/dev/null
check "root: no sudo" lacks "$(cat "$CALLS")" "sudo"
check "root: every missing package" contains "$(cat "$CALLS")" "^apt-get install .* fonts-dejavu-core libgtest-dev .* xfconf libxfconf-0-3$"

status=0
PATH=$bin "$source_dir/scripts/setup-packages" everything >/dev/null 2>&1 || status=$?
check "unknown word: status 2" test "$status" = 2

# With everything installed, scripts/start --virtual-display builds and runs the editor with its
# arguments under xvfb-run on a display of its own.
virtual=$scratch/virtual
mkdir "$virtual"
cp -P "$bin"/* "$virtual"/
for tool in cmake nproc xvfb-run; do
  printf '#!/usr/bin/env bash\necho "%s $*" >> "$CALLS"\n' "$tool" > "$virtual/$tool"
  chmod +x "$virtual/$tool"
done
rm -f "$CALLS"
EVERYTHING=1 PATH=$virtual "$source_dir/scripts/start" --virtual-display "a picture.bmp" >/dev/null
check "start on a virtual display: builds" contains "$(cat "$CALLS")" "^cmake --build build/release"
check "start on a virtual display: the editor under xvfb-run -a, with the arguments" test "$(tail -n 1 "$CALLS")" = "xvfb-run -a build/release/src/app/chromaplex a picture.bmp"

# Every font family the X11 text test and the About pictures draw with is installed here, from
# a package the set-up installs (a family the editor substitutes, through its first choice).
all_packages=" $(PATH=$nosudo "$source_dir/scripts/setup-packages" 2>&1 | sed -n 's/.*--no-install-recommends //p' || true) "
substitutes=$source_dir/src/widgets/fonts.cpp
families=$(
  sed -n 's/.*newRow("[^"]*") << "\([^"]*\)".*/\1/p' "$source_dir/tests/ui/x11/text_x11_test.cpp"
  sed -n 's/.*QFont [a-z]*(QStringLiteral("\([^"]*\)")).*/\1/p' "$source_dir/scripts/make_about_pictures.cpp"
)
families=$(sort -u <<<"$families")
check "font families found in the tests" test "$(wc -l <<<"$families")" -ge 4
while read -r family; do
  first_choice=$(sed -n "s/.*insertSubstitutions(\"$family\", QStringList{\"\([^\"]*\)\".*/\1/p" "$substitutes")
  family=${first_choice:-$family}
  matched=$(fc-match -f '%{family[0]}|%{file}' "$family")
  package=$(dpkg-query -S "${matched#*|}" 2>/dev/null | cut -d: -f1)
  check "font $family: installed" test "${matched%%|*}" = "$family"
  check "font $family: from $package, which the set-up installs" contains "$all_packages" " $package "
done <<<"$families"

exit $((failures > 0))
