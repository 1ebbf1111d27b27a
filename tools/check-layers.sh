#!/usr/bin/env bash
# Holds the code to its layers. Each folder's library line in CMakeLists.txt,
#   zorvet_library(<name> <folder> USES <libraries> LINKS <libraries>)
# says which folders it may use (USES, with what those may use in turn) and
# which it links. This fails, naming file and line, on
#   - an include of a folder outside what USES allows,
#   - an include of a folder the library does not link, or a linked folder
#     that nothing includes (the links are the real dependencies),
#   - a folder with code that has no library line, or a tests/<name> folder
#     without a library of that name,
#   - a library named on the zorvet_without_windows line that links a window
#     library (draw, win, winctrls, controls, display), directly or through
#     the libraries it links,
#   - anywhere in the project's code, an include that is not written from the
#     repository root: "./..." or "../...", a name found beside the including
#     file ("Helper.h"), or a name given by a macro (#include SOME_HEADER),
#     which no text check can follow.
# A folder's tests (tests/<name>) may use what the folder may use, and the
# test helpers of those folders.
#
#   tools/check-layers.sh [--targets <file>] [--root <folder>]
#
# The build runs this before it compiles anything (the layers.stamp step of
# CMakeLists.txt), with --targets naming the file CMake writes of every other
# program and library it builds (the demonstration, the benchmarks, the
# fuzzers, the screen tests, the stand-ins): one line per target,
#   <target>|<folders it may include>|<its sources>
# the folders being those of everything it links. Code outside the library
# folders and their tests is then held to what its targets link; a header
# there, to what the targets built from its folder link. Without --targets
# (build.sh test runs it so, before it configures), that code is held only to
# how its includes are written. --root checks another tree than this
# script's own (tools/test-layers.sh plants faults in a copy).
set -euo pipefail

targets_file=""
root="$(dirname "$0")/.."
while (($#)); do
  case $1 in
    --targets) targets_file=$(realpath "$2"); shift 2 ;;
    --root) root=$2; shift 2 ;;
    *) echo "usage: $0 [--targets <file>] [--root <folder>]" >&2; exit 2 ;;
  esac
done
cd "$root"

errors=0
fail() {
  echo "check-layers: $*" >&2
  errors=$((errors + 1))
}

declare -A dir_of uses_of links_of
names=()
while IFS=: read -r line_no text; do
  if [[ $text != *")"* ]]; then
    fail "CMakeLists.txt:$line_no: keep each zorvet_library call on one line"
    continue
  fi
  args=${text#*zorvet_library(}
  args=${args%%)*}
  read -ra words <<<"$args"
  name=${words[0]}
  dir_of[$name]=${words[1]}
  uses_of[$name]=""
  links_of[$name]=""
  mode=""
  for word in "${words[@]:2}"; do
    case $word in
      USES | LINKS) mode=$word ;;
      *)
        if [[ $mode == USES ]]; then
          uses_of[$name]+=" $word"
        elif [[ $mode == LINKS ]]; then
          links_of[$name]+=" $word"
        fi
        ;;
    esac
  done
  names+=("$name")
