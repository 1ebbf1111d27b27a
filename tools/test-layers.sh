#!/usr/bin/env bash
# Shows that the build itself refuses an include against the layers, for
# every target it compiles. In a scratch copy of the tree, includes that break
# the rules are planted (a library reaching up, the demonstration and a
# screen test reaching past what they link, "./" and "../" paths, a header
# found beside the file, a header named by a macro); the copy is configured
# with a stand-in compiler that only notes what it is asked to compile, and
# every object of the build is asked for. The build must fail on the layers'
# check, name each planted include, and compile nothing: every object waits
# for the check. With clang, the fuzzers' configuration is tried the same way.
# Nothing is really compiled, so this takes seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
src=$scratch/src
mkdir "$src"
for entry in "$root"/* "$root"/.clang-format; do
  [[ -e $entry/CMakeCache.txt ]] && continue # a build tree
  cp -a "$entry" "$src/"
done

failures=0
fail() {
  echo "test-layers: $*" >&2
  failures=$((failures + 1))
}

# The stand-in compiler: notes the object and fails.
cat >"$scratch/compiler" <<EOF
#!/bin/sh
echo "\$*" >>"$scratch/compiled"
exit 1
EOF
chmod +x "$scratch/compiler"

configure() { # build dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$src" -B "$dir" -G Ninja -DZORVET_TESTS=ON \
    -DCMAKE_C_COMPILER_LAUNCHER="$scratch/compiler" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$scratch/compiler" "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log" >&2; echo "test-layers: configuring $dir failed" >&2; exit 1; }
}

# Builds every object of `dir` (even those of targets left out of `all`),
# going on past failures; leaves the output in `output`.
build_every_object() { # build dir
  local objects
  rm -f "$scratch/compiled"
  mapfile -t objects < <(ninja -C "$1" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
  ((${#objects[@]})) || { fail "$1 has no objects to build"; return; }
  if output=$(ninja -C "$1" -k 0 -j 3 "${objects[@]}" 2>&1); then
    fail "$1: the build passed despite the planted includes"
  fi
  if [[ -s $scratch/compiled ]]; then
    fail "$1: objects were compiled before (or without) the layers' check:"
    sed 's/^/    /' "$scratch/compiled" >&2
  fi
}

expect() { # text the build's output must hold
  grep -qF -- "$1" <<<"$output" || fail "the build did not report: $1"
}

plant() { # file (from the root), line; prints the line's number
  [[ -f $src/$1 ]] || { echo "test-layers: no $1 to plant an include in" >&2; exit 1; }
  echo "$1" >>"$scratch/planted"
  printf '%s\n' "$2" >>"$src/$1"
  wc -l <"$src/$1"
}

build=$scratch/build
configure "$build"

up=$(plant memtable/MemTable.cpp '#include "app/CatalogueLock.h"')
dot=$(plant memtable/MemTable.h '#include "./app/CatalogueLock.h"')
dotdot=$(plant memtable/Index.cpp '#include "../app/CatalogueLock.h"')
plant memtable/MemTableCopy.cpp '#define ZORVET_UPWARD "app/CatalogueLock.h"' >/dev/null
macro=$(plant memtable/MemTableCopy.cpp '#include ZORVET_UPWARD')
beside=$(plant tests/memtable/CopyTest.cpp '#include "TestTable.h"')
demo=$(plant demo/DemoWindow.cpp '#include "app/CatalogueLock.h"')
screen=$(plant tests/display/SdlModalTest.cpp '#include "app/CatalogueLock.h"')
build_every_object "$build"
expect "memtable/MemTable.cpp:$up: includes app/CatalogueLock.h, but memtable may not use app"
expect "memtable/MemTable.h:$dot: includes ./app/CatalogueLock.h: write includes from the repository root"
expect "memtable/Index.cpp:$dotdot: includes ../app/CatalogueLock.h: write includes"
expect "memtable/MemTableCopy.cpp:$macro: includes through a macro"
expect "tests/memtable/CopyTest.cpp:$beside: includes TestTable.h beside it"
expect "demo/DemoWindow.cpp:$demo: includes app/CatalogueLock.h, which none of demo_window"
expect "tests/display/SdlModalTest.cpp:$screen: includes app/CatalogueLock.h, which none of tests_display_sdl"
# Those and nothing else: the tree's own code passes.
expect "check-layers: 7 problem(s)"

# A library's links follow what it includes (the same check, run by hand:
# a changed CMakeLists.txt would only configure the copy again).
cp -p "$src/CMakeLists.txt" "$scratch/CMakeLists.txt"
sed -i 's/^zorvet_library(memtable memtable USES \(.*\) LINKS data rtl)/zorvet_library(memtable memtable USES \1 LINKS rtl)/' \
  "$src/CMakeLists.txt"
output=$("$src/tools/check-layers.sh" --root "$src" --targets "$build/layers.targets" 2>&1) &&
  fail "the check passed a library that includes what it does not link"
expect "memtable includes data but does not link it"
cp -p "$scratch/CMakeLists.txt" "$src/CMakeLists.txt"

# A library declared without windows reaches none, not even through another.
sed -i 's/^zorvet_library(oracle oracle USES \(.*\) LINKS \(.*\))/zorvet_library(oracle oracle USES \1 controls LINKS controls \2)/' \
  "$src/CMakeLists.txt"
output=$("$src/tools/check-layers.sh" --root "$src" --targets "$build/layers.targets" 2>&1) &&
  fail "the check passed a library without windows that links one"
expect "catalog links the window library controls (catalog -> oracle -> controls)"
cp -p "$scratch/CMakeLists.txt" "$src/CMakeLists.txt"

# Put right, the check passes and the compiles go ahead.
while read -r file; do
  cp -p "$root/$file" "$src/$file"
done <"$scratch/planted"
rm -f "$scratch/compiled"
if ! output=$(ninja -C "$build" layers.stamp 2>&1); then
  fail "the layers' check fails on the tree put right:"
  echo "$output" >&2
fi
ninja -C "$build" -k 1 "$(ninja -C "$build" -t targets all | sed -n "s/^\(.*\.o\): .*/\1/p" | head -1)" >/dev/null 2>&1 || true
[[ -s $scratch/compiled ]] || fail "the stand-in compiler noted nothing: the test proves nothing"

# The fuzzers are configured apart, with clang.
if command -v clang++ >/dev/null; then
  fuzz=$scratch/build-fuzz
  CC=clang CXX=clang++ configure "$fuzz" -DZORVET_FUZZ=ON -DZORVET_BENCH=OFF
  fuzzer=$(plant fuzz/CsvReaderFuzz.cpp '#include "app/CatalogueLock.h"')
  build_every_object "$fuzz"
  expect "fuzz/CsvReaderFuzz.cpp:$fuzzer: includes app/CatalogueLock.h, which none of CsvReaderFuzz"
  expect "check-layers: 1 problem(s)"
fi

if ((failures)); then
  echo "test-layers: $failures failure(s)" >&2
  exit 1
fi
echo "layers: the build refuses every planted include and compiles nothing before the check"
