#!/usr/bin/env bash
# bench/e2e.sh — the program itself, timed where the user feels it.
#
#   bench/e2e.sh [--rows=100000,1000000] [--build=build] [--keep]
#
# For each size it makes a catalogue of that many rows (bench/e2e_catalogue,
# built with the bench targets: `cmake --build build --target e2e_catalogue
# zorvet`), starts the real zorvet on it under Xvfb and drives it by injected
# input (xdotool), as a user would:
#   start-up   from launch until the tree is shown and the program is idle
#   click      a folder of about nine files selected in the tree
#   search     `*.txt`, a name with one hit, and `*`, each typed then Return
#   close      Alt+F4 (the catalogue is saved) until the process has ended
#   memory     the resident set once started
# "Idle" is observed from outside: the screen's pixels (xwd) unchanged and
# the process's CPU time still for three samples 0.1 s apart; the time is
# that of the first of them. Each step is set against a floor measured in
# the same run on the same rows: reading the catalogue file's bytes, SQLite
# importing the same rows, SQLite's indexed query for the folder's files,
# grep and awk over the names, copying the file, and the file's size for
# the memory. It prints "ours / floor" for each. Not run by the tests.
# E2E_SHOTS=FOLDER keeps a screenshot after each step, to check what ran;
# E2E_PREFIX="perf record -g -o FILE --" (any command that runs the program)
# goes before the program; E2E_MARKS=FILE notes when each step ran.
set -euo pipefail

ROWS=100000,1000000
BUILD=build
KEEP=0
HERE=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} == --inner ]]; then
  shift
  DIR=$1
  cd "$DIR"

  now() { echo "$EPOCHREALTIME"; }
  since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
  cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat" 2>/dev/null || echo 0; }
  # The screen's pixels, less the search box (MASK: x y width height), whose
  # caret blinks while the program is otherwise idle.
  MASK="0 0 0 0"
  screen_hash() {
    # shellcheck disable=SC2086 # MASK is four numbers
    xwd -root -silent | python3 -c '
import hashlib, struct, sys
data = bytearray(sys.stdin.buffer.read())
header, _, _, _, _, _, _, _, _, _, _, bits, line = struct.unpack(">13I", data[:52])
colours = struct.unpack(">I", data[76:80])[0]
start = header + 12 * colours
x, y, w, h = (int(v) for v in sys.argv[1:5])
step = bits // 8
for row in range(max(y, 0), y + h):
    at = start + row * line + x * step
    data[at:at + w * step] = bytes(w * step)
print(hashlib.md5(data).hexdigest())' $MASK
  }
  # With E2E_SHOTS=FOLDER, the screen after each step is kept there (xwd).
  shot() { [[ -z ${E2E_SHOTS:-} ]] || xwd -root -silent >"$E2E_SHOTS/$(wc -l <rows.csv)-$1.xwd"; }

  # Waits until the screen and the process are still; prints the time at
  # which they became so.
  settle() {
    local last_hash="" last_cpu=-1 still=0 since_time="" hash cpu t
    while ((still < 3)); do
      t=$(now)
      hash=$(screen_hash)
      cpu=$(cpu_ticks)
      if [[ $hash == "$last_hash" ]] && ((cpu - last_cpu <= 1)); then
        ((still += 1))
      else
        still=0
        since_time=$t
      fi
      last_hash=$hash
      last_cpu=$cpu
      sleep 0.1
    done
    echo "$since_time"
  }

  # Runs a command and prints its wall time in seconds.
  floor() {
    local t0
    t0=$(now)
    "$@" >/dev/null
    since "$t0" "$(now)"
  }

  # With E2E_MARKS=FILE, each step's start and end (seconds since the epoch)
  # are added to FILE, to cut a profile taken with `perf record -k realtime`.
  mark() { [[ -z ${E2E_MARKS:-} ]] || echo "$(wc -l <rows.csv) $1 $2 $3" >>"$E2E_MARKS"; }

  report() { printf '%-28s %10s s  floor %-34s %10s s  ratio %s\n' "$1" "$2" "$3" "$4" \
    "$(awk -v a="$2" -v b="$4" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')"; }

  # --- floors ---------------------------------------------------------------------------
  cat Zorvet.stbl >/dev/null  # the file in the page cache, as for the program below
  cols=$(printf 'c%d,' $(seq 1 17))
  cols=${cols%,}
  f_read=$(floor cat Zorvet.stbl)
  f_sqlite=$(floor sqlite3 rows.db "create table dir($cols);" ".mode csv" ".import rows.csv dir")
  sqlite3 rows.db "create index byfile on dir(c5);"
  f_click=$(floor sqlite3 rows.db "select c3, c9, c11 from dir where c5 = 3;")
  f_txt=$(floor grep -c '\.txt",' rows.csv)
  # shellcheck disable=SC2016 # awk's own field, not the shell's
  f_all=$(floor awk -F, '{ print $3 }' rows.csv)  # the generated names hold no comma
  f_copy=$(floor cp Zorvet.stbl copy.stbl)
  rm -f copy.stbl rows.db
  file_mb=$(($(stat -c %s Zorvet.stbl) / 1048576))

  # --- start-up --------------------------------------------------------------------------
  t0=$(now)
  # shellcheck disable=SC2086
  ${E2E_PREFIX:-} ./zorvet &
  LAUNCHED=$!
  PID=$LAUNCHED
  WIN=""
  while [[ -z $WIN ]]; do
    WIN=$(xdotool search --name '^Zorvet$' 2>/dev/null | head -1 || true)
    [[ -z $WIN ]] && sleep 0.05
  done
  t_window=$(now)
  # Under a prefix that runs the program as its child (perf record), watch the child.
  child=$(pgrep -P "$LAUNCHED" -x zorvet || true)
  [[ -n $child ]] && PID=$child
  t_ready=$(settle)
  shot start
  mark start-up "$t0" "$t_ready"
  rss_mb=$(($(awk '/VmRSS/ { print $2 }' "/proc/$PID/status") / 1024))
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  MASK="$((X + 190)) $((Y + 84)) 285 26"
  # Where things are in the window at its first size.
  click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }

  # --- a folder: the first disc's first folder ------------------------------------------
  click_at 227 70  # the page "Files", where a folder's files show
  settle >/dev/null
  click_at 59 109  # the first disc's node: the tree takes the focus
  settle >/dev/null
  xdotool key Right  # expand it
  settle >/dev/null
  t1=$(now)
  xdotool key Down  # its first folder
  t_click=$(since "$t1" "$(settle)")
  shot click

  # --- searches -------------------------------------------------------------------------------
  click_at 280 70  # the page "Search"
  settle >/dev/null
  search() {
    click_at 226 97
    xdotool key ctrl+a BackSpace
    xdotool type --delay 20 "$1"
    settle >/dev/null
    local t t_end
    t=$(now)
    xdotool key Return
    t_end=$(settle)
    since "$t" "$t_end"
    shot "search-${1//[^a-z0-9]/_}"
    mark "search-$1" "$t" "$t_end"
  }
  t_txt=$(search '*.txt')
  one_name=$(sed -n '500p' rows.csv | cut -d, -f3 | tr -d '"')
  t_one=$(search "$one_name")
  f_one=$(floor grep -c -F "\"$one_name\"" rows.csv)
  t_all=$(search '*')

  # --- close -----------------------------------------------------------------------------
  before=$(stat -c %Y.%y Zorvet.stbl)
  t1=$(now)
  xdotool key --window "$WIN" alt+F4
  while kill -0 "$PID" 2>/dev/null; do sleep 0.05; done
  t2=$(now)
  t_close=$(since "$t1" "$t2")
  mark close "$t1" "$t2"
  wait "$LAUNCHED" || true
  saved=yes
  [[ $(stat -c %Y.%y Zorvet.stbl) == "$before" ]] && saved=NO

  rows=$(wc -l <rows.csv)
  echo
  echo "== $rows rows ($file_mb MB catalogue file); load average $(cut -d' ' -f1-3 /proc/loadavg)"
  report "window shown" "$(since "$t0" "$t_window")" "read the file's bytes" "$f_read"
  report "start-up to the tree shown" "$(since "$t0" "$t_ready")" "SQLite imports the rows" "$f_sqlite"
  report "click a folder (~9 files)" "$t_click" "SQLite indexed query" "$f_click"
  report "search *.txt" "$t_txt" "grep over the rows" "$f_txt"
  report "search one name" "$t_one" "grep -F over the rows" "$f_one"
  report "search *" "$t_all" "awk over the names" "$f_all"
  report "close (saved: $saved)" "$t_close" "copy the file" "$f_copy"
  printf '%-28s %10s MB floor %-34s %10s MB ratio %s\n' "resident after start" "$rss_mb" \
    "the file's size" "$file_mb" "$(awk -v a="$rss_mb" -v b="$file_mb" 'BEGIN { printf "%.2f", a / b }')"
  exit 0