done < <(grep -nE '^[[:space:]]*zorvet_library\(' CMakeLists.txt)
((${#names[@]})) || { echo "check-layers: no zorvet_library lines in CMakeLists.txt" >&2; exit 1; }

# The libraries a library may use: its USES and, in turn, theirs.
declare -A allowed_of
for name in "${names[@]}"; do
  seen=" " todo=(${uses_of[$name]})
  while ((${#todo[@]})); do
    next=${todo[0]}
    todo=("${todo[@]:1}")
    [[ $seen == *" $next "* ]] && continue
    seen+="$next "
    todo+=(${uses_of[$next]:-})
  done
  allowed_of[$name]=$seen
done

# Sets `found` to the library whose folder holds `path` (a path from the
# repository root), or to nothing. The answer is the same for every file of a
# folder, so it is kept by folder (thousands of includes, a few folders).
declare -A library_of_folder
library_at() {
  local folder=${1%/*} name
  if [[ -v library_of_folder[$folder] ]]; then
    found=${library_of_folder[$folder]}
    return
  fi
  found=""
  # The deepest folder wins: oracle/ui is a library of its own inside oracle.
  for name in "${names[@]}"; do
    [[ $1 == "${dir_of[$name]}/"* ]] || continue
    if [[ -z $found ]] || ((${#dir_of[$name]} > ${#dir_of[$found]})); then
      found=$name
    fi
  done
  library_of_folder[$folder]=$found
}

# Whether a path from the repository root names one of its own folders.
is_ours() {
  local top=${1%%/*}
  [[ $1 == */* && -d $top && $top != .* ]]
}

sources_in() { find "$@" -type f \( -name '*.h' -o -name '*.cpp' \) | sort; }

# The folders that hold the project's code: every top folder but the hidden
# ones and build trees.
code_folders=()
for dir in */; do
  dir=${dir%/}
  [[ -e $dir/CMakeCache.txt ]] && continue
  code_folders+=("$dir")
done

# Every include of the project's code, as file:line:text.
all_includes=$(sources_in "${code_folders[@]}" |
  xargs -r grep -nHE '^[[:space:]]*#[[:space:]]*include' || true)

# How an include is written, everywhere: from the repository root, by a
# literal name. An include the compiler would find beside the including file,
# or through a macro, escapes the layers' check, so it is refused.
# Only the lines that may be wrong are read one by one: those with "./" in
# them and those not naming a header (<...> or a path from a code folder).
roots=$(IFS="|"; echo "${code_folders[*]}")
suspects=$(grep -E "\\./" <<<"$all_includes" || true
  grep -vE "\\./|include[[:space:]]*(<|\"($roots)/)" <<<"$all_includes" || true)
while IFS=: read -r file line_no text; do
  [[ -n $file ]] || continue
  if ! [[ $text =~ include[[:space:]]*([\<\"])([^\>\"]*) ]]; then
    fail "$file:$line_no: includes through a macro or other non-literal name: write the header's name"
    continue
  fi
  quote=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
  if [[ $path == ./* || $path == */./* || $path == *..* ]]; then
    fail "$file:$line_no: includes $path: write includes from the repository root"
  elif [[ $quote == '"' && -f ${file%/*}/$path ]] && ! is_ours "$path"; then
    fail "$file:$line_no: includes $path beside it: write includes from the repository root"
  fi
done <<<"$suspects"

# Checks every include of the files under `dir`. `self` is the library they
# belong to; `tests` is set for a test folder. Leaves in `included` the other
# libraries included, each once, between blanks. The SDL screen tests of a
# test folder (Sdl*.cpp) are programs of their own, declared in CMakeLists.txt
# beside the SDL display and the demonstration window they drive: they are
# held to what those programs link instead (below, with --targets).
check_includes() {
  local self=$1 dir=$2 tests=$3 file line_no path inner="" name
  # The folders of libraries inside this one's are theirs, not its.
  for name in "${names[@]}"; do
    [[ ${dir_of[$name]} == "$dir/"* ]] && inner+="${inner:+|}${dir_of[$name]}/"
  done
  included=" "
  while IFS=: read -r file line_no path; do
    [[ $path =~ include[[:space:]]*[\<\"]([^\>\"]+) ]] || continue
    path=${BASH_REMATCH[1]}
    [[ $path == *..* ]] && continue # refused above
    is_ours "$path" || continue
    if [[ -n $tests && $path == tests/* ]]; then
      found=${path#tests/}
      found=${found%%/*}
      [[ -n ${dir_of[$found]:-} ]] || found=""
    else
      library_at "$path"
    fi
    if [[ -z $found ]]; then
      fail "$file:$line_no: includes $path, which is in no declared library folder"
    elif [[ $found != "$self" && ${allowed_of[$self]} != *" $found "* ]]; then
      fail "$file:$line_no: includes $path, but $self may not use $found (USES in CMakeLists.txt)"
    elif [[ $found != "$self" && $included != *" $found "* ]]; then
      included+="$found "
    fi
  done <<<"$(awk -v folder="$dir/" -v tests="$tests" -v ours="include[[:space:]]*[<\"]($roots)/" \
    -v inner="^($inner)" \
    'index($0, folder) == 1 && $0 ~ ours && !(inner != "^()" && $0 ~ inner) &&
    !(tests && $0 ~ /^[^:]*\/Sdl[^\/:]*\.cpp:/)' <<<"$all_includes")"
}

checked=0
for name in "${names[@]}"; do
  dir=${dir_of[$name]}
  if [[ ! -d $dir ]]; then
    fail "$name: its folder $dir/ does not exist"
    continue
  fi
  check_includes "$name" "$dir" ""
  for target in $included; do
    [[ "${links_of[$name]} " == *" $target "* ]] ||
      fail "$name includes $target but does not link it (LINKS in CMakeLists.txt)"
  done
  for target in ${links_of[$name]}; do
    [[ -n ${dir_of[$target]:-} ]] || continue # an outside library
    [[ $included == *" $target "* ]] ||
      fail "$name links $target but includes nothing of it (LINKS in CMakeLists.txt)"
  done
  if [[ -d tests/$name ]]; then
    allowed_of[$name]+="$name "
    check_includes "$name" "tests/$name" yes
  fi
  checked=$((checked + 1))
done

# The libraries named on the line
#   zorvet_without_windows(<libraries>)
# of CMakeLists.txt link no window library, neither directly nor through
# what they link in turn (LINKS, followed down).
window_libraries=" draw win winctrls controls display "
while IFS=: read -r line_no text; do
  args=${text#*zorvet_without_windows(}
  args=${args%%)*}
  for name in $args; do
    if [[ -z ${dir_of[$name]:-} ]]; then
      fail "CMakeLists.txt:$line_no: zorvet_without_windows names $name, which is no library"
      continue
    fi
    seen=" " todo=("$name")
    declare -A via=()
    while ((${#todo[@]})); do
      next=${todo[0]}
      todo=("${todo[@]:1}")
      [[ $seen == *" $next "* ]] && continue
      seen+="$next "
      if [[ $window_libraries == *" $next "* ]]; then
        chain=$next hop=$next
        while [[ -n ${via[$hop]:-} ]]; do
          hop=${via[$hop]}
          chain="$hop -> $chain"
        done
        fail "$name links the window library $next ($chain), but is declared without windows"
        continue
      fi
      for dep in ${links_of[$next]:-}; do
        [[ -n ${dir_of[$dep]:-} && -z ${via[$dep]:-} && $dep != "$name" ]] && via[$dep]=$next
        todo+=("$dep")
      done
    done
    unset via
  done
done < <(grep -nE '^[[:space:]]*zorvet_without_windows\(' CMakeLists.txt)

# Every folder with code has its library line; every test folder its library.
declared=" ${names[*]} "
for dir in */ platform/*/ tests/*/; do
  dir=${dir%/}
  case $dir in
    tests | bench | fuzz | tools | platform | demo) continue ;;
    # The Oracle stand-in is no library of the program: its tests are
    # declared beside it, in oracle/standin/CMakeLists.txt.
    tests/standin) continue ;;
  esac
  [[ -e $dir/CMakeCache.txt ]] && continue # a build tree
  if [[ $dir == tests/* ]]; then
    [[ $declared == *" ${dir#tests/} "* ]] ||
      fail "$dir/ tests no declared library: name the folder after the library it tests"
  else
    library_at "$dir/"
    if [[ -z $found && -n $(sources_in "$dir") ]]; then
      fail "$dir/ holds code but has no zorvet_library line in CMakeLists.txt"
    fi
  fi
done

# The code outside the libraries and their tests, held to what the targets
# built from it link (the build's list of targets).
if [[ -n $targets_file ]]; then
  declare -A folders_of owners_of_file owners_of_dir
  while IFS='|' read -r target folders sources; do
    [[ -n $target ]] || continue
    folders_of[$target]=$folders
    for source in $sources; do
      owners_of_file[$source]+=" $target"
      owners_of_dir[${source%/*}]+=" $target"
    done
  done <"$targets_file"
  last="" owners=""
  while IFS=: read -r file line_no text; do
    if [[ $file != "$last" ]]; then
      last=$file
      # A source answers to the targets built from it; a header, to those
      # built from its folder. The libraries' code and their tests are held
      # to their lines above instead.
      owners=${owners_of_file[$file]:-}
      [[ $file == *.cpp ]] || owners=${owners:-${owners_of_dir[${file%/*}]:-}}
      library_at "$file"
      [[ -n $found ]] && owners=""
      if [[ $file == tests/*/* && $file != */Sdl*.cpp ]]; then
        found=${file#tests/}
        [[ -n ${dir_of[${found%%/*}]:-} ]] && owners=""
      fi
    fi
    [[ -n $owners ]] || continue # or built by no target of this configuration
    [[ $text =~ include[[:space:]]*[\<\"]([^\>\"]+) ]] || continue
    path=${BASH_REMATCH[1]}
    [[ $path == *..* ]] && continue # refused above
    is_ours "$path" || continue
    ok=""
    for target in $owners; do
      for folder in ${folders_of[$target]}; do
        if [[ $path == "$folder/"* ]]; then
          ok=yes
          break 2
        fi
      done
    done
    [[ -n $ok ]] ||
      fail "$file:$line_no: includes $path, which none of${owners} links (CMakeLists.txt)"
  done <<<"$all_includes"
fi

if ((errors)); then
  echo "check-layers: $errors problem(s)" >&2
  exit 1
fi
echo "layers: $checked libraries include only what they may use and link what they include"
