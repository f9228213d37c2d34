#!/usr/bin/env bash
# The render tool leaves nothing behind in the temporary folder: not after a
# render, not after one that fails part-way through its walk, and not after
# one killed mid-render (its watcher clears up once the tool has gone).
#
#   render_cleans_up.sh RENDER
set -u

render="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/render-cleans-up.XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT
status=0

leftovers() { find "$work/tmp" -mindepth 1 -maxdepth 1 -printf '%f '; }

fresh() { rm -rf "$work/tmp" && mkdir "$work/tmp"; }

# What the tool leaves must be gone by the time it returns.
expect_clean() {
  local left
  left="$(leftovers)"
  if [ -n "$left" ]; then
    echo "FAIL: $1 left $left" >&2
    find "$work/tmp" >&2
    status=1
  else
    echo "ok: $1"
  fi
}

fresh
( cd "$work" && TMPDIR="$work/tmp" "$render" editor --engine 0 --scale 0.75 --create docked --png done.png ) >"$work/done.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: the render itself failed ($rc)" >&2; cat "$work/done.log" >&2; status=1; }
expect_clean "a render"

fresh
( cd "$work" && TMPDIR="$work/tmp" "$render" editor --engine 0 --create docked --page nowhere --png failed.png ) >"$work/failed.log" 2>&1
rc=$?
[ "$rc" -ne 0 ] || { echo "FAIL: a walk to an unknown page succeeded" >&2; status=1; }
expect_clean "a render that failed part-way"

# Killed once its folders exist (the fixture's library is being written).
fresh
( cd "$work" && TMPDIR="$work/tmp" exec "$render" editor --engine 1 --create docked --fixture --png killed.png ) >"$work/killed.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
  [ -n "$(find "$work/tmp" -mindepth 2 -maxdepth 2 -name config 2>/dev/null)" ] && break
  sleep 0.05
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
# The watcher removes the folder once it sees the tool gone.
for _ in $(seq 100); do
  [ -z "$(leftovers)" ] && break
  sleep 0.1
done
expect_clean "a render killed mid-way"

exit "$status"
