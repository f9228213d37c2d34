#!/usr/bin/env bash
# Measures the test command as a newcomer meets it, for the figures in
# README's Tests section: a fresh clone of a commit, a compiler cache that
# starts empty, JOBS=2 on two CPUs. Prints each step of tools/test.sh that
# took 3 s or more (wall and CPU time), then the whole run's. Run it on a
# quiet machine; MEASURE_DIR keeps the clone and the trace (else a new
# temporary folder, kept too).
#
#   tools/measure-test.sh [COMMIT]     (default: HEAD; CPUS=0,1)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$repo" rev-parse "${1:-HEAD}")"
cpus="${CPUS:-0,1}"
work="${MEASURE_DIR:-$(mktemp -d /tmp/measure-test.XXXXXX)}"
mkdir -p "$work"
git clone -q "$repo" "$work/clone"
git -C "$work/clone" checkout -q --detach "$commit"
mkdir -p "$work/ccache"

# Each top-level command of test.sh is traced with the time and the CPU time
# its finished children took so far (clock ticks in /proc's stat).
cd "$work/clone"
status=0
BASH_XTRACEFD=7 CCACHE_DIR="$work/ccache" JOBS=2 /usr/bin/time -f '%e %U %S' -o "$work/time" \
  taskset -c "$cpus" bash -c 'PS4='"'"'+ ${EPOCHREALTIME} $(cut -d" " -f16,17 /proc/$$/stat) '"'"'; set -x; source tools/test.sh; : end' \
  tools/test.sh 7>"$work/trace" >"$work/output" 2>&1 || status=$?

ticks="$(getconf CLK_TCK)"
echo "commit $commit, CPUs $cpus, JOBS=2, empty compiler cache; output in $work/output"
awk -v ticks="$ticks" '
  # "++" marks the commands of the sourced test script, "+ ... : end" its end.
  /^\+\+? [0-9.]+ [0-9]+ [0-9]+ / {
    if (n) {
      wall = $2 - t
      used = ($3 + $4) / ticks - cpu
      if (wall >= 3)
        printf "%6.1f min wall %6.1f CPU-min  %s\n", wall / 60, used / 60, substr(command, 1, 110)
    }
    n = 1; t = $2; cpu = ($3 + $4) / ticks
    command = $0; sub(/^\+\+? [0-9.]+ [0-9]+ [0-9]+ /, "", command)
  }
' "$work/trace"
read -r wall user sys <"$work/time"
awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
  printf "whole: %.1f min wall, %.1f CPU-min (%.1f user, %.1f system)\n", w / 60, (u + s) / 60, u / 60, s / 60 }'
[ "$status" = 0 ] || echo "tools/test.sh failed (exit $status): see $work/output"
exit "$status"
