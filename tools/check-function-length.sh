#!/usr/bin/env bash
# Keeps the libraries' functions short enough to read: names, longest first,
# every function of platform/, memtable/, oracle/, catalog/, ui/ and app/
# longer than $MAX_FUNCTION_LINES (default 150) lines, signature and closing
# brace included, and fails when there is one. Member functions defined in
# their class count too. The lengths come from tools/function-lengths.awk,
# which reads the layout clang-format gives the code (tools/check-format.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${MAX_FUNCTION_LINES:-150}
long=$(git ls-files -z -- 'platform/*.cpp' 'platform/*.h' 'memtable/*.cpp' 'memtable/*.h' \
  'oracle/*.cpp' 'oracle/*.h' 'catalog/*.cpp' 'catalog/*.h' 'ui/*.cpp' 'ui/*.h' 'app/*.cpp' \
  'app/*.h' |
  xargs -0 awk -f tools/function-lengths.awk |
  awk -v limit="$limit" '{ n = $(NF - 1) } n > limit { print n "\t" $0 }' |
  sort -t$'\t' -k1,1nr | cut -f2-)
if [[ -n $long ]]; then
  echo "$long"
  echo "check-function-length: $(wc -l <<<"$long") functions longer than $limit lines;" \
    "split them into steps that each have a name." >&2
  exit 1
fi
echo "function length: no function of the libraries is longer than $limit lines"
