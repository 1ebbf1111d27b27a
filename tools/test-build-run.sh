#!/usr/bin/env bash
# The test of `./build.sh run`: a copy of build.sh in a folder of its own,
# with cmake, dpkg-query, apt-get and sudo replaced by stand-ins that write
# down how they were called. Without a display the command says so before
# it installs or builds anything; with one it builds the program (and the
# demonstration program) only, copies it into run/ and starts it there.
#   tools/test-build-run.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/bin"
cp "$source_dir/build.sh" "$work/root/"
log=$work/calls.log
: >"$log"
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$log" >"$work/bin/$tool"
done
printf '#!/bin/sh\necho "dpkg-query $*" >>"%s"\necho "install ok installed"\n' "$log" \
  >"$work/bin/dpkg-query"
# The build makes a program that says it started.
cat >"$work/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >>"$log"
if [ "\$1" = "--build" ]; then
  mkdir -p "\$2"
  printf '#!/bin/sh\necho started in "\$(pwd)"\n' >"\$2/zorvet"
  chmod +x "\$2/zorvet"
fi
STUB
chmod +x "$work/bin/"*

failures=0
fail() {
  echo "test-build-run: $*" >&2
  failures=$((failures + 1))
}

status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" "$work/root/build.sh" run 2>&1) ||
  status=$?
[[ $status -eq 1 ]] || fail "without a display: exit status $status, not 1"
grep -q "No display" <<<"$out" || fail "without a display: no word of it: $out"
[[ ! -s $log ]] || fail "without a display, still called: $(tr '\n' ';' <"$log")"

: >"$log"
status=0
out=$(env -u WAYLAND_DISPLAY DISPLAY=:99 PATH="$work/bin:$PATH" "$work/root/build.sh" run 2>&1) ||
  status=$?
[[ $status -eq 0 ]] || fail "with a display: exit status $status: $out"
grep -q "started in $work/root/run" <<<"$out" || fail "the program did not start in run/: $out"
builds=$(grep "^cmake --build" "$log" || true)
[[ $(wc -l <<<"$builds") -eq 1 && $builds == *"--target zorvet zorvet_demo" ]] ||
  fail "built other than the program: $builds"

((failures == 0)) || exit 1
echo "test-build-run: ./build.sh run checks the display first and builds the program only"
