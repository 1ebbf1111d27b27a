#!/usr/bin/env bash
# Fails when building a built tree again would do any work. build.sh
# configures before every build, so the tree is configured again first, as
# there: a step that is always out of date, or a file that each configure
# rewrites and something depends on, makes every later build redo that work.
#   tools/check-noop-build.sh <build folder>
set -euo pipefail
dir=${1:?usage: $0 <build folder>}
cmake "$dir" >/dev/null
out=$(cmake --build "$dir" -- -n -d explain 2>&1)
if ! grep -q "no work to do" <<<"$out"; then
  echo "check-noop-build: building $dir again would do work:" >&2
  grep -v "^ninja explain: .*\(VerifyGlobs\|verify_globs\)" <<<"$out" | head -40 >&2
  exit 1
fi
echo "check-noop-build: $dir is up to date after configuring again"
