#!/usr/bin/env bash
# Rewrites every quoted include that the compiler finds beside the including
# file ("Helper.h", "./Helper.h", "../x/Helper.h") to the header's path from
# the repository root ("tests/memtable/Helper.h"), then lets clang-format put
# the include blocks of the files it changed back in order. Only the files
# that change are written. Run from anywhere in the checkout; the layers'
# check (tools/check-layers.sh) refuses what this rewrites, so a branch
# written before it can be brought in line with one run.
set -euo pipefail
cd "$(git rev-parse --show-toplevel)"
rewrite='
  use Cwd qw(realpath getcwd);
  use File::Basename qw(dirname);
  BEGIN { $root = getcwd() }
  if (/^(\s*#\s*include\s*")([^"]+)(".*)$/s) {
    my ($head, $path, $tail) = ($1, $2, $3);
    my $beside = dirname($ARGV) . "/" . $path;
    # Left alone: a path from the root, or nothing found beside the file.
    if (!($path !~ m{^\.} && -f "$root/$path") && -f $beside) {
      my $real = realpath($beside);
      $real =~ s{^\Q$root\E/}{};
      $_ = "$head$real$tail";
      $changed{$ARGV} = 1;
    }
  }
'
# First the files to change, then those alone.
mapfile -t files < <(git ls-files -z '*.h' '*.cpp' |
  xargs -0 perl -ne "$rewrite"' END { print "$_\n" for sort keys %changed }')
((${#files[@]})) || { echo "no include to rewrite"; exit 0; }
perl -i -pe "$rewrite" "${files[@]}"
clang-format -i "${files[@]}"
printf '%s\n' "${files[@]}"
echo "${#files[@]} file(s) rewritten"
