#!/usr/bin/env bash
# A session plays the same every time in a headless DAW (Debian's ardour,
# ardour7-lua), through the VST3 and the LV2: Rate, Engine Color and HQ
# automated over eight seconds of noise. Exported from bar 1 twice back to
# back, the two files are bit-identical, and so are the exports after the
# session is saved and reopened; an export from bar 3 (4 s at 120 BPM)
# matches the same span of the one from bar 1 within -80 dB after its first
# 100 ms. KEEP_WORK=1 keeps the work folder (sessions, exports, the DAW's output).
# FORMATS picks the formats (vst3 lv2); BLOCK, BAR3_SLOT, RATE_MOVES and
# RATE_LANE choose the session's case (timeline_ardour.lua says which).
# usage: tests/host/timeline_ardour.sh <Marivolute.vst3> <Marivolute.lv2> <marivolute-host>
# Exits 77 (a skip for CTest) when ardour7-lua is not installed.
set -uo pipefail
vst3="$(cd "$1" && pwd)" lv2="$(cd "$2" && pwd)" host="$3"
here="$(cd "$(dirname "$0")" && pwd)"
command -v ardour7-lua >/dev/null 2>&1 || { echo "ardour7-lua not installed: skipped"; exit 77; }
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "$scanner missing: skipped"; exit 77; }

work="$(mktemp -d)"
[ -n "${KEEP_WORK:-}" ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$XDG_CONFIG_HOME/ardour7/export"
cp -r "$vst3" "$HOME/.vst3/"
for assets in "$(dirname "$vst3")"/MarivoluteAssets-*; do
  [ -e "$assets" ] && cp -r "$assets" "$HOME/.vst3/"
done
cp -r "$lv2" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
find "$HOME/.vst3" -name '*.so' -exec touch -d '-1 min' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$HOME/.vst3/$(basename "$vst3")"
# The export as 32-bit float WAV without dither (the DAW's own float format).
cat > "$XDG_CONFIG_HOME/ardour7/export/timeline.preset" <<'PRESET'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="4f8d2f6e-6a3b-4c51-9a57-7e3c1f0b2d11" name="Timeline float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
</ExportPreset>
PRESET
export DAW_HELPERS="$here/daw_helpers.lua"

failures=0
check() { # check <what> <status>
  if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
daw() { # daw <format> <phase> <export prefix> [exports]
  # A run takes seconds; the headless build has been seen to hang in its own
  # export teardown, and a phase is tried again (below), so a hang should cost
  # minutes, not ten of them.
  EXPORTS="${4:-}" FORMAT="$1" PHASE="$2" EXPORT_PREFIX="$3" SESSION_DIR="$work/$1" OUT_DIR="$work/out" \
    timeout 240 ardour7-lua "$here/timeline_ardour.lua" > "$work/$1-$2-$3.txt" 2>&1
  local status=$?
  [ $status = 0 ] || tail -20 "$work/$1-$2-$3.txt"
  return $status
}
compare() { # compare <what> <a.wav> <b.wav> <marivolute-host compare options...>
  local what="$1" result status
  shift
  result="$("$host" compare "$@")"
  status=$?
  check "$what: $(echo $result)" $status
}
exports() { # exports <format> <prefix> <labels>
  local attempt name whole
  for attempt in 1 2 3; do
    for name in $3; do rm -f "$work/out/$2$name"*.wav; done
    daw "$1" export "$2" "$3"
    whole=1
    for name in $3; do
      f="$(exported "$2$name")"
      [ -n "$f" ] && "$host" compare "$f" "$f" --exact > /dev/null 2>&1 || whole=0
    done
    [ $whole = 1 ] && return 0
    echo "the DAW's exports $2 are not whole (attempt $attempt)"
  done
  return 1
}
exported() { ls "$work/out/$1"*.wav 2>/dev/null | head -1; }

mkdir -p "$work/out"
for format in ${FORMATS:-vst3 lv2}; do
  daw "$format" create "" ; check "$format: the DAW makes the session" $?
  # The DAW's headless build sometimes crashes during or after an export
  # (also without any plug-in): a phase whose files are not all whole runs
  # again, up to three times.
  # Two exports back to back, then one from bar 3, each a run of its own.
  exports "$format" "$format-" "bar1a bar1b"
  exports "$format" "$format-" "bar3"
  exports "$format" "$format-reopened-" "bar1a"
  a="$(exported "$format-bar1a")" b="$(exported "$format-bar1b")" c="$(exported "$format-bar3")"
  r="$(exported "$format-reopened-bar1a")"
  [ -n "$a" ] && [ -n "$b" ] && [ -n "$c" ] && [ -n "$r" ]; check "$format: four exports written" $?
  compare "$format: two exports back to back" "$a" "$b" --exact
  compare "$format: after save and reopen" "$a" "$r" --exact
  compare "$format: bar 3 against bar 1 after 100 ms" "$a" "$c" --from 0.1 --offset 4 --limit -80
done
echo "$failures failed"
[ "$failures" = 0 ]
