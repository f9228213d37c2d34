#!/usr/bin/env bash
# The LV2 in a headless DAW session (Debian's ardour, ardour7-lua). The
# DAW's generic controls for the nine control ports read what the plug-in
# plays (its own state, saved in a snapshot at that moment): on a fresh
# instance, after a factory preset, after values are set and after the
# session is saved and reopened. Rate's lane runs in hertz on a logarithmic
# scale, Engine Color is a list of its five names, HQ a switch. The reopened
# session's bounce matches marivolute-host's render of the VST3 with the
# same values at the session's block size within -60 dB, from 1 s on
# (before that the delay lines still hold what the session played before
# the bounce). A session the previous bundle saved (JUCE's LV2 client:
# tests/host/fixtures/earlier-lv2-session) reopens with the state it saved
# and plays as the VST3 does with the values of that state.
# usage: tests/host/lv2_ardour.sh <Marivolute.lv2> <lv2_probe> <marivolute-host> <Marivolute.vst3>
# Exits 77 (a skip for CTest) when ardour7-lua is not installed.
# Each check counts on its own: no set -e.
set -uo pipefail
bundle="$(cd "$1" && pwd)"
probe="$2" host="$3" vst3="$4"
here="$(cd "$(dirname "$0")" && pwd)"
command -v ardour7-lua >/dev/null 2>&1 || { echo "ardour7-lua not installed: skipped"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" TMPDIR="$work"
# The bundle as a user installs it: a copy.
mkdir -p "$HOME/.lv2"
cp -r "$bundle" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
export DAW_HELPERS="$here/daw_helpers.lua" OUT_DIR="$work"

failures=0
check() { # check <what> <condition result 0/1>
  if [ "$2" = 0 ]; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

daw() { # daw <phase> <session folder> <session name> <output>
  PHASE="$1" SESSION_DIR="$2" SESSION_NAME="$3" timeout 300 ardour7-lua "$here/lv2_ardour.lua" > "$4" 2>&1
  local status=$?
  grep -v -E '^\[|^$' "$4" | grep -v -E '^(fresh|preset|set|reopened|desc) ' | tail -5
  return $status
}

# The plug-in's state.ttl in a snapshot of a session.
state_of() { # state_of <session folder> <snapshot>
  local file="$1/$2.ardour"
  local id dir
  id="$(grep -o '<Processor id="[0-9]*" name="Marivolute"[^>]*type="lv2"' "$file" | sed 's/^<Processor id="\([0-9]*\)".*/\1/')"
  dir="$(sed -n "/<Processor id=\"$id\"/,/<\/Processor>/s/.*<lv2 [^>]*state-dir=\"\([^\"]*\)\".*/\1/p" "$file")"
  echo "$1/plugins/$id/$dir/state.ttl"
}

# Compares "<symbol>=<value>" lines: the controls a phase printed against
# values given or read (within half a percent: a value plays on its
# parameter's own step).
agree() { # agree <what> <phase output> <when> <file of symbol=value lines>
  local what="$1" printed="$2" when="$3" values="$4"
  local report
  report="$(awk -v when="$when" '
    FILENAME == ARGV[1] { split ($0, kv, "="); want[kv[1]] = kv[2]; next }
    $1 == when { split ($2, kv, "="); got[kv[1]] = kv[2] }
    END {
      n = 0; bad = ""
      for (s in want) {
        n++
        d = got[s] - want[s]; if (d < 0) d = -d
        m = want[s] < 0 ? -want[s] : want[s]; if (m < 1) m = 1
        if (!(s in got) || d > 0.005 * m) bad = bad " " s "=" got[s] "(plays " want[s] ")"
      }
      if (bad != "" || n != 9) { print "differ:" bad " (" n " values)"; exit 1 }
      print "all nine agree"
    }' "$values" "$printed")"
  local status=$?
  check "$what: $report" $status
}

# A fresh instance, a preset, values set: then reopened.
session="$work/session"
daw create "$session" lv2 "$work/create.txt"; check "the DAW makes the session" $?
daw check "$session" lv2 "$work/check.txt"; check "the DAW reopens and bounces it" $?

"$probe" state-values "$(state_of "$session" fresh)" --ports > "$work/fresh-plays.txt"
agree "fresh instance: the controls read what plays" "$work/create.txt" fresh "$work/fresh-plays.txt"
"$probe" state-values "$(state_of "$session" preset)" --ports > "$work/preset-plays.txt"
agree "after the preset Modern (Blue): the controls read what plays" "$work/create.txt" preset "$work/preset-plays.txt"
grep -q "^preset engine_color=1.000000" "$work/create.txt" && grep -q "^preset hq=1.000000" "$work/create.txt"
check "the preset is the blue engine in high quality" $?
printf '%s\n' engine_color=2 rate=2.5 depth=0 offset=45 width=150 color=30 hq=1 mix=70 output_trim=-3 > "$work/wanted.txt"
agree "values set through the controls" "$work/create.txt" set "$work/wanted.txt"
"$probe" state-values "$(state_of "$session" reopened)" --ports > "$work/reopened-plays.txt"
agree "after save and reopen: the controls read what plays" "$work/check.txt" reopened "$work/reopened-plays.txt"
agree "after save and reopen: the values set" "$work/check.txt" reopened "$work/wanted.txt"

# How the DAW draws the controls.
grep '^desc ' "$work/create.txt"
grep -q '^desc rate .*lower=0.005 upper=20 logarithmic=true' "$work/create.txt"
check "Rate's lane runs from 0.005 to 20 Hz, logarithmic" $?
grep -q '^desc engine_color .*lower=0 upper=4 .*enumeration=true integer=true' "$work/create.txt"
check "Engine Color is a list (an enumeration of whole values 0 to 4)" $?
names="$(sed -n 's/^preset-name //p' "$work/create.txt" | wc -l)"
[ "$names" = 7 ]; check "the DAW lists the seven factory presets ($names)" $?
grep -q '^desc hq .*toggled=true' "$work/create.txt"; check "HQ is a switch" $?
plain="$(grep -c -E '^desc (depth|offset|width|color|mix|output_trim) .*logarithmic=false toggled=false enumeration=false' "$work/create.txt")"
[ "$plain" = 6 ]; check "the other six are plain ranges ($plain)" $?

# The reopened session's bounce (HQ off again) beside the VST3.
compare_bounce() { # compare_bounce <phase output> <what> <marivolute-host arguments...>
  local out="$1" what="$2"
  shift 2
  local block lag
  block="$(sed -n 's/^block \([0-9]*\)$/\1/p' "$out")"
  mapfile -t dry < "$work/dry.txt"
  mapfile -t wet < "$work/wet.txt"
  "$probe" join "${dry[0]}" "${dry[1]}" "$work/dry.wav" && "$probe" join "${wet[0]}" "${wet[1]}" "$work/wet.wav" || return 1
  # The DAW's bounce is compensated for the plug-in's latency; the host
  # tool's render is not, so it is compared the latency it reports later.
  "$host" render "$vst3" --in "$work/dry.wav" --block "$block" --out "$work/vst3.wav" "$@" > "$work/render.txt" || return 1
  lag="$(sed -n 's/^latency: *\([0-9]*\) samples.*/\1/p' "$work/render.txt")"
  local result
  result="$("$probe" compare "$work/vst3.wav" "$work/wet.wav" --limit -60 --from 1 --lag "${lag:-0}")"
  local status=$?
  check "$what (block $block): $result" $status
}
compare_bounce "$work/check.txt" "the reopened session's bounce plays as the VST3" \
  --set engineColor=2 --set rate=2.5 --set depth=0 --set offset=45 --set width=150 --set color=30 --set hq=0 \
  --set mix=70 --set outputTrim=-3

# A session the previous bundle saved.
earlier="$work/earlier"
cp -r "$here/fixtures/earlier-lv2-session" "$earlier"
mkdir -p "$earlier/interchange/earlier/audiofiles" "$earlier/interchange/earlier/midifiles" "$earlier/peaks" \
         "$earlier/analysis" "$earlier/dead" "$earlier/export" "$earlier/externals"
daw earlier "$earlier" earlier "$work/earlier.txt"; check "the DAW reopens the previous bundle's session and bounces it" $?
saved="$earlier/plugins/197/state1/state.ttl"
"$probe" state-values "$saved" > "$work/earlier-saved.txt"
"$probe" state-values "$(state_of "$earlier" reopened)" > "$work/earlier-reopened.txt"
cmp -s "$work/earlier-saved.txt" "$work/earlier-reopened.txt"
same=$?
check "the previous bundle's session plays the values it saved: $(tr '\n' ' ' < "$work/earlier-reopened.txt")" $same
# The VST3 gets the same values as host values, each in its normalised form.
source "$here/norm.sh"
value() { sed -n "s/^$1=//p" "$work/earlier-saved.txt"; }
compare_bounce "$work/earlier.txt" "the previous bundle's session plays as the VST3 with its values" \
  --set engineColor="$(value engineColor | cut -d. -f1)" --set hq="$(value hq | cut -d. -f1)" --set rate="$(rate_norm "$(value rate)")" \
  --set depth="$(norm "$(value depth)" 0 1 0.7)" --set offset="$(norm "$(value offset)" 0 180 1)" \
  --set width="$(norm "$(value width)" 0 2 1)" --set color="$(norm "$(value color)" 0 1 1)" \
  --set mix="$(norm "$(value mix)" 0 1 1)" --set outputTrim="$(norm "$(value outputTrim)" -12 12 1)"

echo "$failures failed"
[ "$failures" = 0 ]
