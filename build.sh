#!/usr/bin/env bash
# Zorvet's one entry point for building, testing and running.
#   ./build.sh test    install what is missing, check the layers and the formatting, build and
#                      run the suite
#                      (gcc, gcc sanitized, clang), then run each fuzzer (file readers, filter parsers)
#                      for $FUZZ_SECONDS (default 30) seconds
#   ./build.sh build   install what is missing and build the normal tree only
#   ./build.sh run     check for a display (DISPLAY or WAYLAND_DISPLAY), install what is
#                      missing, build the program (zorvet, and zorvet_demo), copy it into run/
#                      and start it there
#   ./build.sh tsan    build the suite under ThreadSanitizer in build-tsan and run it (slow; not
#                      part of test)
#   ./build.sh coverage  build the suite with gcov counters in build-coverage, run it (the screen
#                      tests under xvfb-run) and write a line and branch coverage report of the
#                      libraries to build-coverage/html, with one summary line per library (not
#                      part of test)
# $JOBS (default: every core) is the number of compile jobs and of tests run at once.
# The builds of this script treat warnings as errors; a plain CMake build does not.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libsqlite3-dev
  clang libclang-rt-dev clang-format ccache
  xorriso udftools
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei libpng-dev
  libsdl2-dev libx11-dev xvfb xauth openbox
  libglib2.0-dev shared-mime-info adwaita-icon-theme
  desktop-file-utils
  xdotool x11-apps sqlite3 linux-perf
)

install_missing() { # extra packages that this command alone needs...
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# Compiles go through ccache, with paths taken relative to the checkout, so a
# fresh clone builds from what an earlier checkout of the same code compiled.
export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVET_WERROR=ON -DZORVET_TESTS=ON \
    "${LAUNCHER[@]}" "$@" >/dev/null
}

configure_and_build() { # dir, extra cmake args...
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}

run_suite() { # dir
  ctest --test-dir "$1" -j "$JOBS" --output-on-failure --timeout 600 | tee "$1/ctest-summary.log"
}

# The suites' totals on one closing line, once everything has passed.
print_totals() {
  local total=0 n
  for dir in "$@"; do
    n=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$dir/ctest-summary.log" | tail -1)
    total=$((total + ${n:-0}))
  done
  echo "tests: $total passed, 0 failed"
}

# The libFuzzer targets of fuzz/, built with clang, each run for a bounded
# time over its seeds (fuzz/corpus/<target>) and what earlier runs found.
FUZZERS=(CsvReaderFuzz BinaryReaderFuzz FilterParserFuzz OracleExpressionFuzz)
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
run_fuzzers() { # dir
  local dir=$1
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZORVET_FUZZ=ON -DZORVET_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
  cmake --build "$dir" -j "$JOBS" --target "${FUZZERS[@]}"
  for target in "${FUZZERS[@]}"; do
    mkdir -p "$dir/corpus/$target"
    "$dir/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/" "$dir/corpus/$target" "$ROOT/fuzz/corpus/$target"
  done
}

