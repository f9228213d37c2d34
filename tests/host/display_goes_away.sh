#!/usr/bin/env bash
# A render needs no display: with DISPLAY unset, pointing at no server, or at
# a server that is killed while the render runs, the VST3 in marivolute-host
# and the LV2 in lv2_probe write the same bits. Xlib ends a process whose
# display connection breaks, so a plug-in that stays connected while it only
# processes fails the killed case.
# usage: tests/host/display_goes_away.sh <marivolute-host> <Marivolute.vst3> [<Marivolute.lv2> <lv2_probe>]
set -uo pipefail
host="$1" vst3="$2" lv2="${3:-}" probe="${4:-}"
command -v Xvfb >/dev/null || { echo "skipped: no Xvfb"; exit 77; }
work="$(mktemp -d)"
server=""
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work"
mkdir -p "$HOME"

# Long enough at block 1 (seconds of work) that the server dies mid-render.
seconds=30
values=(--set engineColor=2 --set hq=1 --set rate=2.5 --set depth=80)
lv2values=(--set engine_color=2 --set hq=1 --set rate=2.5 --set depth=80)

render() { # format out display ("" for none)
  local cmd
  if [ "$1" = vst3 ]; then
    cmd=("$host" render "$vst3" --signal noise --seconds "$seconds" --block 1 "${values[@]}" --out "$2")
  else
    cmd=("$probe" render "$lv2" "$work/in.wav" "$2" --block 1 "${lv2values[@]}")
  fi
  # exec: run in the background, the renderer keeps the pid the caller saw.
  if [ -z "$3" ]; then exec env -u DISPLAY "${cmd[@]}"; else export DISPLAY="$3"; exec "${cmd[@]}"; fi
}

# CPU time (user + system, in clock ticks) the process and its finished
# children have used; 0 once it is gone.
ticks=$(getconf CLK_TCK)
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
  stat="${stat##*) }"
  set -- $stat
  echo $(( ${12} + ${13} ))
}

free_display() {
  local n
  for n in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
  return 1
}

formats=(vst3)
if [ -n "$lv2" ] && [ -n "$probe" ]; then
  formats+=(lv2)
  "$host" render "$vst3" --signal noise --seconds "$seconds" --set mix=0 --out "$work/in.wav" >/dev/null || exit 1
fi

failures=0
for format in "${formats[@]}"; do
  ref="$work/$format-ref.wav"
  ( render "$format" "$ref" "" ) >/dev/null 2>&1 || { echo "FAILED: $format without a display"; failures=$((failures + 1)); continue; }

  for case in absent killed; do
    out="$work/$format-$case.wav"
    n="$(free_display)" || { echo "skipped: no free display number"; exit 77; }
    if [ "$case" = killed ]; then
      Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 & server=$!
      for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    fi
    ( render "$format" "$out" ":$n" ) >"$work/log" 2>&1 & renderer=$!
    if [ "$case" = killed ]; then
      # The server dies once the render has done a second of work, so it dies
      # while the plug-in processes, however long a loaded machine takes to
      # load it; a fixed wait could end while the plug-in is still loading.
      while kill -0 "$renderer" 2>/dev/null && [ "$(cpu_ticks "$renderer")" -lt "$ticks" ]; do sleep 0.05; done
      kill "$server"; wait "$server" 2>/dev/null; server=""
    fi
    wait "$renderer"
    rc=$?
    if [ "$rc" != 0 ]; then
      echo "FAILED: $format, display $case: exit $rc: $(tail -1 "$work/log")"; failures=$((failures + 1))
    elif cmp -s "$ref" "$out"; then
      echo "ok: $format, display $case: same bits as without a display"
    else
      echo "FAILED: $format, display $case: output differs"; failures=$((failures + 1))
    fi
  done
done
[ "$failures" = 0 ]
