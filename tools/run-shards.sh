#!/usr/bin/env bash
# Runs a GoogleTest program as N processes side by side, each on its own
# share of the tests, and fails when any of them fails. A sanitized test
# program runs on one core; its shards use the rest.
#
#   tools/run-shards.sh N program [arguments...]
set -u
shards="$1"
shift
pids=()
for ((i = 0; i < shards; ++i)); do
  GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" "$@" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
