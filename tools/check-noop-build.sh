#!/usr/bin/env bash
# Fails when building a built tree again would do any work. build.sh
# configures before every build, so the tree is configured again first, as
# there: a step that is always out of date, or a file that each configure
# rewrites and something depends on, makes every later build redo that work.
#   tools/check-noop-build.sh <build folder>
set -euo pipefail
dir=${1:?usage: $0 <build folder>}
# The build is run for real, not dry: a dry run cannot check the globbed
# folders and so always claims that CMake would run again. Checking them is
# the one step a build of an unchanged tree takes.
cmake "$dir" >/dev/null
out=$(cmake --build "$dir" -- -d explain 2>&1)
work=$(grep -v -e "^ninja explain: .*\(VerifyGlobs\|verify_globs\)" \
  -e "Re-checking globbed directories" -e "no work to do" <<<"$out" || true)
if [[ -n $work ]]; then
  echo "check-noop-build: building $dir again did work:" >&2
  head -40 <<<"$work" >&2
  exit 1
fi
echo "check-noop-build: $dir is up to date after configuring again"