fi

for arg in "$@"; do
  case $arg in
    --rows=*) ROWS=${arg#--rows=} ;;
    --build=*) BUILD=${arg#--build=} ;;
    --keep) KEEP=1 ;;
    *)
      echo "usage: $0 [--rows=N,N...] [--build=DIR] [--keep]" >&2
      exit 2
      ;;
  esac
done
BUILD=$(cd "$BUILD" && pwd)
for tool in xvfb-run xdotool xwd sqlite3; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is needed (build.sh installs it)" >&2
    exit 1
  }
done
for program in "$BUILD/zorvet" "$BUILD/bench/e2e_catalogue"; do
  [[ -x $program ]] || {
    echo "$0: build $program first (cmake --build $BUILD --target zorvet e2e_catalogue)" >&2
    exit 1
  }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorvet-e2e-XXXXXX")
((KEEP)) || trap 'rm -rf "$WORK"' EXIT
echo "catalogues in $WORK"
for n in ${ROWS//,/ }; do
  dir=$WORK/$n
  mkdir -p "$dir/config"
  export XDG_CONFIG_HOME=$dir/config  # the window's settings of earlier runs stay out
  cp "$BUILD/zorvet" "$dir/"  # the catalogue lives beside the program
  "$BUILD/bench/e2e_catalogue" "$n" "$dir"
  xvfb-run -a -s "-screen 0 1280x800x24" bash "$HERE/e2e.sh" --inner "$dir"
  ((KEEP)) || rm -rf "$dir"
done