# The libraries of CMakeLists.txt (name, folder): the coverage report sums
# each one's files. The Oracle stand-ins (oracle/standin) are test programs.
COVERAGE_LIBRARIES=(
  rtl platform/rtl files platform/files draw platform/draw win platform/win
  winctrls platform/winctrls data platform/data controls platform/controls
  display platform/display memtable memtable oracle oracle oracleui oracle/ui
  catalog catalog ui ui app app
)
run_coverage() { # dir
  local dir=$1 lcov_branches status=0
  # lcov 2 takes branch coverage as an option, lcov 1 as a setting.
  if [[ $(lcov --version) =~ version\ 1\. ]]; then
    lcov_branches=(--rc lcov_branch_coverage=1)
  else
    lcov_branches=(--branch-coverage)
  fi
  # Without ccache: its objects may come from another checkout, and the
  # counters' notes name the sources of the checkout that compiled them.
  # -O0 keeps the branches those of the source.
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVET_WERROR=ON \
    -DZORVET_TESTS=ON -DZORVET_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g -DNDEBUG" -DCMAKE_C_FLAGS=--coverage \
    -DCMAKE_CXX_FLAGS=--coverage -DCMAKE_EXE_LINKER_FLAGS=--coverage \
    -DCMAKE_SHARED_LINKER_FLAGS=--coverage -DCMAKE_MODULE_LINKER_FLAGS=--coverage >/dev/null
  cmake --build "$dir" -j "$JOBS"
  lcov --quiet --zerocounters --directory "$dir"
  # The suite without the checks of the build itself, and without the runs
  # as the user nobody, who cannot write the counters into the tree.
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 1200 \
    -E '^(NoOpBuild|BuildRun)$|[.]Unprivileged$' | tee "$dir/ctest-summary.log" || status=$?
  local patterns=() i
  for ((i = 1; i < ${#COVERAGE_LIBRARIES[@]}; i += 2)); do
    patterns+=("$ROOT/${COVERAGE_LIBRARIES[i]}/*")
  done
  # lcov 1.16's geninfo warns of its own subroutines defined twice on newer
  # Perls; harmless, and not worth a screenful.
  lcov --quiet "${lcov_branches[@]}" --capture --directory "$dir" --base-directory "$ROOT" \
    --output-file "$dir/all.info" 2>&1 | { grep -v '^Subroutine .* redefined at ' || true; }
  lcov --quiet "${lcov_branches[@]}" --extract "$dir/all.info" "${patterns[@]}" \
    --output-file "$dir/extracted.info"
  lcov --quiet "${lcov_branches[@]}" --remove "$dir/extracted.info" "$ROOT/oracle/standin/*" \
    --output-file "$dir/libraries.info"
  rm -rf "$dir/html"
  genhtml --quiet "${lcov_branches[@]}" --branch-coverage --demangle-cpp --prefix "$ROOT" \
    --title "Zorvet libraries" --output-directory "$dir/html" "$dir/libraries.info"
  coverage_summary "$dir/libraries.info"
  echo "coverage report: $dir/html/index.html"
  return "$status"
}
# One line per library from the tracefile's counts (LF/LH lines found and
# hit, BRF/BRH branches), each file counted under the library of the longest
# folder that holds it.
coverage_summary() { # tracefile
  awk -v root="$ROOT/" -v libraries="${COVERAGE_LIBRARIES[*]}" '
    BEGIN {
      n = split(libraries, item, " ")
      for (i = 1; i <= n; i += 2) { name[++count] = item[i]; folder[count] = root item[i + 1] "/" }
    }
    /^SF:/ {
      file = substr($0, 4); current = ""; best = 0
      for (i = 1; i <= count; i++)
        if (index(file, folder[i]) == 1 && length(folder[i]) > best) {
          current = name[i]; best = length(folder[i])
        }
    }
    current != "" && /^(LF|LH|BRF|BRH):/ { split($0, kv, ":"); sum[current, kv[1]] += kv[2] }
    function percent(hit, found) { return found ? sprintf("%5.1f%%", 100 * hit / found) : "    -" }
    END {
      printf "%-10s %22s %22s\n", "library", "lines", "branches"
      for (i = 1; i <= count; i++) {
        l = name[i]
        printf "%-10s %6s %7d/%-7d %6s %7d/%-7d\n", l, percent(sum[l, "LH"], sum[l, "LF"]),
          sum[l, "LH"], sum[l, "LF"], percent(sum[l, "BRH"], sum[l, "BRF"]), sum[l, "BRH"],
          sum[l, "BRF"]
        total["LH"] += sum[l, "LH"]; total["LF"] += sum[l, "LF"]
        total["BRH"] += sum[l, "BRH"]; total["BRF"] += sum[l, "BRF"]
      }
      printf "%-10s %6s %7d/%-7d %6s %7d/%-7d\n", "all", percent(total["LH"], total["LF"]),
        total["LH"], total["LF"], percent(total["BRH"], total["BRF"]), total["BRH"], total["BRF"]
    }' "$1"
}

cmd=${1:-test}
case "$cmd" in
  build)
    install_missing
    configure_and_build "$ROOT/build"
    ;;
  run)
    # Said before anything is installed or built, rather than after.
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
      echo "No display: run this on a desktop, or under a virtual one: xvfb-run -a $0 run" >&2
      exit 1
    fi
    install_missing
    # Only the program and what it needs; the tests, benchmarks and stand-ins
    # are for `build` and `test`. The demonstration program
    # (build/zorvet_demo) is built too, for trying the display by hand.
    configure "$ROOT/build"
    cmake --build "$ROOT/build" -j "$JOBS" --target zorvet zorvet_demo
    # The program runs from run/, so the catalogue it keeps beside itself
    # (Zorvet.stbl) survives rebuilds.
    mkdir -p "$ROOT/run"
    cp "$ROOT/build/zorvet" "$ROOT/run/"
    cd "$ROOT/run"
    exec ./zorvet
    ;;
  test)
    install_missing
    "$ROOT/tools/check-layers.sh"
    "$ROOT/tools/check-format.sh"
    "$ROOT/tools/check-function-length.sh"
    configure_and_build "$ROOT/build"
    run_suite "$ROOT/build"
    # Both compilers stay clean: the tests built by clang too (without the
    # sanitizers and the benchmarks, which the gcc builds cover).
    CC=clang CXX=clang++ configure_and_build "$ROOT/build-clang" -DZORVET_BENCH=OFF
    run_suite "$ROOT/build-clang"
    export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$ROOT/tools/lsan.supp
    configure_and_build "$ROOT/build-asan" -DZORVET_SANITIZE=ON -DZORVET_BENCH=OFF
    run_suite "$ROOT/build-asan"
    run_fuzzers "$ROOT/build-fuzz"
    print_totals "$ROOT/build" "$ROOT/build-clang" "$ROOT/build-asan"
    ;;
  tsan)
    install_missing
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    configure_and_build "$ROOT/build-tsan" -DZORVET_TSAN=ON -DZORVET_BENCH=OFF
    run_suite "$ROOT/build-tsan"
    ;;
  coverage)
    install_missing lcov
    run_coverage "$ROOT/build-coverage"
    ;;
  *)
    echo "usage: $0 {test|build|run|tsan|coverage}" >&2
    exit 2
    ;;
esac
